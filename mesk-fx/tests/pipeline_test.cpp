#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "mesk/fx/apply_effects.hpp"
#include "mesk/fx/helpers.hpp"
#include "mesk/fx/shadows.hpp"
#include "mesk/protocol/fx_effect.hpp"
#include "mesk/protocol/layer_style.hpp"
#include "shape.hpp"

namespace mesk::fx {
namespace {

namespace pr = protocol;
using test::alpha;
using test::at;
using test::Image;
using test::Px;

pr::fx::DropShadow hard_shadow(float angle, float distance) {
    return {true, 0, {0, 0, 0, 255}, 1.0f, angle, distance, 0.0f, 0.0f, 0.0f, {}};
}

std::vector<pr::FxEffect> list(std::initializer_list<pr::FxEffect> e) { return e; }

TEST(Pipeline, EntriesWithoutEffectOnlyTidyTransparentPixels) {
    Image img(3, 1);
    img.fill(0, 0, 1, 1, 10, 20, 30, 255).fill(1, 0, 2, 1, 40, 50, 60, 100).fill(2, 0, 3, 1, 70, 80, 90, 0);
    pr::fx::ColorOverlay off{false, 0, {255, 0, 0, 255}, 1.0f};
    const auto out = apply_effects(img.pixels, 3, 1, list({off}), 1.0f);
    EXPECT_EQ(at(out, 3, 0, 0), (Px{10, 20, 30, 255}));
    EXPECT_EQ(at(out, 3, 1, 0), (Px{40, 50, 60, 100}));
    EXPECT_EQ(at(out, 3, 2, 0), (Px{0, 0, 0, 0}));
    EXPECT_TRUE(apply_effects({}, 0, 0, list({off}), 1.0f).empty());
}

TEST(Pipeline, FirstEntryOfAKindDecidesAndMarkersAreNoShadows) {
    Image img(4, 8);
    img.fill(0, 0, 4, 2, 255, 255, 255, 255);
    auto disabled = hard_shadow(90, 4);
    disabled.enabled = false;
    auto marker = hard_shadow(90, 4);
    marker.enabled = false;
    marker.noise = kMarkerNoise;
    auto enabled_marker = marker;
    enabled_marker.enabled = true;
    struct Case {
        std::vector<pr::FxEffect> effects;
        bool shadow;
    };
    const Case cases[] = {
        {list({hard_shadow(90, 4)}), true},
        {list({disabled, hard_shadow(90, 4)}), false},  // a disabled first entry hides later ones
        {list({marker, hard_shadow(90, 4)}), true},     // a marker is not an entry at all
        {list({enabled_marker}), false},                // and never draws, even when enabled
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto out = apply_effects(img.pixels, 4, 8, cases[i].effects, 1.0f);
        EXPECT_EQ(alpha(out, 4, 1, 4), cases[i].shadow ? 255 : 0) << i;
        EXPECT_EQ(at(out, 4, 1, 0), (Px{255, 255, 255, 255})) << i;
    }
}

TEST(Pipeline, AListOfMarkersIsAnEmptyList) {
    Image img(2, 1);
    img.fill(0, 0, 1, 1, 1, 2, 3, 255).fill(1, 0, 2, 1, 7, 8, 9, 0);
    pr::fx::DropShadow marker{};
    marker.noise = kMarkerNoise;
    EXPECT_EQ(apply_effects(img.pixels, 2, 1, list({marker}), 1.0f), img.pixels);
}

TEST(Pipeline, DropShadowOffsetAndFillOpacity) {
    Image img(2, 15);
    img.fill(0, 8, 2, 12, 200, 0, 0, 255);
    const auto out = apply_effects(img.pixels, 2, 15, list({hard_shadow(90, 5)}), 1.0f);
    // Rows 8..11 move to 13..16; rows past the last are lost.
    for (std::uint32_t y = 0; y < 15; ++y) {
        const Px expected = y >= 8 && y < 12 ? Px{200, 0, 0, 255} : y >= 13 ? Px{0, 0, 0, 255} : Px{0, 0, 0, 0};
        EXPECT_EQ(at(out, 2, 0, y), expected) << y;
    }
    // Fill opacity 0: the layer vanishes, its shadow keeps the input's shape.
    const auto faded = apply_effects(img.pixels, 2, 15, list({hard_shadow(0, 0)}), 0.0f);
    EXPECT_EQ(at(faded, 2, 0, 9), (Px{0, 0, 0, 255}));
    EXPECT_EQ(at(faded, 2, 0, 2), (Px{0, 0, 0, 0}));
    // Distance 0: the shadow shows only through semi-transparent pixels.
    Image soft(1, 1);
    soft.fill(0, 0, 1, 1, 255, 255, 255, 128);
    const auto under = apply_effects(soft.pixels, 1, 1, list({hard_shadow(0, 0)}), 1.0f);
    EXPECT_EQ(at(under, 1, 0, 0).a, 192);  // 128 over 128
    EXPECT_LT(at(under, 1, 0, 0).r, 255);
}

TEST(Pipeline, ShadowPlanesWorkedValues) {
    Image img(3, 1);
    img.fill(0, 0, 1, 1, 0, 0, 0, 255).fill(1, 0, 2, 1, 0, 0, 0, 128).fill(2, 0, 3, 1, 0, 0, 0, 100);
    const auto shape = img.shape();
    const pr::Color blue{0, 0, 255, 255};
    // Inner shadow at distance 0 and size 0: alpha floor((255 - a) x a / 255).
    const auto inner = render_inner_shadow(shape, 3, 1, 0, 0, 0, 0, blue);
    EXPECT_EQ(at(inner, 3, 0, 0), (Px{0, 0, 0, 0}));
    EXPECT_EQ(at(inner, 3, 1, 0), (Px{0, 0, 255, 63}));
    // Where the shadow is full over a fully opaque pixel it is fully opaque, so
    // the effect's opacity alone sets its strength.
    Image solid(3, 1);
    solid.fill(0, 0, 3, 1, 0, 0, 0, 255);
    EXPECT_EQ(at(render_inner_shadow(solid.shape(), 3, 1, 0, 1, 0, 0, blue), 3, 2, 0), (Px{0, 0, 255, 255}));
    // Spread: 50 doubles every value, 100 makes every non-zero value full.
    EXPECT_EQ(alpha(render_drop_shadow(shape, 3, 1, 0, 0, 50, 0, blue), 3, 2, 0), 200);
    EXPECT_EQ(alpha(render_drop_shadow(shape, 3, 1, 0, 0, 50, 0, blue), 3, 1, 0), 255);
    EXPECT_EQ(alpha(render_drop_shadow(shape, 3, 1, 0, 0, 100, 0, blue), 3, 2, 0), 255);
    // Offsets: 90 degrees is straight down, 0 to the left; huge offsets move everything off.
    EXPECT_EQ(light_offset(90, 10), (std::pair<std::int32_t, std::int32_t>{0, 10}));
    EXPECT_EQ(light_offset(0, 10), (std::pair<std::int32_t, std::int32_t>{-10, 0}));
    EXPECT_EQ(light_offset(0, std::nanf("")), (std::pair<std::int32_t, std::int32_t>{0, 0}));
    const auto gone = render_drop_shadow(shape, 3, 1, 0, 3e9f, 0, 0, blue);
    EXPECT_EQ(gone, std::vector<std::uint8_t>(12, 0));
    // A blurred shadow is soft and stays inside the reach of its blur.
    Image big(40, 1);
    big.fill(18, 0, 22, 1, 0, 0, 0, 255);
    const auto blurred = render_drop_shadow(big.shape(), 40, 1, 0, 0, 0, 10, blue);
    EXPECT_GT(alpha(blurred, 40, 20, 0), alpha(blurred, 40, 24, 0));
    EXPECT_GT(alpha(blurred, 40, 24, 0), 0);
    EXPECT_EQ(alpha(blurred, 40, 0, 0), 0);
}

TEST(Pipeline, StrokePlacesAndCentredStrokeDrawsBothHalves) {
    // A blue layer over the left half of a 10 x 6 layer; red stroke of size 3.
    Image img(10, 6);
    img.fill(0, 0, 5, 6, 0, 0, 255, 255);
    const auto stroke = [](pr::StrokePosition p) {
        return pr::FxEffect{pr::fx::Stroke{true, p, pr::StrokeFillType::Color, 0, 1.0f, 3.0f, {255, 0, 0, 255}}};
    };
    const auto centred = apply_effects(img.pixels, 10, 6, list({stroke(pr::StrokePosition::Center)}), 1.0f);
    // Half the width to each side of the edge between x = 4 and x = 5: one
    // full pixel on each side, then a half-covered one.
    EXPECT_EQ(at(centred, 10, 2, 3), (Px{0, 0, 255, 255}));
    EXPECT_EQ(at(centred, 10, 3, 3), (Px{128, 0, 127, 255}));
    EXPECT_EQ(at(centred, 10, 4, 3), (Px{255, 0, 0, 255}));
    EXPECT_EQ(at(centred, 10, 5, 3), (Px{255, 0, 0, 255}));
    EXPECT_EQ(at(centred, 10, 6, 3), (Px{255, 0, 0, 128}));
    EXPECT_EQ(at(centred, 10, 7, 3), (Px{0, 0, 0, 0}));

    // Three full pixels on the chosen side of a hard edge.
    const auto inside = apply_effects(img.pixels, 10, 6, list({stroke(pr::StrokePosition::Inside)}), 1.0f);
    EXPECT_EQ(at(inside, 10, 5, 3), (Px{0, 0, 0, 0}));
    for (std::uint32_t x : {2u, 3u, 4u}) EXPECT_EQ(at(inside, 10, x, 3), (Px{255, 0, 0, 255})) << x;  // over the layer
    EXPECT_EQ(at(inside, 10, 1, 3), (Px{0, 0, 255, 255}));
    const auto outside = apply_effects(img.pixels, 10, 6, list({stroke(pr::StrokePosition::Outside)}), 1.0f);
    EXPECT_EQ(at(outside, 10, 4, 3), (Px{0, 0, 255, 255}));  // under the layer
    for (std::uint32_t x : {5u, 6u, 7u}) EXPECT_EQ(at(outside, 10, x, 3), (Px{255, 0, 0, 255})) << x;
    EXPECT_EQ(at(outside, 10, 8, 3), (Px{0, 0, 0, 0}));
}

TEST(Pipeline, OverlaysActOnVisiblePixelsOnly) {
    Image img(2, 1);
    img.fill(0, 0, 1, 1, 10, 20, 30, 200);
    const pr::FxEffect pattern{pr::fx::PatternOverlay{true, 0, 1.0f, 100.0f, "anything"}};
    const auto grey = apply_effects(img.pixels, 2, 1, list({pattern}), 1.0f);
    EXPECT_EQ(at(grey, 2, 0, 0), (Px{128, 128, 128, 200}));
    EXPECT_EQ(at(grey, 2, 1, 0), (Px{0, 0, 0, 0}));
    const pr::FxEffect colour{pr::fx::ColorOverlay{true, 0, {255, 0, 0, 255}, 0.5f}};
    EXPECT_EQ(at(apply_effects(img.pixels, 2, 1, list({colour}), 1.0f), 2, 0, 0), (Px{133, 10, 15, 200}));
    // At fill opacity 0 overlays have nothing to act on.
    EXPECT_EQ(apply_effects(img.pixels, 2, 1, list({colour, pattern}), 0.0f), std::vector<std::uint8_t>(8, 0));
}

// An overlay at full opacity in Normal gives every visible pixel its own
// colour, however faint the pixel: the anti-aliased rim of a stroke keeps no
// trace of the colour under the overlay, and keeps its alpha.
TEST(Pipeline, OverlaysCoverTheSoftEdgeOfAStrokeWhole) {
    Image img(4, 1);
    img.fill(0, 0, 1, 1, 200, 30, 40, 255).fill(1, 0, 2, 1, 200, 30, 40, 128).fill(2, 0, 3, 1, 200, 30, 40, 20);
    pr::GradientDef one_colour;
    one_colour.color_stops = {{0, {0, 90, 250, 255}}};
    const pr::FxEffect overlays[] = {
        pr::fx::ColorOverlay{true, 0, {0, 90, 250, 255}, 1.0f},
        pr::fx::GradientOverlay{true, 0, 1.0f, 0.0f, 100.0f, one_colour},
    };
    for (std::size_t k = 0; k < std::size(overlays); ++k) {
        const auto out = apply_effects(img.pixels, 4, 1, list({overlays[k]}), 1.0f);
        for (std::uint32_t x = 0; x < 3; ++x)
            EXPECT_EQ(at(out, 4, x, 0), (Px{0, 90, 250, alpha(img.pixels, 4, x, 0)})) << k << " at " << x;
        EXPECT_EQ(at(out, 4, 3, 0), (Px{0, 0, 0, 0})) << k;
    }
}

// The effects drawn inside the layer never reach past its own coverage: the
// anti-aliased rim of a stroke keeps its alpha under an inner glow, an inner
// shadow, a satin or an inner bevel, instead of growing a hard edge.
TEST(Pipeline, InnerEffectsKeepTheAlphaOfASoftEdge) {
    constexpr std::uint32_t N = 16;
    Image img(N, N);
    img.fill(3, 3, 13, 13, 200, 30, 40, 20).fill(4, 4, 12, 12, 200, 30, 40, 128).fill(5, 5, 11, 11, 200, 30, 40, 255);
    const pr::Color white{255, 255, 255, 255}, black{0, 0, 0, 255};
    const pr::FxEffect effects[] = {
        pr::fx::InnerGlow{true, 0, {255, 255, 0, 255}, 1.0f, 50.0f, 6.0f},
        pr::fx::InnerShadow{true, 0, black, 1.0f, 120.0f, 2.0f, 50.0f, 4.0f},
        pr::fx::Satin{true, 0, black, 1.0f, 19.0f, 3.0f, 4.0f, false},
        pr::fx::BevelEmboss{true, pr::BevelStyle::InnerBevel, pr::BevelTechnique::Smooth, 300.0f,
                            pr::BevelDirection::Up, 4.0f, 0.0f, 120.0f, 30.0f, 0, white, 1.0f, 0, black, 1.0f},
    };
    for (std::size_t k = 0; k < std::size(effects); ++k) {
        for (const float fill : {1.0f, 0.0f}) {
            const auto out = apply_effects(img.pixels, N, N, list({effects[k]}), fill);
            EXPECT_NE(out, apply_effects(img.pixels, N, N, {}, fill)) << k << ": the effect shows";
            int past_the_layer = 0;
            for (std::uint32_t y = 0; y < N; ++y)
                for (std::uint32_t x = 0; x < N; ++x) {
                    const auto own = alpha(img.pixels, N, x, y), got = alpha(out, N, x, y);
                    past_the_layer += fill == 1.0f ? got != own : got > own;
                }
            EXPECT_EQ(past_the_layer, 0) << k << " at fill " << fill;
        }
    }
}

// The frame each kind of effect needs around a layer, checked against what
// the pipeline draws on a canvas much larger than the layer, for a layer with
// a soft edge and for one opaque up to its edge: nothing lies past the frame,
// and the layer drawn in that frame is the same picture (the effects drawn
// inside the layer see the transparent pixels around it as well).
TEST(Pipeline, EffectsStayWithinTheirReach) {
    constexpr std::uint32_t N = 10, B = 48, C = N + 2 * B;
    const pr::Color white{255, 255, 255, 255}, black{0, 0, 0, 255}, gold{250, 200, 0, 255};
    using pr::BevelStyle;
    using pr::StrokePosition;
    const auto shadow = [&](float angle, float distance, float spread, float size) {
        return pr::fx::DropShadow{true, 0, black, 1.0f, angle, distance, spread, size, 0.0f, {}};
    };
    const auto glow = [&](float spread, float size) { return pr::fx::OuterGlow{true, 0, gold, 1.0f, spread, size}; };
    const auto stroke = [&](StrokePosition at, float size) {
        return pr::fx::Stroke{true, at, pr::StrokeFillType::Color, 0, 1.0f, size, gold};
    };
    const auto bevel = [&](BevelStyle style, pr::BevelTechnique technique, float size, float soften) {
        pr::fx::BevelEmboss b;
        b.enabled = true, b.style = style, b.technique = technique, b.depth = 300.0f, b.size = size, b.soften = soften;
        b.angle = 120.0f, b.altitude = 30.0f;
        b.highlight_color = white, b.highlight_opacity = 1.0f, b.shadow_color = black, b.shadow_opacity = 1.0f;
        return b;
    };
    using pr::BevelTechnique;
    struct Case {
        const char* name;
        std::vector<pr::FxEffect> effects;
    };
    const Case cases[] = {
        {"drop shadow, offset and blurred", list({shadow(30, 7, 0, 9)})},
        {"drop shadow, offset down-left, hard", list({shadow(225, 10, 0, 0)})},
        {"drop shadow, spread out", list({shadow(120, 3, 60, 9)})},
        {"outer glow", list({glow(0, 10)})},
        {"outer glow, spread full", list({glow(100, 10)})},
        {"inner glow", list({pr::fx::InnerGlow{true, 0, gold, 1.0f, 50.0f, 6.0f}})},
        {"inner shadow", list({pr::fx::InnerShadow{true, 0, black, 1.0f, 120.0f, 2.0f, 50.0f, 4.0f}})},
        {"stroke outside", list({stroke(StrokePosition::Outside, 4)})},
        {"stroke outside, thinner than a pixel", list({stroke(StrokePosition::Outside, 0.5f)})},
        {"stroke across the edge", list({stroke(StrokePosition::Center, 6)})},
        {"stroke inside", list({stroke(StrokePosition::Inside, 3)})},
        {"outer bevel", list({bevel(BevelStyle::OuterBevel, BevelTechnique::Smooth, 6, 2)})},
        {"emboss, chiselled", list({bevel(BevelStyle::Emboss, BevelTechnique::ChiselHard, 6, 0)})},
        {"pillow emboss", list({bevel(BevelStyle::PillowEmboss, BevelTechnique::Smooth, 8, 3)})},
        {"stroke emboss on a stroke",
         list({bevel(BevelStyle::StrokeEmboss, BevelTechnique::ChiselSoft, 5, 1), stroke(StrokePosition::Outside, 4)})},
        {"inner bevel", list({bevel(BevelStyle::InnerBevel, BevelTechnique::Smooth, 5, 2)})},
        {"satin", list({pr::fx::Satin{true, 0, black, 1.0f, 19.0f, 3.0f, 4.0f, false, {}}})},
    };
    for (const std::uint8_t rim : {100, 255}) {
        Image layer(N, N);
        layer.fill(0, 0, N, N, 200, 30, 40, rim).fill(1, 1, N - 1, N - 1, 200, 30, 40, 255);
        Image canvas(C, C);
        for (std::uint32_t y = 0; y < N; ++y)
            std::copy_n(layer.pixels.begin() + y * N * 4, N * 4, canvas.pixels.begin() + ((y + B) * C + B) * 4);
        const auto plain = apply_effects(canvas.pixels, C, C, {}, 1.0f);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", rim alpha " << int(rim));
            const std::uint32_t m = effect_reach(c.effects);
            ASSERT_LT(2 * m, B) << "the canvas leaves room to see past the reach";
            const auto whole = apply_effects(canvas.pixels, C, C, c.effects, 1.0f);
            EXPECT_NE(whole, plain) << "the effect shows";
            const std::uint32_t lo = B - m, hi = B + N + m;
            int past = 0;
            for (std::uint32_t y = 0; y < C; ++y)
                for (std::uint32_t x = 0; x < C; ++x)
                    if ((x < lo || x >= hi || y < lo || y >= hi) && at(whole, C, x, y) != Px{0, 0, 0, 0}) ++past;
            EXPECT_EQ(past, 0) << "pixels drawn past the reach " << m;
            const auto framed = apply_effects_framed(layer.pixels, N, N, m, c.effects, 1.0f);
            const std::uint32_t F = N + 2 * m;
            ASSERT_EQ(framed.size(), std::size_t{F} * F * 4);
            int differing = 0;
            for (std::uint32_t y = 0; y < F; ++y)
                for (std::uint32_t x = 0; x < F; ++x) differing += at(framed, F, x, y) != at(whole, C, lo + x, lo + y);
            EXPECT_EQ(differing, 0) << "the layer drawn in its frame differs from the layer on a large canvas";
        }
    }
}

// A reach too far to count says so rather than wrapping round to a small
// one, and the frame drawn around a layer stops at its cap.
TEST(Pipeline, ReachOfLengthsTooFarToFrame) {
    constexpr auto far = std::numeric_limits<std::uint32_t>::max();
    const float inf = std::numeric_limits<float>::infinity();
    const std::pair<float, float> too_far[] = {{5e9f, 0}, {0, inf}, {-inf, 4}, {3e9f, 3e9f}, {4.2e9f, 4.2e9f}};
    const auto shadow = [](float distance, float size) {
        return list({pr::fx::DropShadow{true, 0, {0, 0, 0, 255}, 1.0f, 0, distance, 0, size, 0, {}}});
    };
    for (const auto& [distance, size] : too_far) {
        EXPECT_EQ(effect_reach(shadow(distance, size)), far) << distance << " " << size;
        EXPECT_EQ(effect_margin(shadow(distance, size)), kMaxEffectMargin) << distance << " " << size;
    }
    EXPECT_GE(effect_reach(shadow(2000, 8)), 2008u);
    EXPECT_LT(effect_reach(shadow(2000, 8)), far);
    EXPECT_EQ(effect_margin(shadow(2000, 8)), kMaxEffectMargin);
}

TEST(Helpers, BoxBlurAndBlends) {
    const std::vector<float> row = {0, 0, 9, 0, 0};
    // Radius 1: the window is cut at the borders and averages what is present.
    EXPECT_EQ(box_blur_plane(row, 5, 1, 1), (std::vector<float>{0, 3, 3, 3, 0}));
    EXPECT_EQ(box_blur_plane(row, 1, 5, 2), (std::vector<float>{3, 2.25f, 1.8f, 2.25f, 3}));
    EXPECT_EQ(box_blur_plane(row, 5, 1, 0), row);

    // blend_effect_layer can cover transparent pixels; overlay_effect_layer cannot.
    std::vector<std::uint8_t> target = {0, 0, 0, 0, 0, 0, 255, 255};
    const std::vector<std::uint8_t> image = {255, 0, 0, 255, 255, 0, 0, 255};
    auto blended = target;
    blend_effect_layer(blended, image, 0, 1.0f, 2);
    EXPECT_EQ(blended, (std::vector<std::uint8_t>{255, 0, 0, 255, 255, 0, 0, 255}));
    auto overlaid = target;
    overlay_effect_layer(overlaid, image, 3, 1.0f, 2);  // Multiply
    EXPECT_EQ(overlaid, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 255}));
}

TEST(Pipeline, BevelAtTheEditorsDefaultsLightsOneSideShadesTheOtherAndLeavesTheFlatAlone) {
    // A mid-grey square with the bevel a new style entry gets (inner, smooth,
    // depth 100 %, size 5, light from 120 degrees at 30, 75 % screen white and
    // 75 % multiply black), as a user tries it.
    pr::style::BevelEmboss b;
    b.enabled = true;
    b.depth = 100.0f, b.size = 5.0f, b.angle = 120.0f, b.altitude = 30.0f;
    b.highlight_opacity = 0.75f, b.shadow_opacity = 0.75f;
    b.direction = "Up", b.style = "InnerBevel", b.technique = "Smooth", b.contour = "Linear";
    b.highlight_blend_mode = "Screen", b.highlight_color = {255, 255, 255, 255};
    b.shadow_blend_mode = "Multiply", b.shadow_color = {0, 0, 0, 255};
    Image img(60, 60);
    img.fill(10, 10, 50, 50, 128, 128, 128, 255);
    const auto out = apply_effects(img.pixels, 60, 60, list({pr::FxEffect::from_style(pr::LayerStyle{b})}), 1.0f);
    const auto grey = [&](std::uint32_t x, std::uint32_t y) { return int(at(out, 60, x, y).r); };
    // Two pixels in from each edge, at the middle of the side.
    const int top = grey(30, 12), left = grey(12, 30), right = grey(47, 30), bottom = grey(30, 47);
    // The lit edges clearly lighter, the shaded ones clearly darker, each
    // tinted, not painted white or black.
    EXPECT_GE(top, 128 + 25) << top;
    EXPECT_LE(top, 128 + 40) << top;
    EXPECT_GE(left, 128 + 15) << left;
    EXPECT_LE(right, 128 - 25) << right;
    EXPECT_GE(right, 128 - 40) << right;
    EXPECT_LE(bottom, 128 - 25) << bottom;
    EXPECT_GE(bottom, 128 - 40) << bottom;
    EXPECT_EQ(grey(30, 30), 128);           // the flat inside unchanged
    EXPECT_EQ(at(out, 60, 5, 30).a, 0);     // nothing outside an inner bevel
}

}  // namespace
}  // namespace mesk::fx
