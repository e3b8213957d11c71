#pragma once
// The application's value slider: mesk-ui's ValueSlider in the theme's
// colours with the default metrics (never the user's font settings). Its
// release ends the history step of a drag (msg::SliderReleased).

#include "messages/history.hpp"

#include <mesk/ui/value_slider.hpp>

#include <string>
#include <utility>

namespace mesk::ordra_gui {

struct ThemePalette;
struct UiMetrics;

// The theme's slider colours on the given background: accent halo and tint,
// palette border, divider separator, text and secondary-text arrows.
ui::ValueSliderStyle themed_slider_style(const ThemePalette& palette, ui::Color background);

// Accent halo and tint, the panel background darkened, palette border,
// divider separator, text and secondary-text arrows; default font, text 13
// fitted down to 12, a 25 px stepper and bar.
ui::ValueSliderStyle plain_slider_style(const ThemePalette& palette);

// A slider style in a panel's font and text size (the panel text size,
// fitted down to at most 12 x P / 13 for a long name in a narrow pane), the
// row max(P + 12, 25) high.
ui::ValueSliderStyle in_panel_text(ui::ValueSliderStyle style, const UiMetrics& metrics);

// A slider style made for the default interface text (14), with its texts,
// stepper and bar grown or shrunk for `text_size`.
ui::ValueSliderStyle at_text_size(ui::ValueSliderStyle style, float text_size);

// The slider itself, for a caller that sets more on it (disabled) first.
template <class F>
ui::ValueSlider plain_value_slider(std::string label, float value, std::pair<float, float> range, float step,
                                   std::string unit, std::uint16_t decimals, const ThemePalette& palette, F on_change) {
    return ui::ValueSlider(std::move(label), value, range, step, std::move(unit), decimals,
                           plain_slider_style(palette), std::move(on_change))
        .on_release(msg::SliderReleased{});
}

// The slider in a panel's font and text size (in_panel_text).
template <class F>
ui::Element panel_slider(std::string label, float value, std::pair<float, float> range, float step, std::string unit,
                         std::uint16_t decimals, const ThemePalette& palette, const UiMetrics& metrics, F on_change) {
    return ui::ValueSlider(std::move(label), value, range, step, std::move(unit), decimals,
                           in_panel_text(plain_slider_style(palette), metrics), std::move(on_change))
        .on_release(msg::SliderReleased{});
}

// The plain slider with its texts at a dialog's interface text size.
template <class F>
ui::Element dialog_slider(std::string label, float value, std::pair<float, float> range, float step, std::string unit,
                          std::uint16_t decimals, const ThemePalette& palette, float text_size, F on_change) {
    return ui::ValueSlider(std::move(label), value, range, step, std::move(unit), decimals,
                           at_text_size(plain_slider_style(palette), text_size), std::move(on_change))
        .on_release(msg::SliderReleased{});
}

template <class F>
ui::Element plain_slider(std::string label, float value, std::pair<float, float> range, float step, std::string unit,
                         std::uint16_t decimals, const ThemePalette& palette, F on_change) {
    return plain_value_slider(std::move(label), value, range, step, std::move(unit), decimals, palette,
                              std::move(on_change));
}

}  // namespace mesk::ordra_gui
