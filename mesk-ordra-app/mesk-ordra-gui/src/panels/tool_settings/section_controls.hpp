#pragma once
// The controls the Tool Settings sections are built from: the one-decimal,
// 0.1-step slider most of them use, a 0..1 value on a 0..100 slider, and a
// checkbox. Included by the section sources only.

#include "theme/theme_palette.hpp"
#include "widgets/plain_slider.hpp"

#include <mesk/ui/checkbox.hpp>

#include <string>
#include <utility>

namespace mesk::ordra_gui::panels::tool_settings {

template <class F>
ui::ValueSlider fine(std::string label, float value, float min, float max, const ThemePalette& p, F on_change) {
    return plain_value_slider(std::move(label), value, {min, max}, 0.1f, "", 1, p, std::move(on_change));
}

// A 0..1 value shown on a 0..100 slider; the message carries the fraction.
template <class M>
ui::ValueSlider percent(std::string label, float value, const ThemePalette& p) {
    return fine(std::move(label), value * 100.0f, 0.0f, 100.0f, p, [](float v) { return M{v / 100.0f}; });
}

template <class M>
ui::Element check(std::string label, bool on) {
    return ui::checkbox(std::move(label), on).size(13.0f).spacing(8.0f).on_toggle([](bool v) { return M{v}; });
}

}  // namespace mesk::ordra_gui::panels::tool_settings
