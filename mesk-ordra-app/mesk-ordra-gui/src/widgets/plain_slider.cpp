/*
 * Builds value slider styles in layers: colours from the palette first, then font and sizes from
 * the metrics. The last two functions adjust a copy of a given style and return it.
 */
#include "widgets/plain_slider.hpp"

#include "settings/ui_metrics.hpp"
#include "theme/theme_palette.hpp"

#include <algorithm>

namespace mesk::ordra_gui {

ui::ValueSliderStyle themed_slider_style(const ThemePalette& palette, ui::Color background) {
    ui::ValueSliderStyle s;
    s.accent = palette.accent;
    s.background = background;
    s.border = palette.border;
    s.separator = palette.divider;
    s.text = palette.text;
    s.arrows = palette.text_secondary;
    s.light = palette.is_light;
    return s;
}

ui::ValueSliderStyle plain_slider_style(const ThemePalette& palette) {
    const UiMetrics metrics = default_ui_metrics();
    ui::ValueSliderStyle s = themed_slider_style(palette, palette.panel_bg);
    s.font = metrics.font;
    s.text_size = metrics.panel_text_size;
    s.min_text_size = metrics.small_text_size;
    s.stepper_size = 25.0f;  // the default control size
    s.height = 25.0f;
    return s;
}

ui::ValueSliderStyle in_panel_text(ui::ValueSliderStyle style, const UiMetrics& metrics) {
    style.font = metrics.font;
    style.text_size = metrics.panel_text_size;
    // A label too long for the bar shrinks to 12 px at the default text,
    // as much less at a larger one, then ends in "…".
    style.min_text_size = std::min(metrics.small_text_size, 12.0f * metrics.panel_text_size / 13.0f);
    // The height only grows: a row of 30 raises 25 to 30, a row of 20 leaves it.
    style.height = std::max(metrics.row_height, style.height);
    return style;
}

ui::ValueSliderStyle at_text_size(ui::ValueSliderStyle style, float text_size) {
    // The factor is relative to a text size of 14: 21 gives 1.5, so a height of 25 becomes 37.5.
    // Sizes are multiplied, not set, so a second call scales again.
    const float scale = text_size / 14.0f;
    style.text_size *= scale;
    style.min_text_size *= scale;
    style.stepper_size *= scale;
    style.height *= scale;
    return style;
}

}  // namespace mesk::ordra_gui
