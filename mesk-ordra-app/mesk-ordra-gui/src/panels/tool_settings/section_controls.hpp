#pragma once
// The controls the Tool Settings sections are built from: the one-decimal,
// 0.1-step slider most of them use, a 0..1 value on a 0..100 slider, and a
// checkbox. Included by the section sources only.

#include "settings/ui_metrics.hpp"
#include "theme/theme_palette.hpp"
#include "widgets/plain_slider.hpp"

#include <mesk/ui/checkbox.hpp>

#include <string>
#include <utility>

namespace mesk::ordra_gui::panels::tool_settings {

// The sliders take the panel's text size (UiMetrics::panel_text_size).
template <class F>
ui::ValueSlider fine(std::string label, float value, float min, float max, const ThemePalette& p, const UiMetrics& m,
                     F on_change) {
    return ui::ValueSlider(std::move(label), value, {min, max}, 0.1f, "", 1, in_panel_text(plain_slider_style(p), m),
                           std::move(on_change))
        .on_release(msg::SliderReleased{});
}

// A 0..1 value shown on a 0..100 slider; the message carries the fraction.
template <class M>
ui::ValueSlider percent(std::string label, float value, const ThemePalette& p, const UiMetrics& m) {
    return fine(std::move(label), value * 100.0f, 0.0f, 100.0f, p, m, [](float v) { return M{v / 100.0f}; });
}

// The label at the panel text size, like the sliders' labels beside it.
inline float check_text_size(const UiMetrics& m) { return m.panel_text_size; }

template <class M>
ui::Element check(std::string label, bool on, const UiMetrics& m) {
    return ui::checkbox(std::move(label), on)
        .size(13.0f)
        .spacing(8.0f)
        .text_size(check_text_size(m))
        .on_toggle([](bool v) { return M{v}; });
}

}  // namespace mesk::ordra_gui::panels::tool_settings
