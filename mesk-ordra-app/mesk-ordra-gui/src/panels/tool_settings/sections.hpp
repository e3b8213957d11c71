#pragma once
// The sections the Tool Settings panel builds itself: Spray, Red Eye
// Removal, Spot Removal, Vector, Gradient, Selection, Magic Wand, Flood Fill
// and Move, and the "No settings" line. Each is a column (spacing 4) headed
// by its section header.

#include "settings/ui_metrics.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/protocol/tool.hpp>
#include <mesk/ui/widget.hpp>

#include <cstdint>

namespace mesk::ordra_gui {
struct ToolSettings;
struct ToolState;
}  // namespace mesk::ordra_gui

namespace mesk::ordra_gui::panels::tool_settings {

ui::Element no_settings_section(const UiMetrics& metrics);
ui::Element spray_section(const ToolState& state, const ToolSettings& settings, const ThemePalette& palette,
                          const UiMetrics& metrics = default_ui_metrics());
ui::Element red_eye_section(const ToolSettings& settings, const ThemePalette& palette,
                            const UiMetrics& metrics = default_ui_metrics());
ui::Element spot_removal_section(const ToolSettings& settings, const ThemePalette& palette,
                                 const UiMetrics& metrics = default_ui_metrics());
ui::Element vector_section(const protocol::Tool& tool, const ToolSettings& settings, const ThemePalette& palette,
                           const UiMetrics& metrics = default_ui_metrics());
ui::Element gradient_section(const ToolSettings& settings, const ThemePalette& palette,
                             const UiMetrics& metrics = default_ui_metrics());
ui::Element selection_section(const ToolSettings& settings, const ThemePalette& palette,
                              const UiMetrics& metrics = default_ui_metrics());
ui::Element magic_wand_section(const ToolSettings& settings, const ThemePalette& palette,
                               const UiMetrics& metrics = default_ui_metrics());
ui::Element flood_fill_section(const ToolSettings& settings, const ThemePalette& palette,
                               const UiMetrics& metrics = default_ui_metrics());
ui::Element move_section(const ToolSettings& settings, const ThemePalette& palette, const UiMetrics& metrics);

// A slider value truncated into an unsigned integer: the fraction dropped,
// negative and not-a-number values 0, values past the top the maximum.
std::uint32_t truncate_to_u32(float v);
// Clamped to 0..255, then truncated.
std::uint8_t truncate_to_u8(float v);

}  // namespace mesk::ordra_gui::panels::tool_settings
