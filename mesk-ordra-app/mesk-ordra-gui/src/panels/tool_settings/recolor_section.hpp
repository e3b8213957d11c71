#pragma once
// The Recolor tool's settings: the locked source, the brush sliders, the
// sample area, the application mode and four switches. Shown by the Tool
// Settings and Properties panels alike.

#include "messages/types.hpp"
#include "settings/ui_metrics.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/ui/widget.hpp>

#include <optional>

namespace mesk::ordra_gui {
struct ToolSettings;
}

namespace mesk::ordra_gui::panels::tool_settings {

ui::Element recolor_settings_section(const ToolSettings& settings, std::optional<PackedColor> locked_source,
                                     const ThemePalette& palette, const UiMetrics& metrics = default_ui_metrics());

}  // namespace mesk::ordra_gui::panels::tool_settings
