#include "widgets/plain_slider.hpp"

#include "settings/ui_metrics.hpp"
#include "theme/theme_palette.hpp"

#include <algorithm>

namespace mesk::ordra_gui {

ui::ValueSliderStyle plain_slider_style(const ThemePalette& palette) {
    const UiMetrics metrics = default_ui_metrics();
    ui::ValueSliderStyle s;
    s.accent = palette.accent;
    s.background = palette.panel_bg;
    s.border = palette.border;
    s.separator = palette.divider;
    s.text = palette.text;
    s.arrows = palette.text_secondary;
    s.light = palette.is_light;
    s.font = metrics.font;
    s.text_size = metrics.panel_text_size;
    s.min_text_size = metrics.small_text_size;
    s.stepper_size = 25.0f;  // the default control size
    s.height = 25.0f;
    return s;
}

}  // namespace mesk::ordra_gui
