// Arranging the window: with many documents open the active tab stays in
// view with a close button that works.
#include "roads.hpp"

#include <gtest/gtest.h>

namespace mesk::end_to_end {
namespace {

// The strip of document tabs, left of the Color Palette.
constexpr Box kTabStrip{318, layout::kTabRowY - 12, 778, 24};

bool accent(Rgb c) { return near(c, kAccent, 6); }

// The primary button of the dialog in the middle of the window: its
// lowest accent element (a ticked box above it is accent too).
std::optional<Box> create_button(const Picture& p) {
    const auto all = p.bounds({330, 100, 760, 640}, accent);
    if (!all) return std::nullopt;
    const int bottom = all->y + all->height;
    const auto b = p.bounds({330, bottom - 40, 760, 40}, accent);
    if (!b || b->width < 30 || b->height < 15) return std::nullopt;
    return b;
}

void open_new_image(Mesk& mesk, std::optional<Box>& create) {
    mesk.move({700, 740});  // off the Create button, which lightens under the pointer
    mesk.focus(mesk.main_window());
    mesk.key("n", kControl);
    mesk.wait_picture([&](const Picture& p) { return (create = create_button(p)).has_value(); },
                      "the New Image dialog");
}

// The active tab is outlined in the accent colour.
std::optional<Box> active_tab(const Picture& p) {
    const auto b = p.bounds(kTabStrip, accent);
    if (!b || b->width < 10) return std::nullopt;
    return b;
}

TEST(EndToEndArrangement, WithEightDocumentsTheActiveTabIsInViewAndItsCloseButtonWorks) {
    Display display;
    Mesk mesk(display, test_name(), picture_run(kRed, 60, 40));
    find_picture(mesk, kRed);
    for (int i = 0; i < 7; ++i) {
        std::optional<Box> create;
        open_new_image(mesk, create);
        ASSERT_TRUE(create);
        mesk.click(create->centre());
        mesk.wait_picture([](const Picture& p) { return !create_button(p); }, "the new document");
    }
    // Each close leaves another tab active and in view, until none is left.
    for (int open = 8; open > 0; --open) {
        std::optional<Box> tab;
        const Picture before = mesk.wait_picture([&](const Picture& p) { return (tab = active_tab(p)).has_value(); },
                                                 "the active tab in view");
        ASSERT_TRUE(tab) << open << " documents open";
        // The close button ends the tab, inside its padding.
        const Point close{tab->x + tab->width - 19, layout::kTabRowY};
        ASSERT_LT(close.x, kTabStrip.x + kTabStrip.width) << open << " documents open";
        mesk.click(close);
        mesk.wait_picture([&](const Picture& p) { return !same_pixels(p, before, kTabStrip); },
                          "the tab closed");
    }
    EXPECT_FALSE(active_tab(mesk.capture())) << "every tab closed";
    EXPECT_TRUE(mesk.running());
}

}  // namespace
}  // namespace mesk::end_to_end
