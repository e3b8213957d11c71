#include "curves_graph/curves_graph.hpp"

#include "../dialogs/dialog_picture.hpp"

#include <mesk/ui/canvas.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace mesk::ordra_gui {
namespace {

struct Moved {
    std::size_t index;
    float y;
};
struct Added {
    float x, y;
};
struct Finished {};

using Points = std::vector<std::pair<float, float>>;

const Points kDiagonal{{0, 0}, {64, 64}, {128, 128}, {192, 192}, {255, 255}};

// The Curves dialog's graph (488 x 360), placed away from the window origin
// so that window and graph coordinates differ.
const ui::Rect kBounds{100, 50, 488, 360};

CurvesGraph graph(Points points) {
    return make_curves_graph(
        std::move(points), ThemePalette::for_preset(std::uint8_t{0}),
        [](std::size_t i, float y) { return Moved{i, y}; }, [](float x, float y) { return Added{x, y}; },
        [] { return Finished{}; });
}

// Drives one graph with events at graph-relative positions.
struct Driver {
    CurvesGraph g;
    CurvesGraphState state;
    ui::Point pointer{0, 0};

    ui::Point window(float x, float y) const { return {kBounds.x + x, kBounds.y + y}; }
    std::pair<ui::Status, std::optional<ui::Msg>> send(const ui::Event& e) {
        return g.update(state, e, kBounds, ui::Cursor::at(pointer));
    }
    std::pair<ui::Status, std::optional<ui::Msg>> press(float x, float y) {
        pointer = window(x, y);
        return send(ui::mouse::Event{ui::mouse::ButtonPressed{ui::MouseButton::Left}});
    }
    std::pair<ui::Status, std::optional<ui::Msg>> move(float x, float y) {
        pointer = window(x, y);
        return send(ui::mouse::Event{ui::mouse::CursorMoved{pointer}});
    }
    std::pair<ui::Status, std::optional<ui::Msg>> release() {
        return send(ui::mouse::Event{ui::mouse::ButtonReleased{ui::MouseButton::Left}});
    }
};

TEST(CurvesGraph, PlotGeometryAndCurveDomain) {
    // The dialog's graph: plot from (38, 14) to (474, 330).
    EXPECT_FLOAT_EQ(curves_graph::plot(488, 360).right, 474);
    EXPECT_FLOAT_EQ(curves_graph::plot(488, 360).bottom, 330);
    const auto [x, y] = curves_graph::to_curve_domain(488, 360, 256, 172);
    EXPECT_FLOAT_EQ(x, 127.5f);
    EXPECT_FLOAT_EQ(y, 127.5f);
    // Outside the plot clamps to the range.
    EXPECT_EQ(curves_graph::to_curve_domain(488, 360, 0, 0), (std::pair{0.0f, 255.0f}));
    EXPECT_EQ(curves_graph::to_curve_domain(488, 360, 487, 359), (std::pair{255.0f, 0.0f}));
    // A tiny graph keeps a plot of one pixel: R = 39, B = 15.
    EXPECT_FLOAT_EQ(curves_graph::plot(40, 40).right, 39);
    EXPECT_FLOAT_EQ(curves_graph::plot(40, 40).bottom, 15);
    EXPECT_EQ(curves_graph::to_screen(40, 40, 255, 255), (ui::Point{39, 14}));
    EXPECT_EQ(curves_graph::to_screen(488, 360, 300, -5), (ui::Point{474, 330}));
}

TEST(CurvesGraph, PressAwayFromPointsAddsOneAtTheCurveDomain) {
    Driver d{graph({})};
    auto [status, msg] = d.press(256, 172);
    EXPECT_EQ(status, ui::Status::Captured);
    ASSERT_TRUE(msg && msg->as<Added>());
    EXPECT_FLOAT_EQ(msg->as<Added>()->x, 127.5f);
    EXPECT_FLOAT_EQ(msg->as<Added>()->y, 127.5f);
    EXPECT_FALSE(d.state.dragging);
    EXPECT_TRUE(d.state.pressed);
}

TEST(CurvesGraph, GrabRadiusIsTwelvePixelsInclusive) {
    // The point (128, 128) is drawn at (38 + 128/255*436, 330 - 128/255*316).
    const ui::Point s = curves_graph::to_screen(488, 360, 128, 128);
    struct Case {
        float dx;
        bool grabs;
    };
    for (const Case c : {Case{12.0f, true}, Case{12.01f, false}, Case{-11.5f, true}}) {
        SCOPED_TRACE(c.dx);
        Driver d{graph({{128, 128}})};
        auto [status, msg] = d.press(s.x + c.dx, s.y);
        EXPECT_EQ(status, ui::Status::Captured);
        EXPECT_EQ(d.state.dragging, c.grabs);
        EXPECT_EQ(msg.has_value(), !c.grabs);
        if (msg) EXPECT_TRUE(msg->as<Added>());
    }
}

TEST(CurvesGraph, NearestPointWinsAndTiesGoToTheEarlierOne) {
    const ui::Point a = curves_graph::to_screen(488, 360, 100, 100);
    const ui::Point b = curves_graph::to_screen(488, 360, 110, 100);
    {
        // Two points at one place are equally near: the first in the list.
        Driver d{graph({{0, 0}, {100, 100}, {100, 100}})};
        d.press(a.x + 3, a.y - 4);
        EXPECT_TRUE(d.state.dragging);
        EXPECT_EQ(d.state.index, 1u);
    }
    {
        // Nearer to the second one.
        Driver d{graph({{100, 100}, {110, 100}})};
        d.press(b.x - 1, b.y);
        EXPECT_EQ(d.state.index, 1u);
    }
}

TEST(CurvesGraph, DragMovesOnlyVerticallyClampsAndStopsOutside) {
    Driver d{graph(kDiagonal)};
    const ui::Point s = curves_graph::to_screen(488, 360, 128, 128);
    ASSERT_FALSE(d.press(s.x, s.y).second);
    ASSERT_EQ(d.state.index, 2u);

    // A move sideways and up: only y counts (plot row 172 is 127.5).
    auto [status, msg] = d.move(s.x + 80, 172);
    EXPECT_EQ(status, ui::Status::Captured);
    ASSERT_TRUE(msg && msg->as<Moved>());
    EXPECT_EQ(msg->as<Moved>()->index, 2u);
    EXPECT_FLOAT_EQ(msg->as<Moved>()->y, 127.5f);

    // Above the plot but inside the graph: clamped to 255.
    msg = d.move(s.x, 3).second;
    ASSERT_TRUE(msg && msg->as<Moved>());
    EXPECT_FLOAT_EQ(msg->as<Moved>()->y, 255.0f);

    // Outside the graph: captured, nothing sent.
    for (auto [x, y] : {std::pair{s.x, -1.0f}, std::pair{488.0f, 100.0f}, std::pair{-0.5f, 100.0f}}) {
        auto [st, m] = d.move(x, y);
        EXPECT_EQ(st, ui::Status::Captured);
        EXPECT_FALSE(m);
    }
}

TEST(CurvesGraph, ReleaseAnywhereFinishesAPressThatStartedInside) {
    Driver d{graph(kDiagonal)};
    const ui::Point s = curves_graph::to_screen(488, 360, 64, 64);
    d.press(s.x, s.y);
    d.pointer = {5000, 5000};  // released far outside the graph
    auto [status, msg] = d.release();
    EXPECT_EQ(status, ui::Status::Captured);
    EXPECT_TRUE(msg && msg->as<Finished>());
    EXPECT_FALSE(d.state.dragging);
    EXPECT_FALSE(d.state.pressed);
    // A second release with no press is not this graph's.
    auto [again, nothing] = d.release();
    EXPECT_EQ(again, ui::Status::Ignored);
    EXPECT_FALSE(nothing);
    // Moves after the release send nothing and are not captured.
    EXPECT_EQ(d.move(100, 100).first, ui::Status::Ignored);
}

TEST(CurvesGraph, PressesOutsideOrWithOtherButtonsAreIgnored) {
    Driver d{graph(kDiagonal)};
    EXPECT_EQ(d.press(488, 100).first, ui::Status::Ignored);  // right edge excluded
    EXPECT_EQ(d.press(100, -1).first, ui::Status::Ignored);
    d.pointer = d.window(100, 100);
    EXPECT_EQ(d.send(ui::mouse::Event{ui::mouse::ButtonPressed{ui::MouseButton::Right}}).first, ui::Status::Ignored);
    EXPECT_FALSE(d.state.pressed);
    // The left and top edges count as inside.
    EXPECT_EQ(d.press(0, 0).first, ui::Status::Captured);
}

TEST(CurvesGraph, CursorIsAHandOverTheGraphOrWhileDragging) {
    CurvesGraphState st;
    EXPECT_EQ(curves_graph::mouse_interaction(st, kBounds, ui::Cursor::at({150, 100})), ui::Interaction::Pointer);
    EXPECT_EQ(curves_graph::mouse_interaction(st, kBounds, ui::Cursor::at({5, 5})), ui::Interaction::None);
    st.dragging = true;
    EXPECT_EQ(curves_graph::mouse_interaction(st, kBounds, ui::Cursor::at({5, 5})), ui::Interaction::Pointer);
}

TEST(CurvesGraph, ToneHistogramCountsVisiblePixelsByLuminance) {
    using curves_graph::tone_histogram;
    EXPECT_FALSE(tone_histogram({}));
    const std::vector<std::uint8_t> clear{255, 255, 255, 0, 9, 9, 9, 0};
    EXPECT_FALSE(tone_histogram(clear));  // nothing visible
    // Two white pixels, one pure green (luminance 182), one half-transparent black,
    // one fully transparent red that does not count.
    const std::vector<std::uint8_t> px{255, 255, 255, 255, 255, 255, 255, 9, 0, 255, 0, 255,
                                       0,   0,   0,   128, 255, 0,   0,   0};
    const auto h = tone_histogram(px);
    ASSERT_TRUE(h);
    EXPECT_EQ((*h)[255], 1.0f);
    EXPECT_EQ((*h)[182], 0.5f);
    EXPECT_EQ((*h)[0], 0.5f);
    EXPECT_EQ((*h)[54], 0.0f);
}

TEST(CurvesGraph, TheHistogramIsDrawnWhereItsTonesAre) {
    // All the picture at input 240: the shape rises there and nowhere else.
    auto bright = std::make_shared<curves_graph::Histogram>();
    (*bright)[240] = 1.0f;
    CurvesGraph g = graph({});
    g.histogram = bright;
    ui::Element e = ui::canvas(g).width(ui::Length::fixed(488)).height(ui::Length::fixed(360));
    const ui::RgbaImage img = test::write_dialog_picture(e, {488, 360}, "curves-graph-histogram");
    const auto column = [](float level) { return static_cast<std::uint32_t>(curves_graph::to_screen(488, 360, level, 0).x); };
    const std::uint32_t row = 200;  // well inside the plot, below the peak's top
    EXPECT_NE(img.at(column(240), row), img.at(column(70), row));
    EXPECT_EQ(img.at(column(70), row), img.at(column(120), row));
}

TEST(CurvesGraph, DrawsNothingWhenEmptyAndThePlotOtherwise) {
    EXPECT_TRUE(curves_graph::draw(graph(kDiagonal), {0, 0}).commands.empty());
    EXPECT_TRUE(curves_graph::draw(graph(kDiagonal), {0.5f, 200}).commands.empty());

    // The dialog's graph with a lifted midpoint, drawn for a person to look at.
    Points lifted = kDiagonal;
    lifted[2].second = 190;
    const CurvesGraph g = graph(lifted);
    ui::Element e = ui::canvas(g).width(ui::Length::fixed(488)).height(ui::Length::fixed(360));
    const ui::RgbaImage img = test::write_dialog_picture(e, {488, 360}, "curves-graph");
    const ThemePalette& p = g.palette;
    // A point's centre is the accent colour; the plot background is darker than the panel.
    const ui::Point mid = curves_graph::to_screen(488, 360, 128, 190);
    const auto px = img.at(static_cast<std::uint32_t>(mid.x), static_cast<std::uint32_t>(mid.y));
    EXPECT_NEAR(px[0], std::lround(p.accent.r * 255), 2);
    EXPECT_NEAR(px[1], std::lround(p.accent.g * 255), 2);
    EXPECT_NEAR(px[2], std::lround(p.accent.b * 255), 2);
    const auto corner = img.at(40, 16);
    EXPECT_NEAR(corner[0], std::lround(p.panel_bg.r * 0.72f * 255), 2);
    // Outside the plot the background shows.
    EXPECT_EQ(img.at(20, 340), (std::array<std::uint8_t, 4>{28, 28, 28, 255}));
}

}  // namespace
}  // namespace mesk::ordra_gui
