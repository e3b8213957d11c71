// Dialog closing and dragging, the refresh of a waiting live preview, and
// the Brightness / Contrast and Hue / Saturation / Lightness dialogs.
#include "dialogs/curves/update.hpp"
#include "app/app.hpp"
#include "app/handlers.hpp"
#include "dialogs/hosting.hpp"
#include "dialogs/image_menu/update.hpp"
#include "dialogs/new_image/update.hpp"
#include "dialogs/save_check/update.hpp"
#include "dialogs/save_error/update.hpp"
#include "dialogs/selection_modify/update.hpp"
#include "dialogs/unsaved_changes/update.hpp"
#include "document/document_tab.hpp"
#include "menus/command_rows.hpp"
#include "messages/adjustments.hpp"
#include "messages/dialogs.hpp"
#include "messages/image_dialogs.hpp"
#include "messages/layer_styles.hpp"
#include "messages/svg_editor.hpp"
#include "messages/ticks.hpp"
#include "panels/filters/input.hpp"
#include "tasks/filter.hpp"

#include <mesk/support/log.hpp>
#include <mesk/ui/task.hpp>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>

namespace mesk::ordra_gui::dialogs {

void follow_pointer(App& app, ui::Point point) {
    if (!app.dialog_dragging) return;
    // The pointer counts as stopped at the window's edge: the grabbed spot of
    // the title bar stays inside the window, so the card can be grabbed again
    // (and the dialogs that open where the last one was left stay reachable).
    const auto& window = app.settings.window;
    if (window.width > 0 && window.height > 0) {
        point.x = std::clamp(point.x, 0.0f, window.width);
        point.y = std::clamp(point.y, 0.0f, window.height);
    }
    if (app.dialog_drag_anchor) {
        app.dialog_offset.first += point.x - app.dialog_drag_anchor->first;
        app.dialog_offset.second += point.y - app.dialog_drag_anchor->second;
    }
    app.dialog_drag_anchor = std::pair{point.x, point.y};
}

void end_drag(App& app) {
    app.dialog_dragging = false;
    app.dialog_drag_anchor.reset();
}

namespace {

nlohmann::json number(float v) { return std::isfinite(v) ? nlohmann::json(static_cast<double>(v)) : nlohmann::json(nullptr); }

}  // namespace

std::optional<std::pair<std::string, nlohmann::json>> tone_filter(const App& app) {
    const auto& v = app.tone_dialog_values;
    if (app.open_dialog.kind == DialogKind::BrightnessContrast)
        return std::pair{std::string("brightness_contrast"),
                         nlohmann::json{{"brightness", number(v.brightness)}, {"contrast", number(v.contrast)}}};
    // The sliders read -100..100 percent; the filter takes a saturation
    // factor and a lightness shift on the 0..1 scale.
    if (app.open_dialog.kind == DialogKind::HueSaturation)
        return std::pair{std::string("hue_saturation"),
                         nlohmann::json{{"hue", number(v.hue)},
                                        {"saturation", number(v.saturation / 100.0f + 1.0f)},
                                        {"lightness", number(v.lightness / 100.0f)}}};
    return std::nullopt;
}

ui::Task refresh_live_preview(App& app) {
    if (!app.filter_preview_pending) return ui::Task::none();
    app.filter_preview_pending = false;
    std::optional<std::pair<std::string, nlohmann::json>> run;
    if (app.tone_preview_on) run = tone_filter(app);
    // A live filter previews from the Filters panel's form as well as from the
    // Levels dialog: its sliders change the picture on release either way.
    if (!run && app.filter_preview_on && app.selected_filter != FilterDialogKind::None)
        run = std::pair{std::string(filter_id(app.selected_filter)), panels::filters::run_params(app)};
    if (!run || app.documents.empty()) return app.finish_update();
    app.revert_layer_preview();
    app.active_tab().engine.apply_filter_without_history(run->first, run->second);
    app.invalidate_composite();
    app.invalidate_panels();
    return handlers::render_now(app);
}

}  // namespace mesk::ordra_gui::dialogs

namespace mesk::ordra_gui::handlers {

namespace {

using state::ToneValues;

// Gives the layer its unfiltered pixels back, when a preview stash holds them.
void restore_preview(App& app) {
    if (app.documents.empty() || !app.restore_layer_preview()) return;
    app.invalidate_composite();
    app.invalidate_panels();
}

// Cancel, Close or Escape: the open kind's own cancel step, then no dialog.
ui::Task dialogs_msg(App& app, msg::CloseDialog&) {
    dialogs::end_drag(app);
    app.filter_preview_pending = false;
    switch (app.open_dialog.kind) {
    case DialogKind::BrightnessContrast:
    case DialogKind::HueSaturation:
        restore_preview(app);
        if (app.tool_before_dialog) app.tool_state.tool = *std::exchange(app.tool_before_dialog, std::nullopt);
        break;
    case DialogKind::LiveFilter:
        if (app.filter_preview_on) restore_preview(app);
        app.filter_preview_on = false;
        app.selected_filter = FilterDialogKind::None;
        app.filter_params.reset();
        break;
    case DialogKind::Curves:
        if (app.curves_preview_on) restore_preview(app);
        app.curves_preview_on = false;
        break;
    case DialogKind::SaveError: app.save_failure.reset(); break;
    case DialogKind::SaveCheck: app.save_check.reset(); break;
    case DialogKind::ExpandCanvas: dialogs::image_menu::cancel_expand_canvas(app); break;
    // The editors that write to the layer as they go undo what they wrote.
    case DialogKind::AdjustmentLayer: {
        group::Adjustments cancel{msg::CancelAdjustmentEdit{}};
        return handle(app, cancel);
    }
    case DialogKind::LayerStyle: {
        group::LayerStyles cancel{msg::CancelLayerStyleDialog{}};
        return handle(app, cancel);
    }
    case DialogKind::SvgEditor: {
        group::SvgEditor cancel{msg::SvgEditorCancel{}};
        return handle(app, cancel);
    }
    default: break;
    }
    app.open_dialog = DialogKind{};
    app.pending_close.reset();
    // A cancelled quit: the documents discarded before it stay as they are.
    app.discarded_in_quit.clear();
    return app.finish_update();
}

ui::Task dialogs_msg(App& app, msg::DialogDragStart&) {
    app.dialog_dragging = true;
    app.dialog_drag_anchor.reset();
    if (app.cursor_position) app.dialog_drag_anchor = std::pair{app.cursor_position->x, app.cursor_position->y};
    return app.finish_update();
}

ui::Task dialogs_msg(App& app, msg::CursorMoved& m) {
    app.cursor_position = ui::Point{m.x, m.y};
    return app.finish_update();
}

ui::Task dialogs_msg(App& app, msg::RefreshLivePreview&) { return dialogs::refresh_live_preview(app); }

ui::Task set_tone(App& app, float ToneValues::*field, float value) {
    app.tone_dialog_values.*field = value;
    app.filter_preview_pending = app.tone_preview_on;
    return app.finish_update();
}

ui::Task dialogs_msg(App& app, msg::SetToneBrightness& m) { return set_tone(app, &ToneValues::brightness, m.value); }
ui::Task dialogs_msg(App& app, msg::SetToneContrast& m) { return set_tone(app, &ToneValues::contrast, m.value); }
ui::Task dialogs_msg(App& app, msg::SetToneHue& m) { return set_tone(app, &ToneValues::hue, m.value); }
ui::Task dialogs_msg(App& app, msg::SetToneSaturation& m) { return set_tone(app, &ToneValues::saturation, m.value); }
ui::Task dialogs_msg(App& app, msg::SetToneLightness& m) { return set_tone(app, &ToneValues::lightness, m.value); }

ui::Task dialogs_msg(App& app, msg::SetTonePreview& m) {
    app.filter_preview_pending = false;
    app.tone_preview_on = m.value;
    const auto run = dialogs::tone_filter(app);
    if (!run || app.documents.empty()) return ui::Task::none();
    app.revert_layer_preview();
    if (m.value) app.active_tab().engine.apply_filter_without_history(run->first, run->second);
    app.invalidate_composite();
    app.invalidate_panels();
    return handlers::render_now(app);
}

ui::Task dialogs_msg(App& app, msg::ApplyToneDialog&) {
    const auto run = dialogs::tone_filter(app);
    ui::Task applied = ui::Task::none();
    bool refused = false;
    if (!app.documents.empty()) {
        app.revert_layer_preview();
        app.layer_preview_stash.reset();
        // The active layer may have changed while the dialog was open: a
        // layer that would not keep the tone is left as it is.
        refused = run && !menus::active_layer_takes_filters(app.active_tab());
        if (run && !refused) applied = tasks::filter_active_layer(app, run->first, run->second);
    }
    if (app.tool_before_dialog) app.tool_state.tool = *std::exchange(app.tool_before_dialog, std::nullopt);
    app.filter_preview_pending = false;
    dialogs::end_drag(app);
    app.invalidate_composite();
    app.invalidate_panels();
    const bool hue = app.open_dialog.kind == DialogKind::HueSaturation;
    app.open_dialog = DialogKind{};
    if (refused) return menus::refuse_filter(app, hue ? "Hue / Saturation" : "Brightness / Contrast");
    if (!applied.is_none()) return applied;
    return handlers::render_now(app);
}

}  // namespace

ui::Task handle(App& app, group::Dialogs& m) {
    return std::visit([&](auto& message) { return dialogs_msg(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers

// Messages of the image, canvas, new-image, operation, curves and
// selection-modify dialogs. The New Image dialog's are handled in
// dialogs/new_image/, the Image-menu dialogs' in dialogs/image_menu/, and
// the others in the folder of their dialog.
namespace mesk::ordra_gui::handlers {

namespace {

// A prompt's answer while no dialog that takes it is open (nothing sends one
// then) changes nothing.
ui::Task unanswered(App& app, std::string_view name) {
    log::debug(kAppLogTarget, "{} ignored: the open dialog takes no such answer", name);
    return app.finish_update();
}

// The prompts' answers act by the open dialog.
ui::Task image_dialogs(App& app, msg::DialogConfirm& m) {
    switch (app.open_dialog.kind) {
    case DialogKind::SaveError: return dialogs::save_error::save_to_suggested_path(app);
    case DialogKind::UnsavedChanges: return dialogs::unsaved_changes::save(app);
    case DialogKind::SaveCheck: return dialogs::save_check::go_on(app);
    case DialogKind::SvgEditor: {
        group::SvgEditor save{msg::SvgEditorApply{}};
        return handle(app, save);
    }
    case DialogKind::ExpandCanvas: return dialogs::image_menu::update(app, m);
    default: return unanswered(app, msg::DialogConfirm::kName);
    }
}

ui::Task image_dialogs(App& app, msg::DialogAlternative& m) {
    switch (app.open_dialog.kind) {
    case DialogKind::SaveError: return dialogs::save_error::try_again(app);
    case DialogKind::UnsavedChanges: return dialogs::unsaved_changes::discard(app);
    case DialogKind::SaveCheck: return dialogs::save_check::save_as(app);
    case DialogKind::SvgEditor: {
        group::SvgEditor cancel{msg::SvgEditorCancel{}};
        return handle(app, cancel);
    }
    default: return unanswered(app, msg::DialogAlternative::kName);
    }
}

template <class M>
ui::Task image_dialogs(App& app, M& m) {
    if constexpr (requires { dialogs::new_image::update(app, m); }) return dialogs::new_image::update(app, m);
    else if constexpr (requires { dialogs::image_menu::update(app, m); }) return dialogs::image_menu::update(app, m);
    else if constexpr (requires { dialogs::curves::update(app, m); }) return dialogs::curves::update(app, m);
    else if constexpr (requires { dialogs::selection_modify::update(app, m); })
        return dialogs::selection_modify::update(app, m);
    else static_assert(sizeof(M) == 0, "an image-dialog message without a handler");
}

}  // namespace

ui::Task handle(App& app, group::ImageDialogs& m) {
    return std::visit([&](auto& message) { return image_dialogs(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
