// Undo steps as the window makes them: each drag of a slider is one step.
#include "roads.hpp"

#include <gtest/gtest.h>

namespace mesk::end_to_end {
namespace {

// Two drags of the Layers panel's opacity slider, each let go: one undo takes
// back the second only, the next one the first.
TEST(EndToEndHistory, EachOpacityDragIsOneUndoStep) {
    Display display;
    Mesk mesk(display, test_name(), picture_run(kRed));
    const Point centre = find_picture(mesk, kRed).centre();
    const Rgb opaque = mesk.capture().at(centre);
    const auto track = [](int percent) {
        return layout::kLayerOpacityLeft + (layout::kLayerOpacityRight - layout::kLayerOpacityLeft) * percent / 100;
    };
    const auto drag_opacity = [&](int from, int to, const char* what) {
        const Rgb before = mesk.capture().at(centre);
        mesk.drag({track(from), layout::kLayerOpacityY}, {track(to), layout::kLayerOpacityY});
        return mesk.wait_picture([&](const Picture& p) { return !near(p.at(centre), before, 2); }, what).at(centre);
    };
    const Rgb first = drag_opacity(60, 50, "the picture at about half opacity");
    drag_opacity(30, 20, "the picture fainter still");

    mesk.key("z", kControl);
    mesk.wait_picture([&](const Picture& p) { return near(p.at(centre), first, 2); },
                      "the first drag's opacity after one undo");
    mesk.key("z", kControl);
    mesk.wait_picture([&](const Picture& p) { return near(p.at(centre), opaque, 2); }, "the picture opaque again");
}

}  // namespace
}  // namespace mesk::end_to_end
