// Messages of the layer styles, from the Layer Styles panel and the Layer
// Style dialog alike: switching the ten kinds on and off, editing the fields
// of the active layer's first entry of a kind, and the dialog's opening, OK
// and Cancel. Edits reach the layer at once. An edit from the panel is one
// history entry; the dialog's edits are a preview until OK records them all
// as one entry, or Cancel puts back the lists it saved when it opened.
#include "app/handlers.hpp"
#include "app/status.hpp"
#include "document/document_tab.hpp"
#include "messages/layer_styles.hpp"
#include "messages/ticks.hpp"
#include "panels/layer_styles/effect_kinds.hpp"
#include "panels/layer_styles/style_edits.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <ranges>
#include <string>

namespace mesk::ordra_gui::handlers {

namespace {

namespace st = protocol::style;

constexpr const char* kLayerStyleEntry = "Layer Style";

// Why the layer cannot take styles: a group and an adjustment layer draw
// none (what a group holds is drawn with the styles of its own layers).
// None for a layer that draws them. Styles such layers carry from a file stay
// on them and go back into the files saved.
std::optional<std::string> styles_refused(const protocol::Layer& layer) {
    if (layer.layer_type == protocol::LayerType::Group)
        return "A group does not draw layer styles: add them to the layers inside it";
    if (layer.adjustment)
        return "An adjustment layer does not draw layer styles: add them to a pixel, text or shape layer";
    return std::nullopt;
}

// The refusal for the active layer, shown in the status bar; false when it
// takes styles.
bool refuse_styles(App& app) {
    if (app.documents.empty()) return false;
    const auto& doc = app.active_tab().engine.document;
    if (doc.active_layer >= doc.layers.size()) return false;
    auto why = styles_refused(doc.layers[doc.active_layer]);
    if (!why) return false;
    show_status(app, std::move(*why), std::chrono::seconds(5), true);
    return true;
}

// Writes the edited entry of a kind back. An effect stored on the layer (read
// from a file) draws in place of any style of its kind and is listed as one
// (`shown`): it keeps its record, taking only what the edit changed, so its
// gradient, contour, noise and the rest stay. Any other kind is set as a style.
void write_back(engine_api::Engine& engine, std::uint64_t id, const std::optional<protocol::LayerStyle>& shown,
                protocol::LayerStyle edited) {
    auto lists = shown ? engine.layer_style_lists(id) : std::nullopt;
    const auto kind = edited.kind();
    const auto of_kind = [kind](const auto& entry) { return entry.kind() == kind; };
    protocol::LayerEffect* stored = nullptr;
    if (lists)
        if (const auto it = std::ranges::find_if(
                lists->effects,
                [&](const protocol::LayerEffect& e) { return of_kind(e) && !engine_api::is_style_placeholder(e); });
            it != lists->effects.end())
            stored = &*it;
    if (!stored) {
        engine.set_layer_style(id, std::move(edited));
        return;
    }
    layer_styles::apply_style_changes(*stored, *shown, edited);
    // A style of the kind carried beside it is what the list shows.
    if (const auto same = std::ranges::find_if(lists->styles, of_kind); same != lists->styles.end())
        *same = std::move(edited);
    engine.restore_layer_style_lists(id, std::move(*lists));
}

// The edit step: the first entry of the kind on the active layer, changed by
// `change` (which returns false to leave a missing entry missing) and written
// back. An edit while the dialog is open marks its document unsaved until
// the dialog records or drops it; any other edit is one history entry.
template <class Change>
ui::Task edit_style(App& app, std::size_t kind, Change change) {
    if (refuse_styles(app)) return app.finish_update();
    if (app.layer_style_snapshot) app.layer_style_snapshot->changed = true;
    if (!app.documents.empty() && kind < layer_styles::kEffectKindCount) {
        DocumentTab& tab = app.active_tab();
        if (const auto id = tab.engine.document.active_layer_id(); id && *id != 0) {
            const auto list = tab.engine.layer_styles(*id);
            std::optional<protocol::LayerStyle> shown;
            if (const protocol::LayerStyle* first = layer_styles::first_entry_of(list, kind)) shown = *first;
            auto entry = shown;
            if (change(entry) && entry) {
                auto before = tab.engine.layer_style_lists(*id);
                write_back(tab.engine, *id, shown, std::move(*entry));
                const bool previewed = app.layer_style_snapshot &&
                                       app.layer_style_snapshot->document_serial == tab.serial &&
                                       app.layer_style_snapshot->layer_id == *id;
                if (previewed)
                    tab.note_change();
                else if (before)
                    tab.engine.record_layer_style_edit(*id, std::move(before->styles), std::move(before->effects),
                                                       kLayerStyleEntry);
            }
        }
    }
    app.invalidate_composite();
    app.invalidate_panels();
    return handlers::render_now(app);
}

// An edit of an existing entry only.
template <class F>
ui::Task edit_existing(App& app, std::size_t kind, F f) {
    return edit_style(app, kind, [&](std::optional<protocol::LayerStyle>& entry) {
        if (!entry) return false;
        f(*entry);
        return true;
    });
}

// An edit from a slider: the moves of one drag are one history entry.
template <class F>
ui::Task slider_edit(App& app, std::size_t kind, std::string_view field, F f) {
    if (app.documents.empty()) return edit_existing(app, kind, f);
    ui::Task task;
    app.active_tab().slider_change(fmt::format("layer style {} {}", kind, field),
                                   [&] { task = edit_existing(app, kind, f); });
    return task;
}

ui::Task layer_styles_msg(App& app, msg::ToggleLayerStyle& m) {
    const std::size_t kind = m.kind;
    return edit_style(app, kind, [kind](std::optional<protocol::LayerStyle>& entry) {
        if (!entry)
            entry = layer_styles::default_entry(kind);
        else
            std::visit([](auto& e) { e.enabled = !e.enabled; }, static_cast<protocol::LayerStyle::variant&>(*entry));
        return true;
    });
}

ui::Task layer_styles_msg(App& app, msg::SelectLayerStyleKind& m) {
    return assign(app, &App::selected_style_kind, m.value);
}

ui::Task layer_styles_msg(App& app, msg::SetLayerStyleNumber& m) {
    return slider_edit(app, m.kind, m.field,
                       [&](protocol::LayerStyle& e) { layer_styles::set_number(e, m.field, m.value); });
}

ui::Task layer_styles_msg(App& app, msg::SetLayerStyleBlendMode& m) {
    return edit_existing(app, m.kind, [&](protocol::LayerStyle& e) { layer_styles::set_blend_mode(e, m.mode); });
}

ui::Task layer_styles_msg(App& app, msg::SetLayerStyleColor& m) {
    const bool shadow = app.style_color_for_shadow;
    ui::Task t = edit_existing(app, m.kind, [&](protocol::LayerStyle& e) { layer_styles::set_color(e, m.color, shadow); });
    app.style_color_hsl = layer_styles::color_to_hsl(m.color);
    return t;
}

ui::Task layer_styles_msg(App& app, msg::SetBevelText& m) {
    return edit_existing(app, m.kind, [&](protocol::LayerStyle& e) { layer_styles::set_bevel_text(e, m.field, m.value); });
}

ui::Task layer_styles_msg(App& app, msg::SetBevelShadowColor& m) {
    ui::Task t = edit_existing(app, m.kind, [&](protocol::LayerStyle& e) {
        if (auto* b = std::get_if<st::BevelEmboss>(&e)) b->shadow_color = m.color;
    });
    app.style_color_hsl = layer_styles::color_to_hsl(m.color);
    return t;
}

ui::Task layer_styles_msg(App& app, msg::SetBevelShadowBlendMode& m) {
    return edit_existing(app, m.kind, [&](protocol::LayerStyle& e) {
        if (auto* b = std::get_if<st::BevelEmboss>(&e)) b->shadow_blend_mode = m.mode;
    });
}

ui::Task layer_styles_msg(App& app, msg::SetBevelShadowOpacity& m) {
    return slider_edit(app, m.kind, "shadow opacity", [&](protocol::LayerStyle& e) {
        if (auto* b = std::get_if<st::BevelEmboss>(&e)) b->shadow_opacity = m.value;
    });
}

// Opening saves the layer's lists exactly as stored, for Cancel.
ui::Task layer_styles_msg(App& app, msg::OpenLayerStyleDialog&) {
    app.layer_context_menu.reset();
    if (app.documents.empty() || refuse_styles(app)) return app.finish_update();
    DocumentTab& tab = app.active_tab();
    LayerStyleSnapshot snapshot;
    snapshot.document_serial = tab.serial;
    snapshot.layer_id = tab.engine.document.active_layer_id().value_or(0);
    if (auto lists = tab.engine.layer_style_lists(snapshot.layer_id)) snapshot.lists = std::move(*lists);
    snapshot.was_unrecorded = tab.unrecorded_change;
    app.layer_style_snapshot = std::move(snapshot);
    app.open_dialog = DialogKind::LayerStyle;
    app.dialog_offset = {0.0f, 0.0f};
    app.dialog_drag_anchor.reset();
    app.dialog_dragging = false;
    app.filter_preview_pending = false;
    return app.finish_update();
}

// OK records what the dialog changed since it opened as one history entry.
ui::Task layer_styles_msg(App& app, msg::ApplyLayerStyleDialog&) {
    auto snapshot = std::exchange(app.layer_style_snapshot, std::nullopt);
    if (DocumentTab* tab = snapshot ? app.document_by_serial(snapshot->document_serial) : nullptr) {
        tab->unrecorded_change = snapshot->was_unrecorded;
        tab->engine.record_layer_style_edit(snapshot->layer_id, std::move(snapshot->lists.styles),
                                            std::move(snapshot->lists.effects), kLayerStyleEntry);
    }
    app.open_dialog = DialogKind{};
    app.invalidate_composite();
    app.invalidate_panels();
    return handlers::render_now(app);
}

// Cancel puts the saved lists back in one step, on the document the dialog
// was opened on; when that document was closed it only closes the dialog.
ui::Task layer_styles_msg(App& app, msg::CancelLayerStyleDialog&) {
    if (auto snapshot = std::exchange(app.layer_style_snapshot, std::nullopt); snapshot && snapshot->changed) {
        if (DocumentTab* tab = app.document_by_serial(snapshot->document_serial)) {
            tab->engine.restore_layer_style_lists(snapshot->layer_id, std::move(snapshot->lists));
            tab->unrecorded_change = snapshot->was_unrecorded;
            app.active_document = static_cast<std::size_t>(tab - app.documents.data());
            app.invalidate_composite();
            app.invalidate_panels();
        }
    }
    app.open_dialog = DialogKind{};
    return app.finish_update();
}

ui::Task layer_styles_msg(App& app, msg::LayerStyleAdd&) {
    log::warn(kAppLogTarget, "LayerStyleAdd is unavailable; select one of the ten explicit styles");
    return app.finish_update();
}

}  // namespace

ui::Task handle(App& app, group::LayerStyles& m) {
    return std::visit([&](auto& message) { return layer_styles_msg(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
