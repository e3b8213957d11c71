/*
 * Drives the input controls through a harness that builds a view, sends pointer and key events to
 * it and collects the messages it publishes. The controls take their value from the view and
 * report changes as messages, so the tests compare those messages with what the pointer position
 * should give. Rebuilding the view between events checks that scroll offset, focus and caret
 * outlive the elements.
 */
#include "harness.hpp"

#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/responsive.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/slider.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/text_input.hpp>
#include <mesk/ui/toggler.hpp>

#include <gtest/gtest.h>

using namespace mesk::ui;
using mesk::ui::test::Harness;

namespace {

// Both controls publish this one type, so which tells them apart: 1 for the checkbox, 2 for the
// toggler.
struct Toggled {
    int which;
    bool on;
};
struct Value {
    float v;
};
struct Released {};

TEST(Controls, CheckboxAndTogglerPublishTheFlippedValue) {
    Harness h;
    auto view = [](bool a, bool b, bool enabled) {
        auto cb = checkbox("Snap", a).size(16.0f);
        if (enabled) cb = std::move(cb).on_toggle([](bool on) { return Toggled{1, on}; });
        return column(std::move(cb), toggler(b).label("Grid").on_toggle([](bool on) { return Toggled{2, on}; }))
            .spacing(10);
    };
    // The checkbox starts off and the toggler on, so the flipped values expected below are true
    // and then false.
    h.build(view(false, true, true));
    h.click(8, 8);     // on the box
    h.click(150, 30);  // off to the right of the toggler's row: nothing
    h.click(4, 30);    // on the toggler's label
    auto got = h.take<Toggled>();
    // Three clicks but two messages: the one beside the toggler must publish nothing.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].which, 1);
    EXPECT_TRUE(got[0].on);
    EXPECT_EQ(got[1].which, 2);
    EXPECT_FALSE(got[1].on);
    // A checkbox without a message is disabled.
    h.build(view(true, true, false));
    h.move(8, 8);
    // Ignored, not merely silent: a disabled checkbox leaves the press for others.
    EXPECT_EQ(h.press(), Status::Ignored);
    EXPECT_TRUE(h.take<Toggled>().empty());
}

TEST(Controls, SliderJumpsDragsSnapsAndReportsRelease) {
    Harness h({200, 100});
    // 160 px for a range of 16 makes 10 px a step, so the press at x = 80 alone already reports 8.
    h.build(column(slider(0, 16, 4, [](float v) { return Value{v}; }).step(1).on_release(Released{}).width(Length::fixed(160))));
    h.move(80, 8);
    h.press();
    h.move(41, 8);   // 41 / 160 x 16 = 4.1: snapped to 4
    h.move(500, 8);  // past the end: the maximum
    h.move(-50, 8);  // past the start: the minimum
    h.release();
    std::vector<float> values;
    int released = 0;
    for (auto& m : h.messages) {
        if (auto* v = m.as<Value>()) values.push_back(v->v);
        if (m.as<Released>()) ++released;
    }
    // The 4 is reported although the slider was built with 4, because the drag has moved the value
    // to 8 in between.
    EXPECT_EQ(values, (std::vector<float>{8, 4, 16, 0}));
    EXPECT_EQ(released, 1);
}

TEST(Controls, SliderInsideAScrolledAreaFollowsThePointer) {
    Harness h({200, 50});
    auto view = [] {
        return scrollable(column(Space(Length::fixed(10), Length::fixed(100)),
                                 slider(0, 160, 0, [](float v) { return Value{v}; }).step(1).width(Length::fixed(160)),
                                 Space(Length::fixed(10), Length::fixed(100))))
            .height(Length::fixed(50))
            .width(Length::fixed(200));
    };
    h.build(view());
    h.move(50, 25);
    h.send(mouse::WheelScrolled{mouse::WheelScrolled::Unit::Pixels, {0, -80}});
    // The new elements know nothing of the wheel event, so the slider is at y = 20 only if the
    // scroll offset was kept.
    h.build(view());
    h.move(40, 100 - 80 + 8);  // the slider now sits at window y 20..36
    h.press();
    // y = 45 is below the slider, yet the drag goes on and only x counts. At one pixel per unit, x
    // = 120 gives 120.
    h.move(120, 45);
    h.release();
    auto got = h.take<Value>();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].v, 40);
    EXPECT_EQ(got[1].v, 120);
}

TEST(Controls, ResponsiveBuildsFromItsSizeAndKeepsContentState) {
    Harness h({300, 100});
    int runs = 0;
    std::string value = "abc";
    struct In {
        std::string v;
    };
    auto view = [&] {
        return responsive([&runs, &value](Size s) -> Element {
            // Counts how often the view is run; the harness may run it long after this lambda
            // returns, so runs and value are captured by reference from the test body.
            ++runs;
            if (s.width < 200) return text("narrow");
            return column(text_input("", value).on_input([](std::string v) { return In{v}; }));
        });
    };
    h.build(view());
    EXPECT_EQ(runs, 1);
    // A click well past the end of "abc" focuses the input and puts the caret last, so the typed
    // letter is appended.
    h.click(290, 10);
    h.build(view());  // a new element: the view runs again for the new widget
    h.type("d");
    auto got = h.take<In>();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].v, "abcd");  // focus and caret kept inside the responsive content
    // No rebuild follows: the resize alone has to run the view again, and 150 is under its limit
    // of 200.
    h.ui.resize({150, 100}, *h.renderer);
    auto* r = h.ui.root().as<Responsive>();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->child_elements().size(), 1u);
    ASSERT_NE(r->child_elements()[0].as<Text>(), nullptr);
    EXPECT_EQ(r->child_elements()[0].as<Text>()->content(), "narrow");
}

}  // namespace
