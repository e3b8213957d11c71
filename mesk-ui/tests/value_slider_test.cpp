#include "harness.hpp"

#include <mesk/ui/container.hpp>
#include <mesk/ui/layout_audit.hpp>
#include <mesk/ui/offscreen.hpp>
#include <mesk/ui/value_slider.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <variant>

using namespace mesk::ui;
using mesk::ui::test::Harness;

namespace {

struct Changed {
    float v;
};

ValueSlider make(std::string label, float value, float lo, float hi, float step, std::string unit = "",
                 std::uint16_t decimals = 1) {
    return ValueSlider(std::move(label), value, {lo, hi}, step, std::move(unit), decimals, ValueSliderStyle{},
                       [](float v) { return Changed{v}; });
}

// The value rules, one row per case.
TEST(ValueSlider, ValueRules) {
    struct Op {
        enum Kind { Snap, Step, Position, Fill, Parse } kind;
        float arg = 0;
        std::string text;
    };
    struct Case {
        const char* what;
        ValueSlider slider;
        Op op;
        std::optional<float> expected;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {"snap rounds half away from zero", make("", 0, 0, 16, 1), {Op::Snap, 3.5f}, 4},
        {"snap clamps low", make("", 0, 0, 16, 1), {Op::Snap, -2}, 0},
        {"snap clamps high", make("", 0, 0, 16, 1), {Op::Snap, 20}, 16},
        {"log ranges are only clamped", make("", 1, 0.01f, 5, 0.01f), {Op::Snap, 1.234f}, 1.234f},
        {"a tiny step only clamps", make("", 0, 0, 1, 1e-9f), {Op::Snap, 0.123456f}, 0.123456f},
        {"the grid starts at min", make("", 1, 0.5f, 5, 1), {Op::Snap, 2.2f}, 2.5f},
        {"NaN stays NaN", make("", 0, 0, 16, 1), {Op::Snap, nan}, nan},
        {"stepper up, linear", make("", 90, 0, 360, 1), {Op::Step, 1}, 91},
        {"stepper down, linear", make("", 90, 0, 360, 1), {Op::Step, -1}, 89},
        {"stepper at max", make("", 360, 0, 360, 1), {Op::Step, 1}, 360},
        {"log stepper multiplies", make("", 1, 0.01f, 5, 0.1f), {Op::Step, 1}, 1.1f},
        {"log stepper at max", make("", 5, 0.01f, 5, 0.1f), {Op::Step, 1}, 5},
        {"log stepper at min", make("", 0.01f, 0.01f, 5, 0.1f), {Op::Step, -1}, 0.01f},
        {"position middle, log", make("", 1, 1, 500, 1), {Op::Position, 100}, std::sqrt(500.0f)},
        {"position middle, linear", make("", 0, 0, 16, 1), {Op::Position, 100}, 8},
        {"position left of the track", make("", 9, 1, 500, 1), {Op::Position, -5}, 1},
        {"position past the track", make("", 9, 1, 500, 1), {Op::Position, 230}, 500},
        {"fill below min", make("", -3, 0, 16, 1), {Op::Fill}, 0},
        {"fill above max, log", make("", 900, 1, 500, 1), {Op::Fill}, 1},
        {"fill of an empty range", make("", 3, 3, 3, 1), {Op::Fill}, 0},
        {"fill linear", make("", 4, 0, 16, 1), {Op::Fill}, 0.25f},
        {"fill log", make("", std::sqrt(500.0f), 1, 500, 1), {Op::Fill}, 0.5f},
        {"parse a plain percent", make("", 0, 0, 1, 0.01f, "%", 0), {Op::Parse, 0, "35"}, 0.35f},
        {"parse with the unit", make("", 0, 0, 1, 0.01f, "%", 0), {Op::Parse, 0, "35%"}, 0.35f},
        {"parse a decimal comma", make("", 0, 0, 1, 0.01f, "%", 0), {Op::Parse, 0, "3,5"}, 0.04f},
        {"parse typed 12,5", make("", 0, 0, 1, 0.01f, "%", 0), {Op::Parse, 0, "12,5"}, 0.13f},
        {"parse repeated units and spaces", make("", 0, 1, 500, 1, "px"), {Op::Parse, 0, " 12 pxpx "}, 12},
        {"parse spaces around", make("", 0, 0, 16, 1), {Op::Parse, 0, "  12  "}, 12},
        {"parse 5. and .5", make("", 0, 0, 16, 0.5f), {Op::Parse, 0, ".5"}, 0.5f},
        {"parse trailing point", make("", 0, 0, 16, 1), {Op::Parse, 0, "5."}, 5},
        {"parse empty", make("", 0, 0, 1, 0.01f, "%"), {Op::Parse, 0, ""}, std::nullopt},
        {"parse minus alone", make("", 0, 0, 1, 0.01f, "%"), {Op::Parse, 0, "-"}, std::nullopt},
        {"parse a point alone", make("", 0, 0, 16, 1), {Op::Parse, 0, "."}, std::nullopt},
        {"parse letters", make("", 0, 0, 16, 1), {Op::Parse, 0, "12a"}, std::nullopt},
    };
    for (const auto& c : cases) {
        std::optional<float> got;
        switch (c.op.kind) {
            case Op::Snap: got = c.slider.snap_value(c.op.arg); break;
            case Op::Step: got = c.slider.step_value(static_cast<int>(c.op.arg)); break;
            case Op::Position: got = c.slider.value_at_position(c.op.arg, 225); break;
            case Op::Fill: got = c.slider.fill_fraction(); break;
            case Op::Parse: got = c.slider.parse_input(c.op.text); break;
        }
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.what;
        if (!got) continue;
        if (std::isnan(*c.expected)) EXPECT_TRUE(std::isnan(*got)) << c.what;
        else EXPECT_NEAR(*got, *c.expected, 1e-4f * std::max(1.0f, std::fabs(*c.expected))) << c.what;
    }
    // The logarithmic rule: ratio 20 is enough, a range from 0 never is.
    EXPECT_TRUE(make("", 1, 1, 20, 0.1f).logarithmic());
    EXPECT_FALSE(make("", 1, 1, 19.9f, 0.1f).logarithmic());
    EXPECT_FALSE(make("", 1, 0, 500, 1).logarithmic());
    EXPECT_FALSE(make("", 1, -1, 500, 1).logarithmic());
}

TEST(ValueSlider, ValueTextAndFitting) {
    EXPECT_EQ(make("Variant Amount", 0.35f, 0, 1, 0.01f, "%", 0).value_text(), "Variant Amount: 35%");
    EXPECT_EQ(make("Particle Size", 2.5f, 1, 20, 0.1f, "px", 1).value_text(), "Particle Size: 2.5 px");
    EXPECT_EQ(make("Size", 12.5f, 1, 500, 0.1f, "", 1).value_text(), "Size: 12.5");
    EXPECT_EQ(make("Cyclic Speed", 1.25f, 0.01f, 5, 0.01f, "x", 2).value_text(), "Cyclic Speed: 1.25 x");
    EXPECT_EQ(make("", 0.35f, 0, 1, 0.01f, "", 2).value_text(), "0.35");  // no label, no separator
    EXPECT_EQ(make("R", 128, 0, 255, 1, "", 0).value_text(), "R: 128");

    struct Fit {
        std::string text;
        float max_width;
        std::string shown;
        float size;
    };
    const Fit fits[] = {
        // Fits at 13: 10 chars x 13 x 0.56 = 72.8.
        {"Size: 12.5", 80, "Size: 12.5", 13},
        // 10 x 12.5 x 0.56 = 70 fits 70.
        {"Size: 12.5", 70, "Size: 12.5", 12.5f},
        // At 12 a 23-char text needs 154.56; the tail ": 12.5 px" (9 chars,
        // 60.48) leaves 39.52: four characters and the ellipsis take 33.6, five 40.32.
        {"Particle Sizing: 12.5 px", 100, "Part\u2026: 12.5 px", 12},
        // Where "…: 12.5" (7 x 12 x 0.56 = 47.04) would overflow, the value
        // shows alone (26.88).
        {"Size: 12.5", 40, "12.5", 12},
        // Without a label nothing is cut, even when it overflows.
        {": 12.5 px", 10, ": 12.5 px", 12},
        // Without ": " the text just overflows.
        {"Overflowing", 10, "Overflowing", 12},
        // Counts characters, not bytes: 6 umlauts fit where 12 bytes would not.
        {"\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4", 44, "\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4", 13},
    };
    for (const auto& f : fits) {
        auto [shown, size] = ValueSlider::fit_label_size(f.text, f.max_width, 13, 12);
        EXPECT_EQ(shown, f.shown) << f.text;
        EXPECT_FLOAT_EQ(size, f.size) << f.text;
    }
    // A NaN minimum means the size itself is the floor.
    EXPECT_FLOAT_EQ(ValueSlider::fit_label_size("Size: 12.5", 10, 13, std::nanf("")).second, 13);
}

// The slider at (0, 0), 225 wide: track 0..200, stepper 200..225, height 25.
struct Fixture {
    Harness h{{225, 100}};
    void show(ValueSlider s) { h.build(container(Element(std::move(s))).width(Length::fixed(225))); }
    std::vector<float> values() {
        std::vector<float> out;
        for (auto& m : h.take<Changed>()) out.push_back(m.v);
        return out;
    }
    const ValueSliderState& state() { return h.ui.tree().children[0].state_as<ValueSliderState>(); }
};

// The value text is fitted by its measured width, not by an estimate, and
// the layout audit sees it as a run in the track: it never reaches the
// stepper, and a value that cannot fit is reported.
TEST(ValueSlider, TheFittedTextKeepsToTheTrackAndTheAuditSeesIt) {
    struct Case {
        std::string label;
        float width;
        bool fits;
    };
    // Wide glyphs that the estimate of 0.56 x size per character takes for
    // narrower than they are.
    const Case cases[] = {{"Zoom", 225, true}, {"WWWWWWWW", 225, true}, {"WWWWWWWWWWWWWW", 120, true},
                          {"Zoom", 40, false}};
    for (const Case& c : cases) {
        Harness h({c.width, 40});
        h.build(container(Element(make(c.label, 64, 0.01f, 64, 0.01f, "\u00d7", 2))).width(Length::fixed(c.width)));
        const Node& slider = h.ui.layout().children[0];
        ASSERT_EQ(slider.children.size(), 1u) << c.label;
        const Node& run = slider.children[0];
        ASSERT_TRUE(run.flags & TextRun) << c.label;
        const float ink_right = slider.position.x + run.position.x + run.ink.right();
        const auto faults = audit_layout(h.ui.layout(), Rect::from({}, {c.width, 40}));
        if (c.fits) {
            EXPECT_LE(ink_right, c.width - 25 - 4 + 0.5f) << c.label;
            EXPECT_TRUE(faults.empty()) << c.label << ":\n" << describe(faults);
            EXPECT_NE(run.label, nullptr);
            EXPECT_TRUE(run.label->ends_with(": 64.00 \u00d7")) << *run.label;
        } else {
            ASSERT_EQ(faults.size(), 1u) << c.label;
            EXPECT_EQ(faults[0].kind, LayoutFault::Kind::TextCut);
        }
    }
}

TEST(ValueSlider, StepperAndTrackDrag) {
    Fixture f;
    f.show(make("Angle", 90, 0, 360, 1));
    f.h.click(210, 5);   // upper half
    f.h.click(210, 20);  // lower half
    EXPECT_EQ(f.values(), (std::vector<float>{91, 89}));
    f.show(make("Angle", 360, 0, 360, 1));
    f.h.click(212, 3);  // at max the same value is sent again
    EXPECT_EQ(f.values(), (std::vector<float>{360}));

    f.show(make("Soften", 3, 0, 16, 1));
    f.h.move(100, 10);
    EXPECT_EQ(f.h.press(), Status::Captured);
    f.h.move(50, 80);   // the drag follows the pointer outside
    f.h.move(900, 10);  // past the right end
    f.h.move(-40, 10);  // past the left end
    EXPECT_EQ(f.values(), (std::vector<float>{8, 4, 16, 0}));
    EXPECT_EQ(f.h.release(), Status::Captured);  // released outside: the drag ends
    EXPECT_EQ(f.h.move(100, 10), Status::Ignored);
    EXPECT_TRUE(f.values().empty());
    // Other buttons and a release without a drag are not used.
    EXPECT_EQ(f.h.press(MouseButton::Middle), Status::Ignored);
    EXPECT_EQ(f.h.release(), Status::Ignored);
}

// The end of each change is published once: a drag when it is let go, a
// stepper click and a typed entry at once; the moves of a drag never.
TEST(ValueSlider, TheEndOfEachChangeIsPublishedOnce) {
    struct Released {};
    Fixture f;
    std::size_t changes = 0;
    const auto released = [&] {
        std::size_t n = 0;
        for (auto& m : f.h.messages) {
            n += m.as<Released>() != nullptr;
            changes += m.as<Changed>() != nullptr;
        }
        f.h.messages.clear();
        return n;
    };
    f.show(make("Opacity", 50, 0, 100, 1).on_release(Released{}));
    f.h.move(100, 10);
    f.h.press();
    f.h.move(120, 10);
    f.h.move(140, 10);
    EXPECT_EQ(released(), 0u) << "during the drag";
    f.h.release();
    EXPECT_EQ(released(), 1u) << "the drag let go";
    f.h.release();
    EXPECT_EQ(released(), 0u) << "a release without a drag";
    f.h.click(210, 5);
    EXPECT_EQ(released(), 1u) << "a stepper click";
    f.h.move(100, 10);
    f.h.type("30");
    EXPECT_EQ(released(), 0u) << "while typing";
    f.h.key(NamedKey::Enter);
    EXPECT_EQ(released(), 1u) << "a typed value";
    EXPECT_EQ(changes, 5u);
}

// A disabled bar takes no drag, stepper click or typed value, and shows no
// pointer hand; a drag under way when the bar becomes disabled sends no more.
TEST(ValueSlider, ADisabledBarSendsNothing) {
    struct Released {};
    Fixture f;
    f.show(make("Wetness", 50, 0, 100, 1).on_release(Released{}).disabled());
    f.h.move(100, 10);
    EXPECT_EQ(f.h.press(), Status::Ignored);
    f.h.move(140, 10);
    EXPECT_EQ(f.h.release(), Status::Ignored);
    f.h.click(210, 5);
    f.h.move(100, 10);
    f.h.type("30");
    f.h.key(NamedKey::Enter);
    EXPECT_TRUE(f.h.messages.empty());
    EXPECT_FALSE(f.state().editing);

    f.show(make("Wetness", 50, 0, 100, 1));
    f.h.move(100, 10);
    f.h.press();
    ASSERT_TRUE(f.state().dragging);
    f.h.messages.clear();
    f.show(make("Wetness", 50, 0, 100, 1).disabled());
    f.h.move(140, 10);
    f.h.release();
    EXPECT_TRUE(f.h.messages.empty());
    EXPECT_FALSE(f.state().dragging);
}

TEST(ValueSlider, TypedEntry) {
    Fixture f;
    f.show(make("Variant Amount", 0.35f, 0, 1, 0.01f, "%", 0));
    f.h.move(300, 50);  // not hovered: typing does nothing
    f.h.type("5");
    EXPECT_FALSE(f.state().editing);
    f.h.move(100, 10);
    EXPECT_EQ(f.h.send(keyboard::KeyPressed{Key::from_character("a"), {}, "a", false}), Status::Ignored);
    f.h.type("12,5");
    EXPECT_TRUE(f.state().editing);
    EXPECT_EQ(f.state().text, "12,5");
    // The entry survives a rebuild with new values and a stepper press.
    f.show(make("Variant Amount", 0.4f, 0, 1, 0.01f, "%", 0));
    f.h.click(210, 5);
    EXPECT_EQ(f.state().text, "12,5");
    f.values();
    EXPECT_EQ(f.h.key(NamedKey::Enter), Status::Captured);
    auto v = f.values();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_NEAR(v[0], 0.13f, 1e-6f);
    EXPECT_FALSE(f.state().editing);

    // Backspace to empty keeps the entry open; Enter then sends nothing.
    f.h.type("7");
    EXPECT_EQ(f.h.key(NamedKey::Backspace), Status::Captured);
    EXPECT_TRUE(f.state().editing);
    EXPECT_EQ(f.state().text, "");
    f.h.key(NamedKey::Enter);
    EXPECT_FALSE(f.state().editing);
    EXPECT_TRUE(f.values().empty());

    // Escape cancels; typing continues after the pointer leaves.
    f.h.type("3");
    f.h.move(300, 50);
    f.h.type("4");
    EXPECT_EQ(f.state().text, "34");
    EXPECT_EQ(f.h.key(NamedKey::Escape), Status::Captured);
    EXPECT_FALSE(f.state().editing);
    EXPECT_TRUE(f.values().empty());

    // A right press anywhere closes the entry and is captured; without an
    // entry it is not used.
    f.h.move(100, 10);
    f.h.type("9");
    f.h.move(300, 80);
    EXPECT_EQ(f.h.press(MouseButton::Right), Status::Captured);
    EXPECT_FALSE(f.state().editing);
    EXPECT_EQ(f.h.press(MouseButton::Right), Status::Ignored);

    // A left press outside closes it without being captured; one on the track
    // closes it and starts a drag.
    f.h.move(100, 10);
    f.h.type("9");
    f.h.move(300, 80);
    EXPECT_EQ(f.h.press(), Status::Ignored);
    EXPECT_FALSE(f.state().editing);
    f.h.move(100, 10);
    f.h.type("9");
    f.h.press();
    EXPECT_FALSE(f.state().editing);
    EXPECT_TRUE(f.state().dragging);
    EXPECT_EQ(f.values().size(), 1u);
}

TEST(ValueSlider, FingersAndCursor) {
    Fixture f;
    f.show(make("Soften", 3, 0, 16, 1));
    auto send = [&](touch::Event e) { return f.h.send(e); };
    EXPECT_EQ(send(touch::FingerPressed{7, {100, 10}}), Status::Captured);
    EXPECT_EQ(send(touch::FingerPressed{8, {150, 10}}), Status::Ignored);  // a second finger
    EXPECT_EQ(send(touch::FingerMoved{8, {25, 10}}), Status::Ignored);
    EXPECT_EQ(send(touch::FingerMoved{7, {400, 10}}), Status::Captured);
    EXPECT_EQ(send(touch::FingerLifted{8, {25, 10}}), Status::Ignored);
    EXPECT_EQ(send(touch::FingerLifted{7, {400, 10}}), Status::Captured);
    EXPECT_EQ(f.values(), (std::vector<float>{8, 16}));
    EXPECT_FALSE(f.state().finger.has_value());
    // A stepper tap also tracks its finger until it is lost.
    send(touch::FingerPressed{9, {210, 20}});
    EXPECT_EQ(send(touch::FingerPressed{10, {100, 10}}), Status::Ignored);
    EXPECT_EQ(send(touch::FingerLost{9, {210, 20}}), Status::Captured);
    EXPECT_EQ(f.values(), (std::vector<float>{2}));
    EXPECT_EQ(send(touch::FingerPressed{11, {300, 10}}), Status::Ignored);  // outside

    // The pointing hand over the whole bar, stepper included.
    f.h.move(220, 24);
    EXPECT_EQ(f.h.ui.mouse_interaction(*f.h.renderer, f.h.cursor), Interaction::Pointer);
    f.h.move(220, 25);
    EXPECT_EQ(f.h.ui.mouse_interaction(*f.h.renderer, f.h.cursor), Interaction::None);
}

TEST(ValueSlider, DrawsHaloTintAndBorder) {
    ValueSliderStyle style;
    style.accent = Color::rgb(1, 0, 0);
    style.background = Color::rgb(0.5f, 0.5f, 0.5f);
    style.border = Color::rgb(0, 0, 1);
    style.separator = Color::rgb(0, 1, 0);
    style.text = Color::White;
    style.arrows = Color::White;
    auto slider = [&] {
        return container(Element(ValueSlider("", 4, {0, 16}, 1, "", 0, style, [](float v) { return Changed{v}; })))
            .padding(10)
            .width(Length::fixed(245));
    };
    UserInterface ui({245, 45});
    auto renderer = make_measuring_renderer();
    ui.rebuild(slider(), *renderer);
    auto idle = render_to_image(ui, 1, Cursor::unavailable(), Color::Black);
    // Background darkened by 0.28 (dark theme): 0.5 x 0.72 = 0.36 -> 92.
    auto bg = idle.at(10 + 150, 10 + 12);
    EXPECT_NEAR(bg[0], 92, 2);
    EXPECT_NEAR(bg[2], 92, 2);
    // The value part (a quarter of the 200 px track) is tinted red.
    auto tinted = idle.at(10 + 20, 10 + 3);
    EXPECT_GT(tinted[0], bg[0] + 20);
    // Border in the idle colour; no halo outside.
    EXPECT_GT(idle.at(10 + 100, 10)[2], 150);
    EXPECT_EQ(idle.at(10 + 100, 8)[0], 0);

    auto hovered = render_to_image(ui, 1, Cursor::at({100, 20}), Color::Black);
    EXPECT_GT(hovered.at(10 + 100, 10)[0], 150);  // accent border
    EXPECT_GT(hovered.at(10 + 100, 8)[0], 5);     // halo
}

}  // namespace
