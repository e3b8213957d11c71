/*
 * Exercises the wet painter on a 64 x 64 layer and reads back alpha, colour, wetness and height. A
 * brush state made from a colour carries pigment slots, load and deposit rate from step to step,
 * while an empty wetness map is filled in once a step deposits wetness. Stationary dabs isolate
 * coverage from smearing; other tests set the start point apart to make the brush travel. The
 * selection test goes through render_stroke, which creates the state itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <span>
#include <vector>

#include "mesk/brush_engine/brush_style.hpp"
#include "mesk/brush_engine/stroke.hpp"
#include "mesk/brush_engine/wet_paint.hpp"

using namespace mesk::brush_engine;

namespace {

constexpr std::uint32_t kW = 64, kH = 64;

// Start and end coincide, so the brush does not travel; tests that need movement set x0
// afterwards. At pressure 1 the radius is half of size.
WetPaintStep at(float x, float y, float size) {
    WetPaintStep s;
    s.x1 = s.x0 = x;
    s.y1 = s.y0 = y;
    s.dab_size = size;
    s.pressure = 1.0f;
    s.hardness = 1.0f;
    s.deposit = 1.0f;
    return s;
}

int alpha_count(std::span<const std::uint8_t> px) {
    int n = 0;
    for (std::size_t i = 3; i < px.size(); i += 4) n += px[i] != 0;
    return n;
}

}  // namespace

TEST(WetBrushStateNew, SpreadsSlotsAroundTheColour) {
    const WetBrushState s = new_wet_brush_state(0xFF305080u, 0.4f, 8);
    ASSERT_EQ(s.pigments.size(), 8u);
    // Red moves by d, and green and blue by half of it the other way. Integer division truncates
    // toward zero, so d = -1 or 1 changes red alone, while d = -2 gives 0x7E, 0x51, 0x31.
    const int d[8] = {-2, -1, -1, 0, 0, 1, 1, 2};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(s.pigments[i].r, 0x80 + d[i]) << i;
        EXPECT_EQ(s.pigments[i].g, 0x50 - d[i] / 2) << i;
        EXPECT_EQ(s.pigments[i].b, 0x30 - d[i] / 2) << i;
        EXPECT_EQ(s.pigments[i].weight, 1.0f);
    }
    EXPECT_EQ(s.load, 1.0f);
    EXPECT_EQ(s.deposit_rate, 0.4f);
    EXPECT_EQ(s.distance, 0.0f);
    EXPECT_EQ(s.brush_rgb, (std::array<std::uint8_t, 3>{0x80, 0x50, 0x30}));
    EXPECT_EQ(new_wet_brush_state(0xFF000000u, 0, 0).pigments.size(), 1u);
    EXPECT_EQ(new_wet_brush_state(0xFF000000u, 0, 20).pigments.size(), 8u);
    // Channels clamp at the ends of the range.
    const WetBrushState edge = new_wet_brush_state(0xFF0000FFu, 0, 8);
    // Slot 7 asks for red 255 + 2 and green 0 - 1, both cut to the range; slot 0 has d = -2, so
    // its green rises to 1.
    EXPECT_EQ(edge.pigments[7].r, 255);
    EXPECT_EQ(edge.pigments[0].g, 1);
    EXPECT_EQ(edge.pigments[7].g, 0);
}

TEST(RenderWetPaint, TinyRadiusChangesNothing) {
    std::vector<std::uint8_t> px(kW * kH * 4, 0);
    std::optional<Bytes> wet;
    WetBrushState s = new_wet_brush_state(0xFF0000FFu, 1.0f, 4);
    WetPaintStep st = at(10, 10, 1.9f);
    st.pressure = 0.5f;  // radius 0.475
    render_wet_paint(Canvas{px, kW, kH, nullptr}, wet, nullptr, st, s);
    EXPECT_FALSE(wet.has_value());
    EXPECT_EQ(alpha_count(px), 0);
}

TEST(RenderWetPaint, DryLayerFullLoadPaintsAnOpaqueDisc) {
    std::vector<std::uint8_t> px(kW * kH * 4, 0);
    std::optional<Bytes> wet;
    Bytes height(kW * kH, 0);
    WetBrushState s = new_wet_brush_state(0xFF204080u, 0.0f, 8);
    render_wet_paint(Canvas{px, kW, kH, nullptr}, wet, &height, at(32, 32, 20), s);
    EXPECT_FALSE(wet.has_value());  // no wetness deposited, no map
    int inside = 0;
    for (std::uint32_t y = 0; y < kH; ++y) {
        for (std::uint32_t x = 0; x < kW; ++x) {
            const std::uint8_t* p = &px[(y * kW + x) * 4];
            const float dx = x - 32.0f, dy = y - 32.0f;
            // The comparison is strict: pixels exactly 10 px from the centre must stay empty.
            if (dx * dx + dy * dy < 100.0f) {
                ++inside;
                EXPECT_EQ(p[3], 255);
                // The slots differ from the brush colour by up to 2, and so may a painted pixel.
                EXPECT_LE(std::abs(p[0] - 0x80), 2);
                EXPECT_LE(std::abs(p[1] - 0x40), 2);
                EXPECT_LE(std::abs(p[2] - 0x20), 2);
            } else {
                EXPECT_EQ(p[3], 0);
            }
        }
    }
    EXPECT_GT(inside, 300);
    for (auto h : height) EXPECT_EQ(h, 0);  // thickness 0 leaves heights alone
}

TEST(RenderWetPaint, WetPaintSmearsOnTheNextStepOnly) {
    // Without wetness nothing smears: a red blob stays where it is.
    auto run = [](float deposit_rate) {
        std::vector<std::uint8_t> px(kW * kH * 4, 0);
        std::optional<Bytes> wet;
        WetBrushState s = new_wet_brush_state(0xFF0000FFu, deposit_rate, 4);
        WetPaintStep a = at(20, 32, 12);
        a.hardness = 0.5f;
        render_wet_paint(Canvas{px, kW, kH, nullptr}, wet, nullptr, a, s);
        EXPECT_EQ(wet.has_value(), deposit_rate > 0.0f);
        // Move on with an empty brush that only smears.
        WetPaintStep b = at(30, 32, 12);
        b.x0 = 20;
        b.smear = 1.0f;
        // With no load the brush adds no paint of its own, so alpha found beyond the first blob
        // must have been carried there by the smear.
        s.load = 0.0f;
        render_wet_paint(Canvas{px, kW, kH, nullptr}, wet, nullptr, b, s);
        // x = 34 is 14 px from the first centre, past its radius of 6, and 4 px from the second.
        // Going back the 10 px of travel leads to x = 24, inside the first blob.
        return px[(32 * kW + 34) * 4 + 3];  // beyond the first blob, inside the second circle
    };
    EXPECT_EQ(run(0.0f), 0);
    EXPECT_GT(run(1.0f), 0);
}

TEST(RenderWetPaint, EraseLowersAlphaWetnessAndHeight) {
    std::vector<std::uint8_t> px(kW * kH * 4, 255);
    std::optional<Bytes> wet(Bytes(kW * kH, 200));
    Bytes height(kW * kH, 200);
    WetBrushState s = new_wet_brush_state(0xFF0000FFu, 1.0f, 4);
    WetPaintStep st = at(32, 32, 10);
    st.erase = true;
    render_wet_paint(Canvas{px, kW, kH, nullptr}, wet, &height, st, s);
    const std::size_t c = 32 * kW + 32;
    EXPECT_EQ(px[c * 4 + 3], 0);
    EXPECT_EQ(px[c * 4 + 0], 255);  // colour kept
    EXPECT_EQ((*wet)[c], 0);
    EXPECT_EQ(height[c], 100);  // at most half
    EXPECT_EQ(px[3], 255);      // outside untouched
}

TEST(RenderWetPaint, SlotsFollowThePlaceAcrossTheBrush) {
    // Two very different slot colours; full streak so the slot colour shows.
    for (float dir : {1.0f, -1.0f}) {
        std::vector<std::uint8_t> px(kW * kH * 4, 0);
        std::optional<Bytes> wet;
        WetBrushState s = new_wet_brush_state(0xFF808080u, 0.0f, 8);
        // The middle slots are black, so strong red or blue in the result has to come from slot 0
        // or slot 7.
        for (auto& g : s.pigments) g = {1.0f, 0, 0, 0};
        s.pigments[0] = {1.0f, 255, 0, 0};
        s.pigments[7] = {1.0f, 0, 0, 255};
        WetPaintStep st = at(32, 32, 32);
        // The brush arrives from x = -28 or from x = 92. Slot 0 must show on the left both times,
        // so reversing the stroke does not mirror the slots.
        st.x0 = 32 - 60 * dir;
        st.streak = 1.0f;
        render_wet_paint(Canvas{px, kW, kH, nullptr}, wet, nullptr, st, s);
        const std::uint8_t* left = &px[(32 * kW + 18) * 4];
        const std::uint8_t* right = &px[(32 * kW + 46) * 4];
        EXPECT_GT(left[0], 200);
        EXPECT_LT(left[2], 30);
        EXPECT_GT(right[2], 200);
        EXPECT_LT(right[0], 30);
    }
}

TEST(RenderWetPaint, PaintStaysInsideTheSelection) {
    std::vector<std::uint8_t> px(kW * kH * 4, 0);
    std::optional<Bytes> wet;
    Bytes sel(kW * kH, 0);
    for (std::uint32_t y = 0; y < kH; ++y)
        for (std::uint32_t x = 0; x < 32; ++x) sel[y * kW + x] = 255;
    std::optional<WetBrushState> state;
    StrokeRequest q;
    q.style = static_cast<std::uint32_t>(BrushStyle::Oil);
    q.size = 24;
    q.wetness_map = &wet;
    q.wet_state = &state;
    // Wetness and smudging are both on, which gives the smear a chance to drag paint over the
    // selection edge at x = 32.
    q.wetness_deposit = 0.6f;
    q.smudge_rate = 0.8f;
    std::vector<PressurePoint> pts;
    // The path runs from x = -10 to x = 70, so it starts and ends off the layer and crosses the
    // selection edge on the way.
    for (int i = 0; i <= 40; ++i) pts.push_back({-10.0f + 2.0f * i, 30.0f + 10.0f * std::sin(i * 0.3f), 1.0f});
    render_stroke(Canvas{px, kW, kH, &sel}, pts, q);
    int painted = 0;
    for (std::uint32_t y = 0; y < kH; ++y)
        for (std::uint32_t x = 0; x < kW; ++x)
            if (px[(y * kW + x) * 4 + 3]) {
                ++painted;
                EXPECT_LT(x, 32u);
            }
    EXPECT_GT(painted, 200);
    ASSERT_TRUE(state.has_value());
    // Horizontal travel alone is 80 px in 40 segments of 2 px, so the distance has to add up in
    // one state across the whole stroke.
    EXPECT_GT(state->distance, 70.0f);
}

// A faint opacity lays a faint coat, as every dry brush does, instead of
// nothing: the wet paints too take the opacity slider down to 1 %.
TEST(RenderWetPaint, FaintOpacityLaysAFaintCoat) {
    for (const float opacity : {0.01f, 0.02f, 0.1f, 0.5f}) {
        SCOPED_TRACE(opacity);
        std::vector<std::uint8_t> px(kW * kH * 4, 0);
        std::optional<Bytes> wet;
        WetBrushState s = new_wet_brush_state(0xFF204080u, 0.0f, 8);
        WetPaintStep st = at(32, 32, 20);
        st.opacity = opacity;
        render_wet_paint(Canvas{px, kW, kH, nullptr}, wet, nullptr, st, s);
        const std::uint8_t centre = px[(32 * kW + 32) * 4 + 3];
        // Either rounding is allowed: opacity 0.01 gives 2.55, so alpha may be 2 or 3, and 0.5 may
        // give 127 or 128.
        EXPECT_GE(centre, std::floor(opacity * 255.0f));
        EXPECT_LE(centre, std::ceil(opacity * 255.0f));
        EXPECT_EQ(px[(2 * kW + 2) * 4 + 3], 0) << "outside the disc";
    }
}
