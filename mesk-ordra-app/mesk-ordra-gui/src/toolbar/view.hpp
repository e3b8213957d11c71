#pragma once
// The toolbar under the title bar: New, Open, Save, Undo and Redo, and the
// size and opacity of the current tool as two value sliders. The clone
// stamp, recolour, red-eye and spot tools show and set their own stored size
// and opacity; every other tool the live brush's.

#include "settings/ui_metrics.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/protocol/tool.hpp>
#include <mesk/ui/fwd.hpp>
#include <mesk/ui/message.hpp>

#include <string_view>

namespace mesk::ordra_gui {
struct ToolSettings;
}

namespace mesk::ordra_gui::toolbar {

struct Input {
    protocol::ToolKind tool = protocol::ToolKind::Brush;
    float brush_size = 10;     // the live size and opacity of the painting tools
    float brush_opacity = 1;
    float clone_size = 40, clone_opacity = 1;
    float recolor_size = 40, recolor_opacity = 1;
    float red_eye_size = 30, red_eye_opacity = 1;
    float spot_size = 20, spot_opacity = 1;
    ThemePalette palette;
    // The sliders' texts follow the panel text size; the bar grows with them.
    UiMetrics metrics = default_ui_metrics();
};

// The bar's height: 28 at the default text sizes, the sliders' height and
// 3 px when they are taller.
float bar_height(const UiMetrics& metrics);

// Copies the stored sizes and opacities of the four special tools.
Input input_from(protocol::ToolKind tool, float brush_size, float brush_opacity, const ToolSettings& settings,
                 const ThemePalette& palette, const UiMetrics& metrics = default_ui_metrics());

ui::Element view(const Input& input);

}  // namespace mesk::ordra_gui::toolbar
