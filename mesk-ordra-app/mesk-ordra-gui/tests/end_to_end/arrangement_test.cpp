// Arranging the window: a floating panel and a dialog dragged by their
// titles go where the pointer takes them, and with many documents open the
// active tab stays in view with a close button that works.
#include "roads.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace mesk::end_to_end {
namespace {

// The Float button in the Filters pane's title bar of the default window.
constexpr Point kFiltersFloatButton{231, 618};
// A floating panel's title dragged by this much ends in the middle third of
// the canvas pane, where no drop target lies.
constexpr Point kIntoTheCanvas{450, 300};
// The New Image dialog's title bar, from its Create button.
constexpr Point kNewImageTitleFromCreate{40, -424};
// The strip of document tabs, left of the Color Palette.
constexpr Box kTabStrip{318, layout::kTabRowY - 12, 718, 24};
// A point over the canvas, far from the tabs and the dialogs' buttons.
constexpr Point kAwayFromTheStrip{700, 740};

bool accent(Rgb c) { return near(c, kAccent, 6); }

// The floating panel by its accent frame's top edge and the right edge of
// its header (its body covers the rest of the frame): a 1-px accent line at
// least 200 px long whose right end starts one at least 20 px down (a dock
// target's preview has a 2-px frame).
std::optional<Box> floating_frame(const Picture& p) {
    auto run = [&](int x, int y, int dx, int dy) {
        int n = 0;
        while (x >= 0 && y >= 0 && x < p.width && y < p.height && accent(p.at(x, y))) x += dx, y += dy, ++n;
        return n;
    };
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            if (!accent(p.at(x, y)) || (x > 0 && accent(p.at(x - 1, y)))) continue;
            const int w = run(x, y, 1, 0);
            if (w < 200) continue;
            const int mid = x + w / 2;
            if ((y > 0 && accent(p.at(mid, y - 1))) || (y + 1 < p.height && accent(p.at(mid, y + 1)))) continue;
            const int h = run(x + w - 1, y, 0, 1);
            if (h >= 20) return Box{x, y, w, h};
        }
    return std::nullopt;
}

TEST(EndToEndArrangement, AFloatingPanelDraggedByItsTitleMovesExactlyAsThePointer) {
    Display display;
    Mesk mesk(display, test_name(), picture_run(kRed));
    find_picture(mesk, kRed);
    mesk.click(kFiltersFloatButton);
    std::optional<Box> start;
    mesk.wait_picture([&](const Picture& p) { return (start = floating_frame(p)).has_value(); },
                      "the floating Filters panel");
    ASSERT_TRUE(start);

    // The pointer comes in over the panel's lower edge and goes up to its
    // title, over widgets that take its moves; then the title is dragged to
    // the middle of the canvas pane, where a release docks nothing.
    const Point title{start->x + 60, start->y + 12};
    for (int y = start->y + 120; y > title.y; y -= 30) mesk.move({title.x, y});
    std::optional<Box> now;
    auto wait_moved_by = [&](Point by, std::string_view what) {
        mesk.wait_picture(
            [&](const Picture& p) {
                now = floating_frame(p);
                return now && now->x == start->x + by.x && now->y == start->y + by.y;
            },
            what);
    };
    mesk.press(title);
    mesk.move({title.x + 10, title.y});
    wait_moved_by({10, 0}, "the panel following the pointer");
    for (int step = 1; step <= 8; ++step)
        mesk.move({title.x + 10 + (kIntoTheCanvas.x - 10) * step / 8, title.y + kIntoTheCanvas.y * step / 8});
    mesk.release();
    wait_moved_by(kIntoTheCanvas, "the panel moved by the pointer's movement");
    ASSERT_TRUE(now);
    EXPECT_EQ(now->width, start->width);
}

void open_new_image(Mesk& mesk, std::optional<Box>& create) {
    mesk.move({700, 740});  // off the Create button, which lightens under the pointer
    mesk.focus(mesk.main_window());
    mesk.key("n", kControl);
    mesk.wait_picture([&](const Picture& p) { return (create = new_image_create_button(p)).has_value(); },
                      "the New Image dialog");
}

TEST(EndToEndArrangement, ADialogDraggedByItsTitleFollowsThePointer) {
    Display display;
    Mesk mesk(display, test_name(), picture_run(kBlue));
    find_picture(mesk, kBlue);
    std::optional<Box> create;
    open_new_image(mesk, create);
    ASSERT_TRUE(create);
    const Point title{create->x + kNewImageTitleFromCreate.x, create->y + kNewImageTitleFromCreate.y};
    std::optional<Box> moved;
    mesk.press(title);
    mesk.move({title.x + 10, title.y + 5});
    mesk.wait_picture(
        [&](const Picture& p) {
            moved = new_image_create_button(p);
            return moved && moved->x > create->x;
        },
        "the dialog following the pointer");
    for (int step = 1; step <= 6; ++step) mesk.move({title.x + 10 + 110 * step / 6, title.y + 5 + 55 * step / 6});
    mesk.release();
    mesk.move(kAwayFromTheStrip);
    mesk.wait_picture(
        [&](const Picture& p) {
            // Wait for where the pointer ended: on a busy machine a picture
            // can show the dialog at one of the steps on its way.
            moved = new_image_create_button(p);
            return moved && std::abs(moved->x - create->x - 120) <= 2 && std::abs(moved->y - create->y - 60) <= 2;
        },
        "the dialog moved by the pointer's movement");
    ASSERT_TRUE(moved);
    EXPECT_NEAR(moved->x - create->x, 120, 2);
    EXPECT_NEAR(moved->y - create->y, 60, 2);
}

// Panels opened from the Window menu one after another in the default
// window leave the canvas pane two thirds of its height at least: the
// picture on it stays whole, and its middle (the pane's middle) rises by a
// sixth of the canvas area at most. History, Layer Styles and Properties all
// stacked under the canvas, which kept 290 px.
TEST(EndToEndArrangement, PanelsOpenedFromTheWindowMenuLeaveTheCanvasItsHeight) {
    Display display;
    Mesk mesk(display, test_name(), picture_run(kRed));
    const Box picture = find_picture(mesk, kRed);
    const Box dock{0, layout::kCanvasArea.y, 1280, layout::kCanvasArea.height};
    for (const char* panel : {"History", "Layer Styles", "Properties"}) {
        const Picture shown = mesk.capture();
        run_command(mesk, panel);
        mesk.wait_picture([&](const Picture& p) { return !same_pixels(p, shown, dock); }, panel);
        const Box now = find_picture(mesk, kRed);
        EXPECT_EQ(now.width, picture.width) << panel;
        EXPECT_EQ(now.height, picture.height) << panel;
        EXPECT_LE(picture.centre().y - now.centre().y, layout::kCanvasArea.height / 6) << panel;
    }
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
        mesk.wait_picture([](const Picture& p) { return !new_image_create_button(p); }, "the new document");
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
        // Away from the strip, so that only the close changes it (the
        // picture before was taken with the pointer away too).
        mesk.move(kAwayFromTheStrip);
        mesk.wait_picture([&](const Picture& p) { return !same_pixels(p, before, kTabStrip); },
                          "the tab closed");
    }
    // A change of the strip may also have been the close button's hover, seen
    // before the pointer had left it; a tab still in view is then closed by
    // its own button too, with at most eight more clicks.
    for (int extra = 0; extra < 8; ++extra) {
        const Picture now = mesk.capture();
        const std::optional<Box> tab = active_tab(now);
        if (!tab) break;
        mesk.click({tab->x + tab->width - 19, layout::kTabRowY});
        mesk.move(kAwayFromTheStrip);
        mesk.wait_picture([&](const Picture& p) { return !same_pixels(p, now, kTabStrip); }, "the tab closed");
    }
    mesk.wait_picture([](const Picture& p) { return !active_tab(p); }, "every tab closed");
    EXPECT_TRUE(mesk.running());
}

}  // namespace
}  // namespace mesk::end_to_end
