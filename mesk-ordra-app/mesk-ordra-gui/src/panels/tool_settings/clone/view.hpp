#pragma once
// The Clone Stamp tool's settings, embedded by the Tool Settings and
// Properties panels: the how-to, the source status with its two buttons,
// and the clone options.

#include "settings/ui_metrics.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/ui/widget.hpp>

#include <optional>
#include <string>
#include <utility>

namespace mesk::ordra_gui::panels::tool_settings {

// Built afresh from the application for every view.
struct CloneStampPanelState {
    std::optional<std::string> message;
    float size = 40.0f;
    float opacity = 1.0f;
    float smooth = 0.0f;
    // The stored amount while Color Variation is on, else 0.
    float color_variation_amount = 0.0f;
    bool aligned = true;
    bool mirror_x = false;
    bool mirror_y = false;
    bool color_match = false;
    bool snapshot_on_ctrl_alt_only = false;
    // The active document's clone source point, canvas pixels.
    std::optional<std::pair<float, float>> source;
    bool picking_source = false;
    bool color_variation = false;
};

ui::Element clone_stamp_settings_section(CloneStampPanelState state, const ThemePalette& palette,
                                         const UiMetrics& metrics = default_ui_metrics());

}  // namespace mesk::ordra_gui::panels::tool_settings
