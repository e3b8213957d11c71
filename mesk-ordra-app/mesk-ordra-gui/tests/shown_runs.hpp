#pragma once
// The text runs of a laid-out view (window coordinates), each with the part
// of the window its clipping and scrolling ancestors leave in view, for the
// tests that check a text is drawn whole where the user can see it.

#include <mesk/ui/layout.hpp>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace mesk::ordra_gui::test {

struct ShownRun {
    std::string content;
    ui::Rect ink, view;
};

inline std::vector<ShownRun> shown_runs(const ui::Node& root, ui::Rect window) {
    std::vector<ShownRun> runs;
    const std::function<void(const ui::Node&, ui::Point, ui::Rect)> walk = [&](const ui::Node& n, ui::Point at,
                                                                               ui::Rect view) {
        const ui::Point here{at.x + n.position.x, at.y + n.position.y};
        if (n.label) runs.push_back({*n.label, {here.x + n.ink.x, here.y + n.ink.y, n.ink.width, n.ink.height}, view});
        if (n.flags & (ui::ClipsChildren | ui::ScrollsChildren)) {
            const float x1 = std::max(view.x, here.x), y1 = std::max(view.y, here.y);
            const float x2 = std::min(view.x + view.width, here.x + n.size.width);
            const float y2 = std::min(view.y + view.height, here.y + n.size.height);
            view = {x1, y1, std::max(x2 - x1, 0.0f), std::max(y2 - y1, 0.0f)};
        }
        for (const ui::Node& c : n.children) walk(c, here, view);
    };
    walk(root, {0, 0}, window);
    return runs;
}

// `r` lies within `area`, give or take half a pixel.
inline bool inside(const ui::Rect& r, const ui::Rect& area) {
    constexpr float kSlack = 0.5f;
    return r.x >= area.x - kSlack && r.y >= area.y - kSlack && r.x + r.width <= area.x + area.width + kSlack &&
           r.y + r.height <= area.y + area.height + kSlack;
}

// The run is drawn whole within `area` and within what its ancestors show.
inline bool shown_whole(const ShownRun& run, const ui::Rect& area) {
    return inside(run.ink, area) && inside(run.ink, run.view);
}

}  // namespace mesk::ordra_gui::test
