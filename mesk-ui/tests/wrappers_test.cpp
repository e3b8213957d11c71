#include "harness.hpp"

#include <mesk/ui/context_click.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/mouse_area.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/shrink_responsive.hpp>
#include <mesk/ui/space.hpp>

#include <gtest/gtest.h>

using namespace mesk::ui;
using mesk::ui::test::Harness;

namespace {

struct At {
    float x, y;
};
struct Left {};

TEST(ContextClick, RightPressSendsTheWindowPointEvenWhenScrolled) {
    Harness h({200, 100});
    // Two 100-px rows in a 100-px scroll area; the second row reports right clicks.
    auto row = [](Element e) { return e; };
    h.build(scrollable(column(Space(Length::fill(), 100.0f),
                              row(context_click(mouse_area(Space(Length::fill(), 100.0f)).on_press(Left{}),
                                                [](Point p) { return At{p.x, p.y}; }))))
                .height(Length::fill()));
    h.move(50, 50);
    h.send(mouse::WheelScrolled{mouse::WheelScrolled::Unit::Pixels, {0, -100}});  // the second row now fills the view
    h.move(60, 40);
    h.press(MouseButton::Right);
    auto got = h.take<At>();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].x, 60);
    EXPECT_EQ(got[0].y, 40);

    // A left press goes to the wrapped element; a right press outside sends nothing.
    h.press(MouseButton::Left);
    EXPECT_EQ(h.take<Left>().size(), 1u);
    h.send(mouse::WheelScrolled{mouse::WheelScrolled::Unit::Pixels, {0, 100}});
    h.move(60, 40);
    h.press(MouseButton::Right);
    EXPECT_TRUE(h.take<At>().empty());
}

TEST(ShrinkResponsive, BuildsForTheAllowedSizeAndTakesTheContentsSize) {
    Harness h({300, 200});
    int runs = 0;
    auto view = [&runs](Size s) -> Element {
        ++runs;
        return Space(Length::fixed(s.width / 2), 30.0f);
    };
    h.build(column(ShrinkResponsive(view), Space(Length::fill(), Length::fill())));
    EXPECT_EQ(runs, 1);
    const Node& first = h.ui.layout().children.at(0);
    EXPECT_EQ(first.size.width, 150);
    EXPECT_EQ(first.size.height, 30);
    h.ui.resize({300, 180}, *h.renderer);  // a column gives the same width, another height
    h.ui.resize({100, 180}, *h.renderer);
    EXPECT_EQ(h.ui.layout().children.at(0).size.width, 50);
}

}  // namespace
