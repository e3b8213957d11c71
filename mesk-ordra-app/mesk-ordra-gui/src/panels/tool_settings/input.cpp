/*
 * Gathers what the Tool Settings panel shows from the application into plain inputs and hands them
 * to the view. The clone part is a function of its own so that it can be used apart from the
 * panel. Both functions only read the app, and look at the active tab only when a document is
 * open.
 */
#include "panels/tool_settings/input.hpp"

#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "panels/tool_settings/view.hpp"

#include <vector>

namespace mesk::ordra_gui::panels::tool_settings {

CloneStampPanelState clone_input(const App& app) {
    const ToolSettings& t = app.settings.tool_settings;
    CloneStampPanelState s;
    s.message = app.clone_message;
    s.size = t.clone_size;
    s.opacity = t.clone_opacity;
    s.smooth = t.clone_smooth;
    // With a stored amount of 0.3 and the switch off the panel gets 0, while the setting keeps 0.3
    // for when it is switched on again.
    s.color_variation_amount = t.clone_color_variation ? t.clone_color_variation_amount : 0.0f;
    s.aligned = t.clone_aligned;
    s.mirror_x = t.clone_mirror_x;
    s.mirror_y = t.clone_mirror_y;
    s.color_match = t.clone_color_match;
    s.snapshot_on_ctrl_alt_only = t.clone_snapshot_on_ctrl_alt_only;
    s.picking_source = app.clone_pick_armed;
    s.color_variation = t.clone_color_variation;
    // With no document, or with only one half of the source present, s.source stays empty and the
    // section reports that no source is selected.
    if (!app.documents.empty()) {
        const auto& clone = app.active_tab().engine.clone_stamp;
        // A source needs both its point and its snapshot.
        if (clone.source_point && clone.source_snapshot)
            s.source = std::pair{clone.source_point->x, clone.source_point->y};
    }
    return s;
}

ui::Element panel(const App& app, const ThemePalette& palette) {
    // The running edit's values, shown in place of the settings for new text.
    std::optional<RunningTextEdit> running;
    if (!app.documents.empty() && app.active_tab().text_edit) {
        const InlineTextEdit& e = *app.active_tab().text_edit;
        // The values are given by position, so their order must match RunningTextEdit. The two
        // enums are passed on as their small integer values.
        running = RunningTextEdit{e.text,
                                  e.font,
                                  e.size,
                                  e.color,
                                  e.angle,
                                  static_cast<std::uint8_t>(e.orientation),
                                  static_cast<std::uint8_t>(e.alignment)};
    }
    // Stays empty when no recolor source is locked, which the recolor section shows as automatic
    // sampling.
    std::optional<PackedColor> locked;
    if (app.recolor_source) {
        const auto& c = app.recolor_source->rgba;
        locked = pack_rgba(c[0], c[1], c[2], c[3]);
    }
    // The text_edit pointer refers to the local above, and is null when no text is being edited.
    // It is valid only until this function returns, so the view must finish with it while building
    // and not keep it.
    return view({.tool_state = app.tool_state,
                 .settings = app.settings.tool_settings,
                 .ui_font = app.settings.ui_font(),
                 .primary_color = app.primary_color,
                 .text_edit = running ? &*running : nullptr,
                 .size_entry = app.text_size_input,
                 .angle_entry = app.text_angle_input,
                 .clone_input = clone_input(app),
                 .recolor_locked_source = locked,
                 .font_names = app.font_names,
                 .palette = palette,
                 .metrics = app.settings.ui_metrics()});
}

}  // namespace mesk::ordra_gui::panels::tool_settings
