#pragma once
// The Pen, Brush and Eraser settings: size, stabilizer, dynamics, the live
// brush values, and, by brush type, the impasto and wet-paint groups.

#include "settings/ui_metrics.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/ui/widget.hpp>

namespace mesk::ordra_gui {
struct ToolSettings;
struct ToolState;
}  // namespace mesk::ordra_gui

namespace mesk::ordra_gui::panels::tool_settings {

ui::Element brush_settings_section(const ToolState& state, const ToolSettings& settings, const ThemePalette& palette,
                                   const UiMetrics& metrics = default_ui_metrics());

}  // namespace mesk::ordra_gui::panels::tool_settings
