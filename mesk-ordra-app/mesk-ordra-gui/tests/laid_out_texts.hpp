#pragma once
// The text runs of a laid-out view, each with the rectangle it is drawn in
// (window coordinates), for tests that check what shows where.

#include <mesk/ui/layout.hpp>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace mesk::ordra_gui::test {

inline std::vector<std::pair<std::string, ui::Rect>> laid_out_texts(const ui::Node& root) {
    std::vector<std::pair<std::string, ui::Rect>> runs;
    const std::function<void(const ui::Node&, ui::Point)> walk = [&](const ui::Node& n, ui::Point at) {
        const ui::Point here{at.x + n.position.x, at.y + n.position.y};
        if (n.label)
            runs.emplace_back(*n.label, ui::Rect{here.x + n.ink.x, here.y + n.ink.y, n.ink.width, n.ink.height});
        for (const ui::Node& c : n.children) walk(c, here);
    };
    walk(root, {0, 0});
    return runs;
}

}  // namespace mesk::ordra_gui::test
