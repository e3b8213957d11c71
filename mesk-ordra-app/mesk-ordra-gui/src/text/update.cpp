// Messages of the inline text editing: starting an edit on a text layer or
// from the "Content:" field, feeding the editor, focusing it, and ending the
// edit by accepting ("Add Text" / "Edit Text") or cancelling it.
#include "app/app.hpp"
#include "app/handlers.hpp"
#include "document/document_tab.hpp"
#include "messages/text_box.hpp"
#include "messages/text_edit.hpp"
#include "messages/ticks.hpp"
#include "messages/transform.hpp"
#include "painting/inline_text_editor.hpp"
#include "text/edit_notes.hpp"
#include "text/inline_edit.hpp"
#include "text/system_font.hpp"
#include "text/text_box.hpp"
#include "text/text_move.hpp"
#include "widget_messages/inline_text_keys.hpp"

#include <mesk/document/joint_step.hpp>
#include <mesk/document/layer_tree.hpp>
#include <mesk/engine_api/engine.hpp>
#include <mesk/support/angles.hpp>
#include <mesk/support/log.hpp>
#include <mesk/support/numeric.hpp>
#include <mesk/support/text.hpp>
#include <mesk/ui/clipboard.hpp>
#include <mesk/ui/message.hpp>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

namespace mesk::ordra_gui {

bool App::finish_inline_text_edit() {
    if (documents.empty()) return false;
    DocumentTab& tab = active_tab();
    if (!tab.text_edit) {
        // The Move tool's drag of a text layer ends as the step it made.
        end_text_move(*this);
        return false;
    }
    const InlineTextEdit& edit = *tab.text_edit;
    // A new text left blank is removed rather than recorded.
    group::TextEdit end = msg::AcceptTextEdit{};
    if (edit.new_layer_id && mesk::text::trim(edit.text).empty()) end = msg::CancelTextEdit{};
    (void)handlers::handle(*this, end);
    active_tab().text_box_drag.reset();
    return true;
}

std::optional<DocumentTab::TextMaskAtPress> text_mask_of(const engine_api::Engine& engine, std::uint64_t layer_id) {
    const auto& layers = engine.document.layers;
    const auto index = document::find_layer_index(layers, layer_id);
    const auto data = engine.text_layer_data(layer_id);
    if (!index || !data || !layers[*index].mask || !layers[*index].mask_bounds) return std::nullopt;
    return DocumentTab::TextMaskAtPress{document::MaskState::of(layers[*index]),
                                        saturating_cast<std::int32_t>(data->offset_x),
                                        saturating_cast<std::int32_t>(data->offset_y)};
}

void end_text_move(App& app) {
    if (app.documents.empty()) return;
    const DocumentTab& tab = app.active_tab();
    if (!tab.text_box_drag || tab.text_edit) return;
    group::TextBox end = msg::TextBoxReleased{};
    (void)handlers::handle(app, end);
}

}  // namespace mesk::ordra_gui

namespace mesk::ordra_gui::handlers {

namespace {


// Recomposites, refreshes the panels and asks for a frame.
ui::Task refresh_tail(App& app) {
    app.invalidate_composite();
    app.invalidate_panels();
    return handlers::render_now(app);
}

ui::Task with_held(std::optional<ui::Task> held, ui::Task task) {
    if (!held) return task;
    std::vector<ui::Task> tasks;
    tasks.push_back(std::move(*held));
    tasks.push_back(std::move(task));
    return ui::Task::batch(std::move(tasks));
}

// A floating transform is applied before a text edit takes the canvas.
std::optional<ui::Task> apply_transform_first(App& app) {
    if (!app.active_tab().transform) return std::nullopt;
    group::Transform apply = msg::TransformApply{};
    return handle(app, apply);
}

// Gives the layer back the mask it had, when a drag moved it.
void put_back_mask(engine_api::Engine& engine, std::uint64_t layer_id, document::MaskState mask) {
    auto& doc = engine.document;
    const auto index = document::find_layer_index(doc.layers, layer_id);
    if (!index || document::MaskState::of(doc.layers[*index]) == mask) return;
    const std::uint8_t default_color = mask.default_color;
    engine.set_layer_mask(layer_id, std::move(mask.mask).value_or(PixelBytes{}), mask.bounds);
    doc.layers[*index].mask_default_color = default_color;
}

bool is_text_layer(const engine_api::Engine& engine, std::uint64_t id) {
    const auto info = engine.document.layer_info(id);
    return info && info->layer_type == protocol::LayerType::Text && engine.text_layer_data(id);
}

ui::Task text_edit(App& app, msg::EditTextLayer& m) {
    // Chosen from the layer context menu, which closes with it.
    app.layer_context_menu.reset();
    if (app.documents.empty()) return ui::Task::none();
    {
        DocumentTab& tab = app.active_tab();
        if (tab.text_edit && tab.text_edit->layer() == m.layer_id) {
            auto held = apply_transform_first(app);
            return with_held(std::move(held), canvas::focus_inline_text_editor());
        }
        if (!is_text_layer(tab.engine, m.layer_id)) {
            log::warn(kAppLogTarget, "EditTextLayer({}): no text metadata found", m.layer_id);
            return ui::Task::none();
        }
    }
    auto held = apply_transform_first(app);
    app.finish_inline_text_edit();
    DocumentTab& tab = app.active_tab();
    auto& engine = tab.engine;
    engine.set_active_layer(m.layer_id);
    // A document opened from a file has only the built-in font: the text's
    // own family is loaded, or the edit would redraw it in another one.
    if (const auto data = engine.text_layer_data(m.layer_id)) load_system_font(app, data->font);
    DocumentTab::normalize_text_layer(engine, m.layer_id);
    auto data = engine.text_layer_data(m.layer_id);
    if (!data) {
        log::warn(kAppLogTarget, "EditTextLayer({}): no text metadata found", m.layer_id);
        return ui::Task::none();
    }
    InlineTextEdit edit = inline_text_editor_content(std::move(*data));
    edit.editing_layer_id = m.layer_id;
    edit.before = text_layer_data(engine, m.layer_id);
    const float size = edit.size, angle = edit.angle;
    tab.text_edit = std::move(edit);
    tab.text_box_drag.reset();
    tab.text_mask_at_press.reset();
    app.tool_state.tool = protocol::Tool{protocol::ToolKind::Text};
    app.text_size_input = format_trimmed_number(size);
    app.text_angle_input = format_trimmed_number(angle);
    app.invalidate_composite();
    app.invalidate_panels();
    return with_held(std::move(held), inline_text_editor_focus_task());
}

ui::Task text_edit(App& app, msg::TextContentInput& m) {
    if (app.documents.empty()) return ui::Task::none();
    DocumentTab& tab = app.active_tab();
    if (tab.text_edit) {
        // The field sends its whole text: the same text changes nothing.
        if (m.text == tab.text_edit->text) return app.finish_update();
        set_inline_text(*tab.text_edit, std::move(m.text));
        apply_running_text_edit(app);
        return handlers::render_now(app);
    }
    if (m.text.empty()) return app.finish_update();
    ToolSettings& settings = app.settings.tool_settings;
    settings.text_angle = 0.0f;
    app.text_angle_input = format_trimmed_number(0.0f);
    app.save_settings();

    auto& engine = tab.engine;
    load_system_font(app, settings.text_font);
    std::string font = new_text_font(engine, settings.text_font);
    const float size = new_text_size(settings.text_size);
    const float x = float(engine.document.width) * 0.5f, y = float(engine.document.height) * 0.5f;
    const auto active_before = engine.document.active_layer_id();
    const std::uint64_t id =
        engine.create_text_layer(m.text, font, size, x, y, app.primary_color, 0.0f, protocol::TextAlignment::Left,
                                 protocol::TextOrientation::Horizontal, {});
    if (id == 0) return app.finish_update();
    DocumentTab::normalize_text_layer(engine, id);
    InlineTextEdit edit;
    set_inline_text(edit, std::move(m.text));
    edit.color = app.primary_color;
    edit.font = std::move(font);
    edit.size = size;
    edit.angle = 0.0f;
    edit.x = x;
    edit.y = y;
    edit.new_layer_id = id;
    edit.active_before = active_before;
    engine.set_active_layer(id);
    tab.text_edit = std::move(edit);
    tab.note_change();
    return refresh_tail(app);
}

ui::Task text_edit(App& app, msg::InlineTextEditorAction& m) {
    if (app.documents.empty() || !app.active_tab().text_edit) return ui::Task::none();
    InlineTextEdit& edit = *app.active_tab().text_edit;
    edit.content.perform(m.action);
    // Moving the caret or selecting leaves the text, and the layer, as they are.
    if (std::string text = edit.content.text(); text != edit.text) {
        edit.text = std::move(text);
        apply_running_text_edit(app);
    }
    return handlers::render_now(app);
}

ui::Task text_edit(App& app, msg::AcceptTextEdit&);
ui::Task text_edit(App& app, msg::CancelTextEdit&);

// Does what the focused editor does with a binding of its keys: the edits
// at once, in the order of the keys; the clipboard by a task.
void apply_key_binding(App& app, const ui::Binding& binding, std::vector<ui::Task>& tasks) {
    std::visit(
        [&](const auto& b) {
            using B = std::decay_t<decltype(b)>;
            if (app.documents.empty() || !app.active_tab().text_edit) return;
            InlineTextEdit& edit = *app.active_tab().text_edit;
            if constexpr (std::is_same_v<B, ui::EditorAction>) {
                edit.content.perform(b);
                edit.text = edit.content.text();
            } else if constexpr (std::is_same_v<B, ui::Binding::Copy> || std::is_same_v<B, ui::Binding::Cut>) {
                auto selected = edit.content.selection();
                if (!selected) return;
                tasks.push_back(ui::Task::clipboard([text = std::move(*selected)](ui::Clipboard& clipboard) {
                    clipboard.write(text);
                    return ui::Task::none();
                }));
                if constexpr (std::is_same_v<B, ui::Binding::Cut>) {
                    edit.content.perform(ui::EditorAction{ui::EditorAction::Delete{}});
                    edit.text = edit.content.text();
                }
            } else if constexpr (std::is_same_v<B, ui::Binding::Paste>) {
                tasks.push_back(ui::Task::clipboard([](ui::Clipboard& clipboard) {
                    return ui::Task::done(
                        msg::InlineTextEditorAction{ui::EditorAction{ui::EditorAction::Paste{clipboard.read()}}});
                }));
            } else if constexpr (std::is_same_v<B, ui::Binding::Custom>) {
                // Enter ends the edit before any key that follows it.
                if (b.message.template as<msg::AcceptTextEdit>()) {
                    msg::AcceptTextEdit accept;
                    tasks.push_back(text_edit(app, accept));
                } else if (b.message.template as<msg::CancelTextEdit>()) {
                    msg::CancelTextEdit cancel;
                    tasks.push_back(text_edit(app, cancel));
                } else {
                    tasks.push_back(ui::Task::done(b.message));
                }
            } else if constexpr (std::is_same_v<B, ui::Binding::Sequence>) {
                for (const ui::Binding& inner : b.bindings) apply_key_binding(app, inner, tasks);
            }
        },
        binding.kind);
}

// A key the editor missed: the press that started the text and the keys
// typed right after it come before the editor has the focus.
ui::Task text_edit(App& app, msg::InlineTextKeyPressed& m) {
    if (app.documents.empty() || !app.active_tab().text_edit) return ui::Task::none();
    std::optional<ui::Binding> binding;
    // An input method's text comes without a key.
    if (m.key == ui::Key{})
        binding = ui::Binding::action(ui::EditorAction{ui::EditorAction::Insert{std::move(m.text)}});
    else binding = widget_messages::inline_text_key_binding(ui::KeyPress{m.key, m.modifiers, std::move(m.text)});
    if (!binding) return ui::Task::none();
    std::vector<ui::Task> tasks;
    const std::string before = app.active_tab().text_edit->text;
    apply_key_binding(app, *binding, tasks);
    if (app.documents.empty() || !app.active_tab().text_edit) return ui::Task::batch(std::move(tasks));
    if (app.active_tab().text_edit->text != before) apply_running_text_edit(app);
    // The keys that follow go to the editor itself.
    tasks.push_back(canvas::focus_inline_text_editor());
    tasks.push_back(handlers::render_now(app));
    return ui::Task::batch(std::move(tasks));
}

// Sent shortly after an inline edit began, once the canvas shows the editor.
ui::Task text_edit(App& app, msg::FocusInlineTextEditor&) {
    if (app.documents.empty() || !app.active_tab().text_edit) return app.finish_update();
    return canvas::focus_inline_text_editor();
}

ui::Task text_edit(App& app, msg::CommitInlineText&) {
    if (app.documents.empty()) return ui::Task::none();
    DocumentTab& tab = app.active_tab();
    auto taken = std::exchange(tab.text_edit, std::nullopt);
    if (!taken) return app.finish_update();
    tab.text_box_drag.reset();
    // The mask as the edit's first drag of the box found it.
    auto mask_before = std::exchange(tab.text_mask_at_press, std::nullopt);
    InlineTextEdit& edit = *taken;
    const auto layer = edit.layer();
    if (!layer) return ui::Task::none();
    auto& engine = tab.engine;
    if (edit.new_layer_id && mesk::text::trim(edit.text).empty()) {
        engine.discard_layer(*edit.new_layer_id);
        // The empty text leaves the document as it was before the edit.
        tab.change_noted = false;
        return refresh_tail(app);
    }
    if (edit.before && edit.editing_layer_id && mesk::text::trim(edit.text).empty()) {
        // A text cleared to nothing leaves no empty layer behind: the layer
        // goes, as it was before the edit, so one undo gives back its text,
        // mask and styles.
        DocumentTab::commit_text_layer(*edit.before, engine, *edit.editing_layer_id);
        if (mask_before) put_back_mask(engine, *edit.editing_layer_id, std::move(mask_before->mask));
        if (engine.document.active_layer_id() == edit.editing_layer_id) engine.set_editing_mask(false);
        engine.delete_layer(*edit.editing_layer_id);
        tab.note_change();
        return refresh_tail(app);
    }
    if (edit.before) {
        // The entry holds the text as it stays, its font resolved; a text
        // that cannot be drawn so stays as its layer last showed it.
        if (auto drawn = resolve_text_font(edit, engine); !drawn) show_text_refused(app, drawn.error());
        // A box dragged during the edit took the mask along: one entry
        // takes back both.
        const auto index = document::find_layer_index(engine.document.layers, *layer);
        if (mask_before && index) {
            document::record_text_with_mask(engine.document, *index, edit.before->pixels,
                                            protocol::LayerData{edit.before->data}, std::move(mask_before->mask),
                                            "Edit Text");
        } else {
            const std::uint64_t pushes = engine.document.history.pushes();
            engine.push_text_edit_snapshot(*layer, edit.before->pixels, edit.before->data, "Edit Text");
            if (engine.document.history.pushes() == pushes) {
                // Typed back to what it was: the document is as it was before the edit.
                tab.change_noted = false;
                return refresh_tail(app);
            }
        }
    } else if (auto drawn = resolve_text_font(edit, engine); !drawn) {
        show_text_refused(app, drawn.error());
    }
    // The new text's entry adds its layer: undo takes the layer away whole.
    if (!edit.before && edit.new_layer_id) engine.record_added_layer(*layer, edit.active_before, "Add Text");
    tab.note_change();
    return refresh_tail(app);
}

ui::Task text_edit(App& app, msg::AcceptTextEdit&) {
    msg::CommitInlineText commit;
    return text_edit(app, commit);
}

ui::Task text_edit(App& app, msg::CancelTextEdit&) {
    if (app.documents.empty()) return ui::Task::none();
    DocumentTab& tab = app.active_tab();
    auto taken = std::exchange(tab.text_edit, std::nullopt);
    if (taken) {
        tab.text_box_drag.reset();
        auto mask_before = std::exchange(tab.text_mask_at_press, std::nullopt);
        if (taken->new_layer_id) {
            tab.engine.discard_layer(*taken->new_layer_id);
        } else if (taken->before && taken->editing_layer_id) {
            DocumentTab::commit_text_layer(*taken->before, tab.engine, *taken->editing_layer_id);
            if (mask_before) put_back_mask(tab.engine, *taken->editing_layer_id, std::move(mask_before->mask));
        }
        // The document is as it was before the edit.
        tab.change_noted = false;
    }
    return refresh_tail(app);
}

}  // namespace

ui::Task handle(App& app, group::TextEdit& m) {
    return std::visit([&](auto& message) { return text_edit(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers

// Dragging a handle of the edited text's box: the inside moves the text, a
// corner or edge scales its font size, the rotate knob turns it. The layer
// changes at every move; the size and angle settings are saved at the release.
namespace mesk::ordra_gui::handlers {

namespace {

// Screen pixels around the pivot in which the rotate knob does not turn yet.
constexpr float kRotateDeadZone = 3.0f;

// Brings an angle in degrees into -180..180.
float wrap_degrees(float angle) {
    angle = std::fmod(angle, 360.0f);
    if (angle < -180.0f) angle += 360.0f;
    else if (angle > 180.0f) angle -= 360.0f;
    return angle;
}

// Re-renders the layer about the press pivot and moves the running edit to
// the position that keeps it there.
void keep_pivot(App& app, std::uint64_t layer, float pivot_x, float pivot_y) {
    DocumentTab& tab = app.active_tab();
    const auto moved =
        App::rerender_text_layer(tab.engine, layer, app.settings.tool_settings.text_origin, pivot_x, pivot_y);
    if (moved && tab.text_edit) {
        tab.text_edit->x = moved->first;
        tab.text_edit->y = moved->second;
    }
}

void refresh(App& app) {
    app.invalidate_composite();
    app.invalidate_panels();
    app.active_tab().clear_overlay_caches();
}

// A drag step the text cannot be drawn with: the text stays where the last
// step left it, and the status bar says why.
ui::Task refused(App& app, std::string_view reason) {
    show_text_refused(app, reason);
    return app.finish_update();
}

ui::Task text_box(App& app, msg::TextBoxHandlePressed& m) {
    if (!std::isfinite(m.x) || !std::isfinite(m.y) || app.documents.empty()) return ui::Task::none();
    DocumentTab& tab = app.active_tab();
    if (!tab.text_edit) return ui::Task::none();
    const auto layer = tab.text_edit->layer();
    if (!layer) return ui::Task::none();
    auto data = tab.engine.text_layer_data(*layer);
    if (!data) return ui::Task::none();
    const std::int32_t offset_x = saturating_cast<std::int32_t>(data->offset_x);
    const std::int32_t offset_y = saturating_cast<std::int32_t>(data->offset_y);
    TextBoxDrag drag;
    drag.text_x = data->x;
    drag.text_y = data->y;
    drag.text_size = data->size;
    drag.text_angle = data->angle;
    drag.box = canvas::text_box_bounds(*layer, std::move(*data), app.settings.tool_settings.text_origin);
    drag.handle = to_box_handle(m.handle);
    const auto [hx, hy] = drag.box.handle_position(drag.handle);
    drag.layer_id = *layer;
    drag.handle_offset_x = hx - drag.box.pivot_x;
    drag.handle_offset_y = hy - drag.box.pivot_y;
    drag.press_x = m.x;
    drag.press_y = m.y;
    drag.zoom = tab.zoom;
    tab.text_box_drag = drag;
    // The mask follows a move of the box, as it does the Move tool's. It
    // keeps the mask of the edit's first drag, which the edit's entry (or
    // its cancel) goes back to; between drags its place holds how far the
    // drags moved the text, negated, since typing and scaling move the
    // text's pixels too and must not move the mask.
    if (!tab.text_mask_at_press) {
        tab.text_mask_at_press = text_mask_of(tab.engine, *layer);
        if (tab.text_mask_at_press) tab.text_mask_at_press->x = tab.text_mask_at_press->y = 0;
    }
    if (tab.text_mask_at_press && drag.handle == BoxHandle::Move) {
        tab.text_mask_at_press->x += offset_x;
        tab.text_mask_at_press->y += offset_y;
    }
    return ui::Task::none();
}

// Puts the mask of the text layer the Move tool drags where the text's
// pixels went: moved by as many whole pixels as they were.
void carry_text_mask(DocumentTab& tab, std::uint64_t layer_id) {
    if (!tab.text_mask_at_press) return;
    const auto data = tab.engine.text_layer_data(layer_id);
    if (!data) return;
    const auto& at_press = *tab.text_mask_at_press;
    const std::int64_t dx = std::int64_t{saturating_cast<std::int32_t>(data->offset_x)} - at_press.x;
    const std::int64_t dy = std::int64_t{saturating_cast<std::int32_t>(data->offset_y)} - at_press.y;
    auto& doc = tab.engine.document;
    // Back where it was, the mask is the press's own, byte for byte.
    document::MaskState moved =
        dx == 0 && dy == 0 ? at_press.mask : document::shifted_mask(at_press.mask, dx, dy, doc.width, doc.height);
    const auto index = document::find_layer_index(doc.layers, layer_id);
    if (!index || document::MaskState::of(doc.layers[*index]) == moved) return;
    tab.engine.set_layer_mask(layer_id, std::move(moved.mask).value_or(PixelBytes{}), moved.bounds);
    doc.layers[*index].mask_default_color = moved.default_color;
}

ui::Task text_box(App& app, msg::TextBoxDragged& m) {
    if (!std::isfinite(m.x) || !std::isfinite(m.y) || app.documents.empty()) return ui::Task::none();
    DocumentTab& tab = app.active_tab();
    if (!tab.text_box_drag) return ui::Task::none();
    TextBoxDrag& drag = *tab.text_box_drag;
    const TextBox& box = drag.box;
    auto& engine = tab.engine;
    ToolSettings& settings = app.settings.tool_settings;

    if (drag.handle == BoxHandle::Rotate && !drag.rotating) {
        const float dx = m.x - box.pivot_x, dy = m.y - box.pivot_y;
        if (std::fmax(drag.zoom, 0.0f) * std::hypot(dx, dy) > kRotateDeadZone) {
            drag.rotating = true;
            drag.start_pointer_angle = std::atan2(dy, dx);
        }
        return ui::Task::none();
    }

    const float dx = m.x - drag.press_x, dy = m.y - drag.press_y;
    const std::uint64_t layer = drag.layer_id;
    if (drag.handle == BoxHandle::Move) {
        const float x = drag.text_x + dx, y = drag.text_y + dy;
        if (auto drawn = engine.set_text_layer_position(layer, x, y); !drawn) return refused(app, drawn.error());
        DocumentTab::normalize_text_layer(engine, layer);
        if (tab.text_edit) {
            tab.text_edit->x = x;
            tab.text_edit->y = y;
        }
        carry_text_mask(tab, layer);
    } else if (drag.handle == BoxHandle::Rotate) {
        const float a = std::atan2(m.y - box.pivot_y, m.x - box.pivot_x);
        const float angle = wrap_degrees((a - drag.start_pointer_angle) * kDegreesPerRadian + drag.text_angle);
        if (auto drawn = engine.set_text_layer_angle(layer, angle); !drawn) return refused(app, drawn.error());
        const float px = box.pivot_x, py = box.pivot_y;
        keep_pivot(app, layer, px, py);
        if (tab.text_edit) tab.text_edit->angle = angle;
        settings.text_angle = angle;
        app.text_angle_input = format_trimmed_number(angle);
    } else {
        const auto size =
            canvas::scaled_text_size(drag.text_size, drag.handle_offset_x, drag.handle_offset_y, dx, dy, drag.zoom);
        if (!size) return ui::Task::none();
        if (auto drawn = engine.set_text_layer_size(layer, *size); !drawn) return refused(app, drawn.error());
        const float px = box.pivot_x, py = box.pivot_y;
        keep_pivot(app, layer, px, py);
        if (tab.text_edit) tab.text_edit->size = *size;
        settings.text_size = *size;
        app.text_size_input = format_trimmed_number(*size);
    }
    if (tab.text_edit) note_text_edit_change(tab);
    else tab.note_change();
    refresh(app);
    return handlers::render_now(app);
}

ui::Task text_box(App& app, msg::TextBoxReleased&) {
    if (app.documents.empty()) return ui::Task::none();
    DocumentTab& tab = app.active_tab();
    const auto drag = std::exchange(tab.text_box_drag, std::nullopt);
    if (!drag) return canvas::focus_inline_text_editor();
    if (!tab.text_edit) {
        auto mask_at_press = std::exchange(tab.text_mask_at_press, std::nullopt);
        // The Move tool's drag of a text layer outside an edit: one step,
        // whose undo puts the text (and the mask that followed it) back where
        // the press found it.
        if (auto data = tab.engine.text_layer_data(drag->layer_id);
            data && (data->x != drag->text_x || data->y != drag->text_y)) {
            auto before = *data;
            before.offset_x -= data->x - drag->text_x;
            before.offset_y -= data->y - drag->text_y;
            before.x = drag->text_x;
            before.y = drag->text_y;
            const auto pixels = tab.engine.layer_pixels(drag->layer_id);
            const auto index = document::find_layer_index(tab.engine.document.layers, drag->layer_id);
            if (mask_at_press && index)
                document::record_text_with_mask(tab.engine.document, *index, pixels.value_or(PixelBytes{}),
                                                protocol::LayerData{std::move(before)}, std::move(mask_at_press->mask),
                                                "Move Text");
            else
                tab.engine.push_text_edit_snapshot(drag->layer_id, pixels.value_or(PixelBytes{}), std::move(before),
                                                   "Move Text");
            refresh(app);
        } else if (drag->handle == BoxHandle::Move) {
            // Let go where it was pressed: the text is where it was, and the
            // drag leaves neither an entry nor the mark.
            tab.change_noted = false;
        }
        return app.finish_update();
    }
    if (drag->handle != BoxHandle::Move && drag->handle != BoxHandle::Rotate) {
        keep_pivot(app, drag->layer_id, drag->box.pivot_x, drag->box.pivot_y);
        refresh(app);
    }
    // Back to how far the edit's drags moved the text, for the next one.
    if (auto& at_press = tab.text_mask_at_press; at_press && drag->handle == BoxHandle::Move)
        if (const auto data = tab.engine.text_layer_data(drag->layer_id)) {
            at_press->x -= saturating_cast<std::int32_t>(data->offset_x);
            at_press->y -= saturating_cast<std::int32_t>(data->offset_y);
        }
    app.save_settings();
    return canvas::focus_inline_text_editor();
}

}  // namespace

ui::Task handle(App& app, group::TextBox& m) {
    return std::visit([&](auto& message) { return text_box(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
