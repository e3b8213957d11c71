#pragma once
// Views as data: walk an element tree to find widgets, read their texts and
// messages (tests check views this way without a display).

#include <mesk/ui/button.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/widget.hpp>

#include <functional>
#include <string>
#include <vector>

namespace mesk::ui {

// Calls `visit` for every element, parents before children.
void walk(const Element& root, const std::function<void(const Element&)>& visit);

template <class W>
std::vector<const W*> find_all(const Element& root) {
    std::vector<const W*> out;
    walk(root, [&](const Element& e) {
        if (auto* w = e.as<W>()) out.push_back(w);
    });
    return out;
}

// The texts inside an element, in tree order, joined by single spaces.
std::string text_content(const Element& element);

// The first button whose text content equals `label`.
const Button* find_button(const Element& root, std::string_view label);

}  // namespace mesk::ui
