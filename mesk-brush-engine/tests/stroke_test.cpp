/*
 * Runs strokes through render_stroke and checks where dabs land, how spacing is limited and which
 * painter a style reaches. The fixture swaps the airbrush and wet-paint entries of the shared
 * model table for recorders that note their arguments in file-level state and paint nothing.
 * Bristle and square strokes are judged by the pixels they leave. Setup clears the records, so a
 * test that checks records from several strokes must clear them itself in between.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "mesk/brush_engine/brush_style.hpp"
#include "mesk/brush_engine/stroke.hpp"

using namespace mesk::brush_engine;

namespace {
struct Hit {
    float x, y, pressure;
};
std::vector<Hit>& hits() {
    static std::vector<Hit> h;
    return h;
}
void record(const Canvas&, float x, float y, float, float p, std::uint32_t, float, float, bool) {
    hits().push_back({x, y, p});
}

struct WetCall {
    // -1 marks a value no step has set, so a recorded 0 can be told from a call that did not
    // happen.
    float deposit_rate = -1, smear = -1, deposit = -1;
    int steps = 0;
} wet;
WetBrushState wet_start(std::uint32_t, float rate, std::uint32_t) {
    wet.deposit_rate = rate;
    WetBrushState s;
    s.deposit_rate = rate;
    return s;
}
void wet_paint(const Canvas&, std::optional<Bytes>&, Bytes*, const WetPaintStep& step, WetBrushState&) {
    wet.smear = step.smear;
    wet.deposit = step.deposit;
    ++wet.steps;
}

struct Models : ::testing::Test {
    // Copied before SetUp replaces the entries, because members are initialised first. TearDown
    // puts the copy back, so the recorders do not leak into other tests in the same process.
    MediaModels saved = media_models();
    Bytes pixels = Bytes(64 * 64 * 4, 0);
    Canvas canvas{pixels, 64, 64, nullptr};
    void SetUp() override {
        media_models().airbrush = record;
        media_models().wet_start = wet_start;
        media_models().wet_paint = wet_paint;
        hits().clear();
        wet = {};
    }
    void TearDown() override { media_models() = saved; }
    StrokeRequest airbrush(float spacing = 0.25f) {
        StrokeRequest q;
        q.style = static_cast<std::uint32_t>(BrushStyle::Airbrush);
        q.size = 10;
        q.spacing = spacing;
        return q;
    }
};
}  // namespace

TEST_F(Models, SpacingJoinsSegmentsWithoutDoubleDabs) {
    const std::vector<PressurePoint> one{{5, 5, 1}};
    render_stroke(canvas, one, airbrush());
    EXPECT_EQ(hits().size(), 1u);

    hits().clear();
    const std::vector<PressurePoint> same{{5, 5, 1}, {5, 5, 1}};
    render_stroke(canvas, same, airbrush());
    EXPECT_EQ(hits().size(), 1u);

    hits().clear();
    const std::vector<PressurePoint> seg{{0, 0, 0.2f}, {10, 0, 1.0f}};
    render_stroke(canvas, seg, airbrush());
    // Steps of 10 x 0.25 = 2.5 px give dabs at 2.5, 5, 7.5 and 10. The start point is left out,
    // since a preceding segment would have ended on it. Pressure is interpolated: at x = 5 it is
    // 0.2 + 0.8 x 0.5 = 0.6.
    ASSERT_EQ(hits().size(), 4u);
    EXPECT_FLOAT_EQ(hits()[0].x, 2.5f);
    EXPECT_FLOAT_EQ(hits()[3].x, 10.0f);
    EXPECT_FLOAT_EQ(hits()[1].pressure, 0.6f);

    hits().clear();
    auto q = airbrush();
    // The first segment of a stroke has no predecessor, so it also paints its start point: 4 + 1
    // dabs.
    q.stroke_start = true;
    render_stroke(canvas, seg, q);
    ASSERT_EQ(hits().size(), 5u);
    EXPECT_FLOAT_EQ(hits()[0].x, 0.0f);
}

TEST_F(Models, SpacingIsClamped) {
    const std::vector<PressurePoint> seg{{0, 0, 1}, {100, 0, 1}};
    // Over 100 px, 1000 dabs mean a 0.1 px step and 2 dabs a 50 px step. So spacing 7 is held to 5
    // times the size, and 0.01 x 0.5 = 0.005 px is raised to 0.1 px.
    struct Case {
        float spacing, size;
        std::size_t dabs;
    };
    // A NaN spacing takes the usual quarter of the size: 2.5 px steps.
    for (const Case c : {Case{0.0f, 10, 1000}, Case{7.0f, 10, 2}, Case{0.01f, 0.5f, 1000},
                         Case{std::numeric_limits<float>::quiet_NaN(), 10, 40}}) {
        hits().clear();
        auto q = airbrush(c.spacing);
        q.size = c.size;
        render_stroke(canvas, seg, q);
        EXPECT_EQ(hits().size(), c.dabs) << c.spacing << " " << c.size;
    }
}

TEST_F(Models, JitterMovesDabsWithinItsReach) {
    auto q = airbrush();
    q.jitter_amount = 1.0f;
    const std::vector<PressurePoint> seg{{20, 20, 1}, {40, 20, 1}};
    render_stroke(canvas, seg, q);
    ASSERT_EQ(hits().size(), 8u);
    bool moved = false;
    for (std::size_t i = 0; i < hits().size(); ++i) {
        const float ex = 20.0f + 2.5f * static_cast<float>(i + 1);
        const float d = std::hypot(hits()[i].x - ex, hits()[i].y - 20.0f);
        EXPECT_NEAR(d, 5.0f, 1e-3f);  // a fixed distance of size x amount / 2
        moved |= hits()[i].y != 20.0f;
    }
    EXPECT_TRUE(moved);
}

TEST_F(Models, WetRouting) {
    const std::vector<PressurePoint> seg{{0, 0, 1}, {10, 0, 1}};
    std::optional<Bytes> wetness;
    std::optional<WetBrushState> state;
    auto q = airbrush();
    q.wetness_deposit = 0.5f;
    q.wetness_map = &wetness;
    q.wet_state = &state;
    render_stroke(canvas, seg, q);
    EXPECT_TRUE(hits().empty());
    EXPECT_FLOAT_EQ(wet.deposit_rate, 0.5f);
    ASSERT_TRUE(state.has_value());
    EXPECT_FLOAT_EQ(state->distance, 10.0f);
    // After 10 px of travel the load has fallen by 0.3 x 10 x 0.001 = 0.003, to 0.997.
    EXPECT_FLOAT_EQ(state->load, 1.0f - 0.3f * 10.0f * 0.001f);

    wet = {};
    state.reset();
    q.style = static_cast<std::uint32_t>(BrushStyle::Blender);
    q.wetness_deposit = 0;
    q.smudge_rate = 0.1f;
    render_stroke(canvas, seg, q);
    EXPECT_FLOAT_EQ(wet.deposit, 0.0f);
    // The step receives a smear of 0.5 for a requested 0.1, so this style does not pass the rate
    // on unchanged.
    EXPECT_FLOAT_EQ(wet.smear, 0.5f);
}

// A caller that keeps no wetness map or brush state for the stroke, as a
// layer mask keeps none, still has a wet style painted, with fresh ones.
TEST_F(Models, AWetStyleWithoutTheCallersBuffersStillPaints) {
    // Three points make two segments, and a wet style gets one step for each.
    const std::vector<PressurePoint> seg{{0, 0, 1}, {10, 0, 1}, {20, 0, 1}};
    for (const BrushStyle style : {BrushStyle::Oil, BrushStyle::WetPaint, BrushStyle::Mixer}) {
        wet = {};
        auto q = airbrush();
        q.style = static_cast<std::uint32_t>(style);
        render_stroke(canvas, seg, q);
        EXPECT_EQ(wet.steps, 2) << style_variant_name(style);
    }
}

TEST_F(Models, BristleWithPickupPaintsSpacedDabs) {
    StrokeRequest q;
    q.style = static_cast<std::uint32_t>(BrushStyle::Bristle);
    q.size = 20;
    q.color = 0xFF0000FFu;
    const std::vector<PressurePoint> seg{{10, 32, 1}, {50, 32, 1}};
    // The bristle fan draws lines across the whole segment; spaced bristle
    // dabs leave gaps between them with a wide spacing.
    Bytes fan = pixels;
    Canvas fan_canvas{fan, 64, 64, nullptr};
    render_stroke(fan_canvas, seg, q);
    q.pickup_rate = 0.2f;
    // A step of 2 x 20 = 40 px equals the segment length, so the lone dab falls at x = 50.
    q.spacing = 2.0f;
    render_stroke(canvas, seg, q);
    const auto column = [](const Bytes& b, int x) {
        int sum = 0;
        for (int y = 0; y < 64; ++y) sum += b[(y * 64 + x) * 4 + 3];
        return sum;
    };
    EXPECT_GT(column(fan, 40), 0);
    EXPECT_EQ(column(pixels, 40), 0);  // one spaced dab, at the end point
    EXPECT_GT(column(pixels, 50), 0);
}

TEST_F(Models, SquareStrokePaintsEveryDabWithPressure) {
    StrokeRequest q;
    q.style = static_cast<std::uint32_t>(BrushStyle::Square);
    q.size = 6;
    q.hardness = 1;
    q.color = 0xFFFF0000u;
    q.spacing = 5;  // one dab per 30 px
    const std::vector<PressurePoint> seg{{10, 10, 0.5f}, {40, 10, 0.5f}};
    render_stroke(canvas, seg, q);
    EXPECT_EQ(pixels[(10 * 64 + 40) * 4 + 3], 128);  // opacity x pressure
    EXPECT_EQ(pixels[(10 * 64 + 40) * 4 + 2], 255);
    EXPECT_EQ(pixels[(10 * 64 + 42) * 4 + 3], 0);    // half of 6 x 0.5 is 1.5
    // The step comes from the full size, 5 x 6 = 30 px. If pressure shrank it too, the step would
    // be 15 px and a dab would land here at x = 25.
    EXPECT_EQ(pixels[(10 * 64 + 25) * 4 + 3], 0);
}
