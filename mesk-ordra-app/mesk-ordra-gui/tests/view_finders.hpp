#pragma once
// Finding a view's widgets in its element tree by what they show.

#include <mesk/ui/inspect.hpp>
#include <mesk/ui/value_slider.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace mesk::ordra_gui::test {

// The first slider with this label; null when there is none.
inline const ui::ValueSlider* slider(const ui::Element& root, std::string_view label) {
    for (const auto* s : ui::find_all<ui::ValueSlider>(root))
        if (s->label() == label) return s;
    return nullptr;
}

// The sliders' labels in tree order.
inline std::vector<std::string> slider_labels(const ui::Element& root) {
    std::vector<std::string> out;
    for (const auto* s : ui::find_all<ui::ValueSlider>(root)) out.push_back(s->label());
    return out;
}

// The first text whose content is exactly `content`; null when there is none.
inline const ui::Text* text_named(const ui::Element& root, std::string_view content) {
    for (const auto* t : ui::find_all<ui::Text>(root))
        if (t->content() == content) return t;
    return nullptr;
}

}  // namespace mesk::ordra_gui::test
