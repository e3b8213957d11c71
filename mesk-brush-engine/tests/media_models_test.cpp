#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mesk/brush_engine/brush_style.hpp"
#include "mesk/brush_engine/nature_dabs.hpp"
#include "mesk/brush_engine/procedural_dabs.hpp"
#include "mesk/brush_engine/stroke.hpp"
#include "mesk/support/rng.hpp"

using namespace mesk::brush_engine;

namespace {

constexpr std::uint32_t kW = 96, kH = 80;

int painted(std::span<const std::uint8_t> px) {
    int n = 0;
    for (std::size_t i = 3; i < px.size(); i += 4) n += px[i] != 0;
    return n;
}

// The buffers a stroke of any style keeps, and a blue request of the style
// that starts the stroke and uses them all.
struct MediaBuffers {
    std::optional<Bytes> wet;
    Bytes height = Bytes(kW * kH, 0);
    std::optional<WetBrushState> wet_state;
    SketchContext sketch;

    StrokeRequest request(std::uint32_t style, float size) {
        StrokeRequest q;
        q.style = style;
        q.size = size;
        q.color = 0xFF2080E0u;
        q.sketch_context = &sketch;
        q.wetness_map = &wet;
        q.wet_state = &wet_state;
        q.heightmap = &height;
        q.stroke_start = true;
        return q;
    }
};

}  // namespace

// Every style render_stroke takes paints something, and only inside the
// layer and the selected left half, even when the stroke runs off the layer.
TEST(MediaStroke, EveryStylePaintsInsideLayerAndSelection) {
    mesk::rng::set_test_seed(42);
    Bytes sel(kW * kH, 0);
    for (std::uint32_t y = 0; y < kH; ++y)
        for (std::uint32_t x = 0; x < kW / 2; ++x) sel[y * kW + x] = 255;
    std::vector<PressurePoint> pts;
    for (int i = 0; i <= 30; ++i) pts.push_back({-20.0f + 4.5f * i, 20.0f + 40.0f * std::sin(i * 0.2f), 0.9f});
    std::vector<std::uint32_t> styles{1};
    for (std::uint32_t s = 4; s <= 31; ++s) styles.push_back(s);
    for (std::uint32_t style : styles) {
        std::vector<std::uint8_t> px(kW * kH * 4, 0);
        MediaBuffers buffers;
        StrokeRequest q = buffers.request(style, 22);
        q.paint_thickness = 0.2f;
        render_stroke(Canvas{px, kW, kH, &sel}, pts, q);
        // Blender only moves paint that is already there.
        if (style != static_cast<std::uint32_t>(BrushStyle::Blender)) EXPECT_GT(painted(px), 20) << style;
        for (std::uint32_t y = 0; y < kH; ++y)
            for (std::uint32_t x = kW / 2; x < kW; ++x)
                ASSERT_EQ(px[(y * kW + x) * 4 + 3], 0) << "style " << style << " at " << x << "," << y;
    }
    mesk::rng::clear_test_seed();
}

// How far a stroke of the style moves a striped picture from where it was,
// summed over every byte, with the seed fixed.
long long change_by_stroke(std::uint32_t style, float hardness, float opacity) {
    mesk::rng::set_test_seed(5);
    std::vector<std::uint8_t> px(kW * kH * 4, 0);
    for (std::uint32_t y = 0; y < kH; ++y)
        if (y / 4 % 2 == 0)
            for (std::uint32_t x = 0; x < kW; ++x) {
                std::uint8_t* p = &px[(y * kW + x) * 4];
                p[0] = 200, p[1] = 40, p[2] = 30, p[3] = 255;
            }
    const std::vector<std::uint8_t> start = px;
    std::vector<PressurePoint> pts;
    for (int i = 0; i <= 20; ++i) pts.push_back({10.0f + 3.5f * i, 40.0f + 10.0f * std::sin(i * 0.3f), 0.9f});
    MediaBuffers buffers;
    StrokeRequest q = buffers.request(style, 24);
    q.spacing = 0.15f;
    q.hardness = hardness;
    q.opacity = opacity;
    q.smudge_rate = 0.6f;
    render_stroke(Canvas{px, kW, kH, nullptr}, pts, q);
    mesk::rng::clear_test_seed();
    long long change = 0;
    for (std::size_t i = 0; i < px.size(); ++i) change += std::abs(int{px[i]} - int{start[i]});
    return change;
}

// A softer tip and a lower opacity each lay less paint, or smear less, on
// every style render_stroke takes, whatever edge the style's marks are built
// with.
TEST(MediaStroke, EveryStyleLaysLessWithASofterTipAndALowerOpacity) {
    std::vector<std::uint32_t> styles{1};
    for (std::uint32_t s = 4; s <= 31; ++s) styles.push_back(s);
    for (std::uint32_t style : styles) {
        SCOPED_TRACE(std::string(style_variant_name(static_cast<BrushStyle>(style))));
        const long long full = change_by_stroke(style, 1.0f, 1.0f);
        EXPECT_LT(change_by_stroke(style, 0.1f, 1.0f), full) << "Hardness";
        EXPECT_LT(change_by_stroke(style, 1.0f, 0.3f), full) << "Opacity";
    }
}

// A stroke that crosses itself again and again at opacity 0.3, with the
// stroke's coverage and starting pixels as the engine keeps them, on a clear
// layer, an opaque white one and one of opaque red stripes on clear: no
// style's marks pile up past the opacity, whatever colours they are drawn in,
// and the wet styles (those that always paint wet, and the others with a
// wetness deposit) smear and mix no more than the opacity either. Each pixel
// is the picture the stroke began on with at most 0.3 of it replaced: its
// alpha gains at most 0.3 of what was clear, and each premultiplied channel
// keeps at least 0.7 of the picture's.
TEST(MediaStroke, OpacityCapsEveryDabStyleHoweverOftenTheStrokeCrossesItself) {
    std::vector<PressurePoint> pts;
    for (int i = 0; i <= 24; ++i) pts.push_back({20.0f + 56.0f * (i % 2), 20.0f + 1.5f * i, 1.0f});
    struct Brush {
        std::uint32_t style;
        float wetness_deposit;
    };
    std::vector<Brush> brushes{{1, 0.0f}};
    for (std::uint32_t s = 4; s <= 31; ++s) {
        brushes.push_back({s, 0.0f});
        if (is_wet_brush(static_cast<BrushStyle>(s)) && !always_paints_wet(static_cast<BrushStyle>(s)))
            brushes.push_back({s, 0.6f});
    }
    brushes.push_back({static_cast<std::uint32_t>(BrushStyle::Smudge), 0.0f});
    enum class Ground { Clear, White, RedStripes };
    for (const Ground ground : {Ground::Clear, Ground::White, Ground::RedStripes}) {
        for (const Brush& brush : brushes) {
            const auto style = static_cast<BrushStyle>(brush.style);
            SCOPED_TRACE(std::string(style_variant_name(style)) + " wetness " + std::to_string(brush.wetness_deposit) +
                         " on ground " + std::to_string(static_cast<int>(ground)));
            mesk::rng::set_test_seed(3);
            Bytes px(kW * kH * 4, ground == Ground::White ? 255 : 0);
            if (ground == Ground::RedStripes)
                for (std::uint32_t y = 0; y < kH; y += 2)
                    for (std::uint32_t x = 0; x < kW; ++x) {
                        std::uint8_t* p = &px[(y * kW + x) * 4];
                        p[0] = 200, p[1] = 40, p[2] = 30, p[3] = 255;
                    }
            const Bytes before = px;
            Bytes coverage(kW * kH, 0);
            MediaBuffers buffers;
            StrokeRequest q = buffers.request(brush.style, 20);
            q.spacing = 0.1f;
            q.opacity = 0.3f;
            q.color = 0xFFFF2000u;  // blue, a little green
            // Wet brushes smear and pick up hard, the dry ones as they are.
            if (brush.wetness_deposit > 0.0f || always_paints_wet(style)) {
                q.wetness_deposit = brush.wetness_deposit;
                q.smudge_rate = 0.9f;
                q.pickup_rate = 0.8f;
            }
            q.stroke = {&coverage, &before};
            render_stroke(Canvas{px, kW, kH, nullptr}, pts, q);
            mesk::rng::clear_test_seed();
            int laid = 0;
            for (std::size_t i = 0; i < kW * kH; ++i) {
                const std::uint8_t* p = &px[i * 4];
                const std::uint8_t* b = &before[i * 4];
                laid += p[3] != b[3] || p[0] != b[0];
                const float ba = b[3] / 255.0f, pa = p[3] / 255.0f;
                ASSERT_LE(pa, ba + 0.3f * (1.0f - ba) + 0.6f / 255.0f) << "at " << i % kW << "," << i / kW;
                for (int ch = 0; ch < 3; ++ch)
                    ASSERT_GE(p[ch] * pa + 1.0f, 0.7f * b[ch] * ba)
                        << "channel " << ch << " at " << i % kW << "," << i / kW;
            }
            // Blender only moves paint that is already there, and only
            // where it differs.
            if (style != BrushStyle::Blender || ground == Ground::RedStripes) EXPECT_GT(laid, 50);
        }
    }
}

// Erasing is held to the opacity as painting is: a stroke at opacity 0.3
// that crosses itself again and again takes at most 0.3 of any pixel's
// alpha, whichever style the eraser has and however wet it is.
TEST(MediaStroke, OpacityCapsWhatEveryStyleErases) {
    std::vector<PressurePoint> pts;
    for (int i = 0; i <= 24; ++i) pts.push_back({20.0f + 56.0f * (i % 2), 20.0f + 1.5f * i, 1.0f});
    std::vector<std::pair<std::uint32_t, float>> brushes{{1, 0.0f}, {29, 0.6f}};
    for (std::uint32_t s = 4; s <= 31; ++s) brushes.emplace_back(s, 0.0f);
    brushes.emplace_back(static_cast<std::uint32_t>(BrushStyle::Smudge), 0.0f);
    for (const auto& [style, wetness] : brushes) {
        SCOPED_TRACE(std::string(style_variant_name(static_cast<BrushStyle>(style))) + " wetness " +
                     std::to_string(wetness));
        mesk::rng::set_test_seed(3);
        Bytes px(kW * kH * 4, 255);
        const Bytes before = px;
        Bytes coverage(kW * kH, 0);
        MediaBuffers buffers;
        StrokeRequest q = buffers.request(style, 20);
        q.spacing = 0.1f;
        q.opacity = 0.3f;
        q.wetness_deposit = wetness;
        q.erase = true;
        q.stroke = {&coverage, &before};
        render_stroke(Canvas{px, kW, kH, nullptr}, pts, q);
        mesk::rng::clear_test_seed();
        int erased = 0;
        for (std::size_t i = 0; i < kW * kH; ++i) {
            erased += px[i * 4 + 3] < 255;
            ASSERT_GE(px[i * 4 + 3], 178) << "at " << i % kW << "," << i / kW;
        }
        EXPECT_GT(erased, 50);
    }
}

// Blending strokes from a red left half into a blue right half, given as
// the engine gives them: one piece per step of 2 px, the brush's state kept
// from piece to piece. Returns the red byte along the stroke's row.
std::vector<int> red_along_a_blend(std::uint32_t style, float smudge, float color_rate, float opacity) {
    constexpr std::uint32_t w = 200, h = 48, edge = 80;
    Bytes px(w * h * 4);
    for (std::uint32_t i = 0; i < w * h; ++i) {
        const bool left = i % w < edge;
        px[i * 4] = left ? 255 : 0, px[i * 4 + 1] = 0, px[i * 4 + 2] = left ? 0 : 255, px[i * 4 + 3] = 255;
    }
    const Bytes before = px;
    Bytes coverage(w * h, 0);
    std::optional<Bytes> wet;
    std::optional<WetBrushState> state;
    StrokeRequest q;
    q.style = style;
    q.size = 30.0f;
    q.hardness = 0.5f;
    q.opacity = opacity;
    q.smudge_rate = smudge;
    q.color_rate = color_rate;
    q.color = 0xFF00FF00u;  // green: a blender lays none of it
    q.wetness_map = &wet;
    q.wet_state = &state;
    q.stroke = {&coverage, &before};
    for (float x = 30.0f; x < 170.0f; x += 2.0f) {
        const PressurePoint piece[2] = {{x, 24.0f, 1.0f}, {x + 2.0f, 24.0f, 1.0f}};
        q.stroke_start = x == 30.0f;
        render_stroke(Canvas{px, w, h, nullptr}, piece, q);
    }
    std::vector<int> red(w);
    for (std::uint32_t x = 0; x < w; ++x) {
        red[x] = px[(24 * w + x) * 4];
        EXPECT_LT(px[(24 * w + x) * 4 + 1], 40) << "green at " << x;
    }
    return red;
}

// A blender drags the colours it crosses: red goes on well past the edge
// into the blue, fading on the way, at every strength a painter sets.
TEST(MediaStroke, ABlenderDragsTheColourItCrossesFarPastTheEdge) {
    mesk::rng::set_test_seed(9);
    for (const float opacity : {1.0f, 0.65f}) {
        SCOPED_TRACE(opacity);
        const std::vector<int> red =
            red_along_a_blend(static_cast<std::uint32_t>(BrushStyle::Blender), 0.0f, 1.0f, opacity);
        EXPECT_GT(red[90], 90 * opacity) << "10 px past the edge";
        EXPECT_GT(red[110], 40 * opacity) << "30 px past the edge";
        EXPECT_GT(red[90], red[140]);
        EXPECT_EQ(red[199], 0) << "beyond the stroke";
    }
    mesk::rng::clear_test_seed();
}

TEST(GrainDab, GrainDependsOnlyOnPosition) {
    for (bool textured : {false, true}) {
        std::vector<std::uint8_t> a(kW * kH * 4, 0), b(kW * kH * 4, 0);
        stamp_grain_dab(Canvas{a, kW, kH, nullptr}, 40.25f, 30.5f, 30, 1.0f, 0xFF000000u, 1.0f, 0.5f, false, 1.0f,
                        textured);
        stamp_grain_dab(Canvas{b, kW, kH, nullptr}, 40.25f, 30.5f, 30, 1.0f, 0xFF000000u, 1.0f, 0.5f, false, 1.0f,
                        textured);
        EXPECT_EQ(a, b);
        // The grain varies across the dab: not one alpha for every covered pixel.
        int distinct = 0;
        std::vector<bool> seen(256, false);
        for (std::uint32_t x = 32; x < 49; ++x) {
            const std::uint8_t v = a[(30 * kW + x) * 4 + 3];
            if (!seen[v]) ++distinct, seen[v] = true;
        }
        EXPECT_GT(distinct, 3);
    }
    // Untextured grain value at one pixel, worked by hand from the hash.
    const std::uint32_t g = position_hash(10.0f, 10.0f);
    EXPECT_EQ(g, (0x41200000u * 73856093u) ^ (0x41200000u * 19349663u));
    // A diameter below 1 draws nothing.
    std::vector<std::uint8_t> c(kW * kH * 4, 0);
    stamp_grain_dab(Canvas{c, kW, kH, nullptr}, 10, 10, 0.9f, 1.0f, 0xFF000000u, 1.0f, 0.5f, false, 1.0f, false);
    EXPECT_EQ(painted(c), 0);
}

TEST(ProceduralDabs, SmallDiametersAndShortBuffersDrawNothing) {
    using Fn = void (*)(const Canvas&, float, float, float, float, std::uint32_t, float, float, bool);
    for (Fn f : {Fn{render_clouds_dab}, Fn{render_wood_dab}, Fn{render_charcoal_dab}, Fn{render_rock_dab}}) {
        std::vector<std::uint8_t> px(kW * kH * 4, 0);
        f(Canvas{px, kW, kH, nullptr}, 20, 20, 0.9f, 0.5f, 0xFF000000u, 1.0f, 0.5f, false);
        EXPECT_EQ(painted(px), 0);
        std::vector<std::uint8_t> short_px(kW * kH * 4 - 4, 0);
        f(Canvas{short_px, kW, kH, nullptr}, 20, 20, 20, 1.0f, 0xFF000000u, 1.0f, 0.5f, false);
        EXPECT_EQ(painted(short_px), 0);
    }
    // Airbrush has no threshold: a tiny dab still leaves a mark.
    std::vector<std::uint8_t> px(kW * kH * 4, 0);
    render_airbrush_dab(Canvas{px, kW, kH, nullptr}, 20, 20, 0.6f, 1.0f, 0xFF000000u, 1.0f, 0.5f, false);
    EXPECT_GT(painted(px), 0);
}

TEST(SketchDab, KeepsTwoPointsAndAddsLinesFromTheSecondDab) {
    std::vector<std::uint8_t> one(kW * kH * 4, 0), two(kW * kH * 4, 0);
    SketchContext ctx;
    render_sketch_dab(Canvas{one, kW, kH, nullptr}, 60, 40, 10, 1.0f, 0xFF000000u, 1.0f, 0.5f, false, ctx);
    ASSERT_EQ(ctx.size(), 1u);
    two = one;
    render_sketch_dab(Canvas{two, kW, kH, nullptr}, 20, 40, 10, 1.0f, 0xFF000000u, 1.0f, 0.5f, false, ctx);
    render_sketch_dab(Canvas{two, kW, kH, nullptr}, 25, 40, 10, 1.0f, 0xFF000000u, 1.0f, 0.5f, false, ctx);
    ASSERT_EQ(ctx.size(), 2u);
    EXPECT_EQ(ctx[0][0], 20.0f);
    EXPECT_EQ(ctx[1][0], 25.0f);
    // The line from (60, 40) to (20, 40) crosses x = 40, which no grain dab reaches.
    EXPECT_EQ(one[(40 * kW + 40) * 4 + 3], 0);
    EXPECT_GT(two[(40 * kW + 40) * 4 + 3], 0);
}

TEST(StarDab, SamePositionSameStarsAndHueStaysNear) {
    std::vector<std::uint8_t> a(kW * kH * 4, 0), b(kW * kH * 4, 0);
    for (auto* px : {&a, &b})
        render_star_dab(Canvas{*px, kW, kH, nullptr}, 48, 40, 60, 1.0f, 0xFF0000FFu, 1.0f, 0.9f, false, 0.7f, 0.5f,
                        1.0f);
    EXPECT_EQ(a, b);
    EXPECT_GT(painted(a), 20);
    // Pure red shifted by at most 15 degrees of hue: red stays dominant.
    for (std::size_t i = 0; i < a.size(); i += 4)
        if (a[i + 3]) EXPECT_GT(a[i], 200);
}

TEST(StarDab, HslRoundTrips) {
    struct Case {
        std::uint8_t r, g, b;
        float h, s, l;
    };
    const Case cases[] = {{255, 0, 0, 0, 1, 0.5f}, {0, 255, 0, 120, 1, 0.5f}, {0, 0, 255, 240, 1, 0.5f},
                          {128, 128, 128, 0, 0, 128 / 255.0f}, {255, 128, 0, 30.12f, 1, 0.5f}};
    for (const Case& c : cases) {
        const Hsl h = rgb_to_hsl(c.r, c.g, c.b);
        EXPECT_NEAR(h.h, c.h, 0.1f);
        EXPECT_NEAR(h.s, c.s, 1e-3f);
        EXPECT_NEAR(h.l, c.l, 1e-3f);
        const std::uint32_t back = hsl_to_rgb(h, 7);
        EXPECT_EQ(back, static_cast<std::uint32_t>(c.r) | (c.g << 8) | (c.b << 16) | (7u << 24));
    }
}

TEST(NatureDabs, ScenesStayNearTheDabAndEraseOnlyRemoves) {
    mesk::rng::set_test_seed(9);
    using Scatter = void (*)(const Canvas&, float, float, float, float, std::uint32_t, float, float, bool, bool,
                             float, float);
    for (Scatter f : {Scatter{render_dirt_dab}, Scatter{render_leaf_dab}, Scatter{render_meadow_dab}}) {
        for (int run = 0; run < 20; ++run) {
            std::vector<std::uint8_t> px(kW * kH * 4, 0);
            f(Canvas{px, kW, kH, nullptr}, 48, 50, 20, 1.0f, 0xFF00A000u, 1.0f, 0.5f, false, false, 0.0f, 3.0f);
            int n = 0;
            for (std::uint32_t y = 0; y < kH; ++y)
                for (std::uint32_t x = 0; x < kW; ++x)
                    if (px[(y * kW + x) * 4 + 3]) {
                        ++n;
                        // Meadow reaches furthest: blades up to 1.15 x 20 x 1.07 long.
                        ASSERT_LT(std::hypot(x - 48.0f, y - 50.0f), 34.0f);
                    }
            EXPECT_GT(n, 5);
        }
    }
    // A tree in erase mode never adds alpha or changes colours.
    std::vector<std::uint8_t> px(kW * kH * 4, 0);
    for (std::size_t i = 0; i < px.size(); i += 4) px[i] = 10, px[i + 3] = 200;
    const auto before = px;
    render_tree_dab(Canvas{px, kW, kH, nullptr}, 48, 70, 40, 1.0f, 0xFF20A020u, 1.0f, 0.5f, true);
    int lowered = 0;
    for (std::size_t i = 0; i < px.size(); i += 4) {
        ASSERT_EQ(px[i], 10);
        ASSERT_LE(px[i + 3], before[i + 3]);
        lowered += px[i + 3] < before[i + 3];
    }
    EXPECT_GT(lowered, 30);
    mesk::rng::clear_test_seed();
}

TEST(WatercolorDab, WashIsPaleAndSmallDabsNeverBloom) {
    mesk::rng::set_test_seed(4);
    for (int run = 0; run < 30; ++run) {
        std::vector<std::uint8_t> px(kW * kH * 4, 0);
        render_watercolor_dab(Canvas{px, kW, kH, nullptr}, 48, 40, 20, 1.0f, 0xFF0000FFu, 1.0f, 1.0f, false, 1.0f);
        // Wash at most 1.15 x 0.3 strength; edges and specks add a little more.
        const std::uint8_t centre = px[(40 * kW + 48) * 4 + 3];
        EXPECT_GT(centre, 40);
        EXPECT_LT(centre, 200);
        for (std::uint32_t y = 0; y < kH; ++y)
            for (std::uint32_t x = 0; x < kW; ++x)
                if (px[(y * kW + x) * 4 + 3]) ASSERT_LT(std::hypot(x - 48.0f, y - 40.0f), 26.0f);
    }
    mesk::rng::clear_test_seed();
}
