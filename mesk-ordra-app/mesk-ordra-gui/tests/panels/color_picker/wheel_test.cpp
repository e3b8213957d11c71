// The colour wheel: its geometry, what a point picks, and its press, drag and
// release table driven through the toolkit.
#include "panels/color_picker/hsl.hpp"
#include "panels/color_picker/wheel.hpp"
#include "messages/colour_picker.hpp"
#include "messages/colours.hpp"

#include "ui_driver.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::color_picker;
namespace ui = mesk::ui;
using mesk::ordra_gui::test::UiDriver;

namespace {

constexpr float kSide = 220;
constexpr float kC = 110;

ColorWheelCanvas wheel_of(Rgba8 color, bool in_selector = false) {
    ColorWheelCanvas w;
    w.color = color;
    w.in_selector = in_selector;
    return w;
}

std::optional<Rgba8> pick(const ColorWheelCanvas& w, float x, float y) { return wheel_color_at(w, kSide, kSide, x, y); }

float hue_of(Rgba8 c) { return rgb_to_hsl(c[0], c[1], c[2]).hue; }

TEST(ColourWheel, GeometryOfA220Canvas) {
    const WheelGeometry g = WheelGeometry::of(kSide, kSide);
    EXPECT_FLOAT_EQ(g.outer, 88.0f);
    EXPECT_FLOAT_EQ(g.inner, 52.8f);
    EXPECT_NEAR(g.square, 89.76f, 1e-4);
    EXPECT_NEAR(g.left, 65.12f, 1e-4);
    EXPECT_NEAR(g.top, 65.12f, 1e-4);
    EXPECT_NEAR(g.square / 20, 4.488f, 1e-5);
    // The smaller side decides: a wide canvas centres the same wheel.
    const WheelGeometry wide = WheelGeometry::of(400, kSide);
    EXPECT_FLOAT_EQ(wide.outer, 88.0f);
    EXPECT_FLOAT_EQ(wide.cx, 200.0f);
}

TEST(ColourWheel, RingBandAndHueDirections) {
    const ColorWheelCanvas w = wheel_of({200, 40, 40, 255});
    // Straight left of the centre, outside the square: the band is 47.8 to 96.
    for (const float d : {47.8f, 60.0f, 95.99f}) EXPECT_TRUE(pick(w, kC - d, kC)) << d;
    EXPECT_FALSE(pick(w, kC - 47.7f, kC)) << "left of the square, inside the band";
    EXPECT_FALSE(pick(w, kC - 97.0f, kC));
    EXPECT_FALSE(pick(w, kC, kC + 97.0f));
    struct Case {
        float x, y, hue;
    };
    for (const Case c : {Case{kC, kC - 70, 0}, {kC + 70, kC, 90}, {kC, kC + 70, 180}, {kC - 70, kC, 270}}) {
        const auto picked = pick(w, c.x, c.y);
        ASSERT_TRUE(picked);
        EXPECT_NEAR(hue_of(*picked), c.hue, 1.5f) << c.x << "," << c.y;
    }
    // A ring pick keeps the colour's saturation and lightness.
    const Hsl before = rgb_to_hsl(200, 40, 40);
    const auto right = pick(w, kC + 70, kC);
    const Hsl after = rgb_to_hsl((*right)[0], (*right)[1], (*right)[2]);
    EXPECT_NEAR(after.saturation, before.saturation, 0.01f);
    EXPECT_NEAR(after.lightness, before.lightness, 0.01f);
}

TEST(ColourWheel, SquareComesFirstAndKeepsAlpha) {
    const ColorWheelCanvas w = wheel_of({0, 0, 255, 40});  // hue 240, alpha 40
    // The exact centre: saturation and lightness 0.5 of the colour's hue.
    const auto centre = pick(w, kC, kC);
    ASSERT_TRUE(centre);
    const auto expected = hsl_to_rgb(240, 0.5f, 0.5f);
    EXPECT_EQ(*centre, (Rgba8{expected[0], expected[1], expected[2], 40}));
    // The square's top-left corner lies 63.5 px from the centre, in the ring
    // band, yet picks from the square: full lightness, no saturation.
    const WheelGeometry g = WheelGeometry::of(kSide, kSide);
    EXPECT_GT(std::hypot(g.left - kC, g.top - kC), g.inner - 5);
    EXPECT_EQ(pick(w, g.left, g.top), (Rgba8{255, 255, 255, 40}));
    // Every pick has the colour's alpha, ring picks included.
    EXPECT_EQ((*pick(w, kC, kC - 70))[3], 40);
}

TEST(ColourWheel, GreyShowsRedSquareAndRingPicksKeepTheGrey) {
    const ColorWheelCanvas w = wheel_of({100, 100, 100, 255});
    EXPECT_EQ(pick(w, kC + 70, kC), (Rgba8{100, 100, 100, 255}));
    const ui::Geometry picture = w.geometry({kSide, kSide});
    // 120 ring segments come first, then the square row by row; the last
    // cell of its middle row (row 9) is a saturated red.
    const auto& cell = std::get<ui::Geometry::Fill>(picture.commands.at(120 + 9 * 20 + 19));
    EXPECT_GT(cell.color.r, 0.9f);
    EXPECT_LT(cell.color.g, 0.1f);
    EXPECT_LT(cell.color.b, 0.1f);
    // 120 + 400 fills, then fill and stroke for each of the four markers.
    EXPECT_EQ(picture.commands.size(), 120u + 400u + 8u);
    EXPECT_TRUE(std::holds_alternative<ui::Geometry::StrokeCmd>(picture.commands.back()));
}

struct Driven {
    UiDriver driver;
    explicit Driven(ColorWheelCanvas w)
        : driver({400, 400}, color_wheel(w, ui::Length::fixed(kSide), ui::Length::fixed(kSide))) {}
    std::vector<ui::Msg> take() { return std::exchange(driver.messages, {}); }
};

TEST(ColourWheel, MouseDragWithTheFlagClear) {
    Driven d(wheel_of({255, 0, 0, 255}));
    d.driver.move(kC + 70, kC);
    EXPECT_TRUE(d.take().empty()) << "no drag yet";
    EXPECT_EQ(d.driver.press(), ui::Status::Captured);
    auto ms = d.take();
    ASSERT_EQ(ms.size(), 1u);
    ASSERT_NE(ms[0].as<msg::PreviewPrimaryColor>(), nullptr);
    d.driver.move(kC, kC + 70);
    ms = d.take();
    ASSERT_EQ(ms.size(), 1u);
    ASSERT_NE(ms[0].as<msg::SetPrimaryColor>(), nullptr);
    // Outside the canvas, and inside it but off the ring and square: nothing,
    // and the drag goes on.
    d.driver.move(300, 300);
    d.driver.move(kC + 105, kC);
    EXPECT_TRUE(d.take().empty());
    d.driver.move(kC - 70, kC);
    ASSERT_EQ(d.take().size(), 1u);
    // A release outside still ends the drag.
    d.driver.move(350, 50);
    EXPECT_EQ(d.driver.release(), ui::Status::Captured);
    ms = d.take();
    ASSERT_EQ(ms.size(), 1u);
    EXPECT_NE(ms[0].as<msg::CommitPrimaryColor>(), nullptr);
    d.driver.move(kC + 70, kC);
    EXPECT_TRUE(d.take().empty()) << "moves after the release pick nothing";
    // A right press picks the secondary colour and starts no drag.
    d.driver.press(ui::MouseButton::Right);
    ms = d.take();
    ASSERT_EQ(ms.size(), 1u);
    EXPECT_NE(ms[0].as<msg::SetSecondaryColor>(), nullptr);
    d.driver.move(kC, kC - 70);
    EXPECT_TRUE(d.take().empty());
    // A press that finds no colour is ignored and starts nothing.
    d.driver.move(kC + 105, kC + 105);
    EXPECT_EQ(d.driver.press(), ui::Status::Ignored);
    d.driver.move(kC + 70, kC);
    EXPECT_TRUE(d.take().empty());
}

TEST(ColourWheel, MouseDragWithTheFlagSet) {
    Driven d(wheel_of({255, 0, 0, 255}, true));
    d.driver.move(kC + 70, kC);
    d.driver.press();
    d.driver.move(kC, kC + 70);
    d.driver.release();
    d.driver.press(ui::MouseButton::Right);
    const auto ms = d.take();
    ASSERT_EQ(ms.size(), 3u);
    ASSERT_NE(ms[0].as<msg::ColorSelectorPick>(), nullptr);
    EXPECT_NEAR(hue_of(ms[0].as<msg::ColorSelectorPick>()->color), 90, 1.5f);
    ASSERT_NE(ms[1].as<msg::ColorSelectorPick>(), nullptr);
    EXPECT_NEAR(hue_of(ms[1].as<msg::ColorSelectorPick>()->color), 180, 1.5f);
    EXPECT_NE(ms[2].as<msg::ColorSelectorSetSecondary>(), nullptr) << "the release sent nothing";
}

TEST(ColourWheel, OnlyTheFingerThatStartedMovesOrEnds) {
    Driven d(wheel_of({255, 0, 0, 255}));
    d.driver.send(ui::touch::FingerPressed{1, {kC + 70, kC}});
    ASSERT_EQ(d.take().size(), 1u);
    d.driver.send(ui::touch::FingerMoved{2, {kC, kC + 70}});
    d.driver.send(ui::touch::FingerLifted{2, {kC, kC + 70}});
    EXPECT_TRUE(d.take().empty());
    d.driver.send(ui::touch::FingerMoved{1, {kC, kC + 70}});
    auto ms = d.take();
    ASSERT_EQ(ms.size(), 1u);
    EXPECT_NE(ms[0].as<msg::SetPrimaryColor>(), nullptr);
    d.driver.send(ui::touch::FingerLost{1, {0, 0}});
    ms = d.take();
    ASSERT_EQ(ms.size(), 1u);
    EXPECT_NE(ms[0].as<msg::CommitPrimaryColor>(), nullptr);
    d.driver.send(ui::touch::FingerMoved{1, {kC, kC + 70}});
    EXPECT_TRUE(d.take().empty());
}

TEST(ColourWheel, FingerPicksPastTheBoundsOfASmallCanvas) {
    // In a 60 px canvas the band reaches 32 px from the centre, past the edge.
    const ColorWheelCanvas w = wheel_of({255, 0, 0, 255});
    EXPECT_TRUE(wheel_color_at(w, 60, 60, 30 + 31.5f, 30));
    UiDriver driver({400, 400}, color_wheel(w, ui::Length::fixed(60), ui::Length::fixed(60)));
    driver.send(ui::touch::FingerPressed{7, {61.5f, 30}});
    EXPECT_EQ(driver.messages.size(), 1u);
}

}  // namespace
