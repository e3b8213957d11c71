// The adjustment session's arithmetic: points and stops to and from tables.
#include "dialogs/adjustment_layer/session.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mesk::ordra_gui;
namespace pa = mesk::protocol::adjustment;
namespace as = adjustment_session;

namespace {

// An uneven table that few samples cannot reproduce, so a needless rebuild changes it. For
// example, entry 15 is 105 + 2 * 11 = 127, and entry 31 is 217 + 5 * 11 = 272, which wraps to 16.
Lut wavy_table() {
    Lut t(256);
    for (std::size_t i = 0; i < 256; ++i) t[i] = static_cast<std::uint8_t>((i * 7 + (i % 13) * 11) % 256);
    return t;
}

Lut identity() {
    Lut t(256);
    for (std::size_t i = 0; i < 256; ++i) t[i] = static_cast<std::uint8_t>(i);
    return t;
}

// Starts from the default gradient map and replaces only the stops. The tables stay at identity
// until a session method rebuilds them, which lets the tests tell a rebuild from none.
AdjustmentSession gradient_session(std::vector<GradientStop> stops, std::size_t selected) {
    AdjustmentSession s = AdjustmentSession::from_layer_adjustment(1, 2, std::nullopt, std::nullopt,
                                                                   as::default_adjustment(2), false);
    s.gradient_stops = std::move(stops);
    s.selected_stop = selected;
    return s;
}

// Returns a reference into the session, so it follows later rebuilds; copy it to keep an earlier
// state. std::get throws if the session holds another kind.
const Lut& red_of(const AdjustmentSession& s) { return std::get<pa::GradientMap>(s.working).lut_r; }

}  // namespace

TEST(AdjustmentSession, DefaultsOfEachKindAndTheirNames) {
    EXPECT_EQ(as::default_adjustment(0), mesk::protocol::Adjustment(pa::HueSaturation{0, 0, 0}));
    EXPECT_EQ(as::default_adjustment(1), mesk::protocol::Adjustment(pa::Curves{identity(), identity(), identity()}));
    EXPECT_EQ(as::default_adjustment(2),
              mesk::protocol::Adjustment(pa::GradientMap{identity(), identity(), identity()}));
    EXPECT_EQ(as::default_adjustment(3), mesk::protocol::Adjustment(pa::BrightnessContrast{0.0f, 0.0f}));
    // An unknown kind number falls back to kind 0.
    EXPECT_EQ(as::default_adjustment(9), as::default_adjustment(0));
    EXPECT_EQ(as::kind_name(0), "Hue / Saturation");
    EXPECT_EQ(as::kind_name(1), "Curves");
    EXPECT_EQ(as::kind_name(2), "Gradient Map");
    EXPECT_EQ(as::kind_name(3), "Brightness / Contrast");
}

TEST(AdjustmentSession, SeventeenSamplesGiveTheTableBackAtTheSamplesAndInterpolateBetween) {
    const Lut table = wavy_table();
    const auto points = as::curve_points_from_lut(table);
    ASSERT_EQ(points.size(), 17u);
    EXPECT_EQ(points[0], CurvePoint(0.0f, float(table[0])));
    // Sample i sits at i * 255 / 16 rounded down: 15.94 gives 15 for the first step, and 16 gives
    // exactly 255.
    EXPECT_EQ(points[1].first, 15.0f);
    EXPECT_EQ(points[16].first, 255.0f);
    const Lut rebuilt = as::lut_from_curve_points(points);
    for (const auto& [x, y] : points) EXPECT_EQ(rebuilt[std::size_t(x)], table[std::size_t(x)]) << x;
    // Halfway between x 15 and 31 (at 23) the output is the mean of the two samples.
    const float mid = (float(table[15]) + float(table[31])) / 2.0f;
    // With the wavy table this is (127 + 16) / 2 = 71.5, which rounds to 72.
    EXPECT_EQ(rebuilt[23], static_cast<std::uint8_t>(std::round(mid)));
}

TEST(AdjustmentSession, CurveTablesFromFewOrCoincidentPoints) {
    struct Case {
        const char* name;
        std::vector<CurvePoint> points;
        std::vector<std::pair<std::size_t, std::uint8_t>> expected;
    };
    // Each row lists points and the table entries to check. In the row with two ends, x 150 lies
    // halfway from 100 to 200, so the output is halfway from 10 to 20, which is 15.
    const std::vector<Case> cases = {
        {"no points: identity", {}, {{0, 0}, {100, 100}, {255, 255}}},
        {"one point: constant, rounded half away", {{40.0f, 99.5f}}, {{0, 100}, {40, 100}, {255, 100}}},
        {"unsorted points are sorted", {{255.0f, 0.0f}, {0.0f, 255.0f}}, {{0, 255}, {255, 0}, {128, 127}}},
        {"left and right of the points take their ends", {{100.0f, 10.0f}, {200.0f, 20.0f}},
         {{0, 10}, {99, 10}, {150, 15}, {201, 20}, {255, 20}}},
        // Equal x: up to 100 the curve runs toward the first; just above it starts from the second.
        {"equal x make a step", {{0.0f, 0.0f}, {100.0f, 50.0f}, {100.0f, 200.0f}, {255.0f, 200.0f}},
         {{50, 25}, {100, 50}, {101, 200}, {255, 200}}},
        {"outputs are clamped", {{0.0f, -40.0f}, {255.0f, 400.0f}}, {{0, 0}, {255, 255}}},
    };
    for (const Case& c : cases) {
        const Lut t = as::lut_from_curve_points(c.points);
        ASSERT_EQ(t.size(), 256u) << c.name;
        for (const auto& [x, y] : c.expected) EXPECT_EQ(t[x], y) << c.name << " at " << x;
    }
}

TEST(AdjustmentSession, TablesOfAnotherLengthOpenAsTheDefaultPoints) {
    const std::vector<CurvePoint> ends{{0.0f, 0.0f}, {255.0f, 255.0f}};
    // One entry short of 256 is enough for the table to be refused and the straight diagonal used
    // instead.
    EXPECT_EQ(as::curve_points_from_lut(Lut(255, 7)), ends);
    EXPECT_EQ(as::curve_points_from_lut(Lut{}), ends);
    // Only the red table is short. Red is the channel loaded on opening, so its length decides the
    // points.
    const auto s = AdjustmentSession::from_layer_adjustment(
        1, 2, std::nullopt, std::nullopt, pa::Curves{Lut(10, 3), identity(), identity()}, false);
    EXPECT_EQ(s.curve_points, ends);
    EXPECT_TRUE(s.gradient_stops.empty());
}

TEST(AdjustmentSession, GradientMapsFromNoneOneAndTwoStops) {
    const auto none = as::gradient_map_luts({});
    EXPECT_EQ(none[0], identity());
    EXPECT_EQ(none[2], identity());

    // The position 0.3 has no effect: a lone stop fills all 256 entries with its colour.
    const std::vector<GradientStop> one{{0.3f, {10, 20, 30}}};
    const auto single = as::gradient_map_luts(one);
    EXPECT_EQ(single[0], Lut(256, 10));
    EXPECT_EQ(single[1], Lut(256, 20));
    EXPECT_EQ(single[2], Lut(256, 30));

    // Given out of order; left of the first stop its colour, right of the last the last's.
    const std::vector<GradientStop> two{{0.75f, {200, 0, 0}}, {0.25f, {0, 0, 100}}};
    const auto pair = as::gradient_map_luts(two);
    EXPECT_EQ(pair[0][0], 0);
    EXPECT_EQ(pair[2][0], 100);
    EXPECT_EQ(pair[0][255], 200);
    EXPECT_EQ(pair[2][255], 0);
    EXPECT_EQ(pair[0][128], 101);  // t = 0.50196 -> f = 0.50392, 200 * f = 100.78
    // Blue runs the other way: 100 * (1 - 0.50392) = 49.6, which rounds to 50.
    EXPECT_EQ(pair[2][128], 50);
}

TEST(AdjustmentSession, OpeningAGradientMapSamplesNineStopsOrFallsBackToThePair) {
    Lut r = wavy_table();
    const auto s = AdjustmentSession::from_layer_adjustment(7, 8, 3, std::nullopt,
                                                            pa::GradientMap{r, identity(), identity()}, true);
    ASSERT_EQ(s.gradient_stops.size(), 9u);
    // The position comes from the rounded-down table index, 255 / 8 = 31.875 to 31, and not from 1
    // / 8. The stop therefore sits exactly on the entry its colour was read from.
    EXPECT_EQ(s.gradient_stops[1].position, 31.0f / 255.0f);
    // The channels are sampled separately: red from the wavy table, where entry 31 is 16, and the
    // other two from identity.
    EXPECT_EQ(s.gradient_stops[1].color, (std::array<std::uint8_t, 3>{r[31], 31, 31}));
    EXPECT_EQ(s.gradient_stops[8].position, 1.0f);
    EXPECT_EQ(s.document_serial, 7u);
    EXPECT_EQ(s.layer_id, 8u);
    EXPECT_EQ(s.previous_active_layer, 3u);
    EXPECT_TRUE(s.was_unrecorded);
    // Opening alone leaves the stored tables as they were.
    EXPECT_EQ(red_of(s), r);

    // One table of the wrong length, here green, is enough to drop all sampling and use black to
    // white.
    const auto short_tables = AdjustmentSession::from_layer_adjustment(
        1, 2, std::nullopt, std::nullopt, pa::GradientMap{identity(), Lut(3), identity()}, false);
    const std::vector<GradientStop> pair{{0.0f, {0, 0, 0}}, {1.0f, {255, 255, 255}}};
    EXPECT_EQ(short_tables.gradient_stops, pair);
}

TEST(AdjustmentSession, ChannelSelectionLoadsThatTableAndRebuildWritesOnlyIt) {
    Lut g = wavy_table();
    auto s = AdjustmentSession::from_layer_adjustment(1, 2, std::nullopt, std::nullopt,
                                                      pa::Curves{identity(), g, identity()}, false);
    s.curve_points[3].second = 0.0f;  // an unapplied move on red, dropped by the switch
    // A channel past the last is clamped to 2, blue.
    s.select_curve_channel(7);
    EXPECT_EQ(s.curve_channel, 2u);
    s.select_curve_channel(1);
    // Point 2 is at x 31, since 2 * 255 / 16 = 31.875 is rounded down. Its y comes from the green
    // table, which shows the points were loaded afresh.
    EXPECT_EQ(s.curve_points[2], CurvePoint(31.0f, float(g[31])));
    s.curve_points = {{0.0f, 255.0f}, {255.0f, 0.0f}};
    // The rebuild writes to the table of the selected channel, so the red edit dropped above must
    // not turn up in lut_r.
    s.rebuild_curve_lut();
    const auto& c = std::get<pa::Curves>(s.working);
    EXPECT_EQ(c.lut_g[0], 255);
    EXPECT_EQ(c.lut_g[255], 0);
    EXPECT_EQ(c.lut_r, identity());
    EXPECT_EQ(c.lut_b, identity());

    // On another kind the points empty and nothing is rebuilt.
    auto hsl = AdjustmentSession::from_layer_adjustment(1, 2, std::nullopt, std::nullopt, as::default_adjustment(0),
                                                        false);
    hsl.select_curve_channel(0);
    EXPECT_TRUE(hsl.curve_points.empty());
    hsl.rebuild_curve_lut();
    EXPECT_EQ(hsl.working, as::default_adjustment(0));
}

TEST(AdjustmentSession, AddingStops) {
    // With one stop the default pair comes back and a grey goes between them, selected.
    auto s = gradient_session({{0.4f, {9, 9, 9}}}, 0);
    s.add_gradient_stop();
    ASSERT_EQ(s.gradient_stops.size(), 3u);
    // The midpoint of black and white is 127.5 per channel, cut to 127 and not rounded up.
    EXPECT_EQ(s.gradient_stops[1], (GradientStop{0.5f, {127, 127, 127}}));
    EXPECT_EQ(s.selected_stop, 1u);
    EXPECT_EQ(red_of(s)[255], 255);

    // With the last stop selected the new one goes between the last two.
    auto last = gradient_session({{0.0f, {0, 0, 0}}, {0.5f, {100, 0, 0}}, {1.0f, {201, 0, 0}}}, 2);
    last.add_gradient_stop();
    ASSERT_EQ(last.gradient_stops.size(), 4u);
    // Between the last two stops the position is (0.5 + 1.0) / 2 = 0.75 and red is (100 + 201) / 2
    // = 150.5, cut to 150.
    EXPECT_EQ(last.gradient_stops[2], (GradientStop{0.75f, {150, 0, 0}}));
    // The selection follows the new stop, which took index 2 and pushed the old last stop to 3.
    EXPECT_EQ(last.selected_stop, 2u);
}

TEST(AdjustmentSession, RemovingStops) {
    const std::vector<GradientStop> two{{0.0f, {1, 2, 3}}, {1.0f, {4, 5, 6}}};
    // Two stops are the fewest a gradient keeps, so the removal is refused.
    auto s = gradient_session(two, 1);
    // A copy, because a reference would change together with the session and the comparison below
    // would pass whatever happened.
    const Lut before = red_of(s);
    s.remove_gradient_stop();
    EXPECT_EQ(s.gradient_stops, two);
    EXPECT_EQ(red_of(s), before);  // not even rebuilt

    auto three = gradient_session({{0.0f, {0, 0, 0}}, {0.5f, {50, 0, 0}}, {1.0f, {90, 0, 0}}}, 2);
    three.remove_gradient_stop();
    ASSERT_EQ(three.gradient_stops.size(), 2u);
    EXPECT_EQ(three.selected_stop, 1u);  // the new last stop
    // The last stop is now the one at 0.5 with red 50, and its colour fills the table to the right
    // of it.
    EXPECT_EQ(red_of(three)[255], 50);
}

TEST(AdjustmentSession, MovingAStopPastItsNeighbourKeepsTheIndex) {
    auto s = gradient_session({{0.0f, {0, 0, 0}}, {0.4f, {10, 0, 0}}, {0.6f, {20, 0, 0}}, {1.0f, {30, 0, 0}}}, 1);
    // Moving 0.4 to 0.8 passes the stop at 0.6, so sorting gives 0.0, 0.6, 0.8, 1.0.
    s.gradient_stops[1].position = 0.8f;
    s.sort_gradient_stops();
    // The selection is an index and not a link to the stop, so after the sort it names a different
    // one.
    EXPECT_EQ(s.selected_stop, 1u);
    EXPECT_EQ(s.gradient_stops[1].color[0], 20);  // the neighbour now holds index 1
    EXPECT_EQ(s.gradient_stops[2].color[0], 10);

    // An empty list with a selection far out of range: the index must come down to 0 instead of
    // underflowing from size minus one.
    auto empty = gradient_session({}, 5);
    empty.sort_gradient_stops();
    EXPECT_EQ(empty.selected_stop, 0u);
    EXPECT_EQ(red_of(empty), identity());
}
