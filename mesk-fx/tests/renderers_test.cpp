#include <gtest/gtest.h>

#include <cmath>

#include "mesk/fx/distance.hpp"
#include "mesk/fx/emboss.hpp"
#include "mesk/fx/glow.hpp"
#include "mesk/fx/overlays.hpp"
#include "mesk/fx/satin.hpp"
#include "mesk/fx/stroke.hpp"
#include "mesk/protocol/contour_curve.hpp"
#include "shape.hpp"

namespace mesk::fx {
namespace {

namespace pr = protocol;
using test::alpha;
using test::at;
using test::Image;
using test::Px;

const pr::Color kRed{255, 0, 0, 255};

TEST(Glow, WorkedValues) {
    Image img(3, 1);
    img.fill(0, 0, 1, 1, 0, 0, 0, 255).fill(1, 0, 2, 1, 0, 0, 0, 128);
    const auto shape = img.shape();
    // Size 0, spread 0: strength shape x 2 x (255 - shape) / 255, on edge pixels only.
    const auto outer = render_glow(shape, 3, 1, 0, 0, kRed, false);
    EXPECT_EQ(at(outer, 3, 0, 0), (Px{0, 0, 0, 0}));
    EXPECT_EQ(at(outer, 3, 1, 0), (Px{255, 0, 0, 127}));
    EXPECT_EQ(at(outer, 3, 2, 0), (Px{0, 0, 0, 0}));
    // Inner glow with choke 0 and size 0 on an opaque shape: none.
    Image solid(4, 4);
    solid.fill(0, 0, 4, 4, 0, 0, 0, 255);
    EXPECT_EQ(render_glow(solid.shape(), 4, 4, 0, 0, kRed, true), std::vector<std::uint8_t>(64, 0));

    // Spread 100: full glow wherever the blur reaches outside the shape, none beyond.
    Image dot(41, 1);
    dot.fill(20, 0, 21, 1, 0, 0, 0, 255);
    const auto hard = render_glow(dot.shape(), 41, 1, 100, 10, kRed, false);  // radius 3, four passes
    EXPECT_EQ(alpha(hard, 41, 20, 0), 0);
    EXPECT_EQ(alpha(hard, 41, 21, 0), 255);
    EXPECT_EQ(alpha(hard, 41, 32, 0), 255);  // 12 pixels away: the reach of four radius-3 passes
    EXPECT_EQ(alpha(hard, 41, 33, 0), 0);
}

TEST(Overlays, ColourAndGradient) {
    Image img(2, 1);
    img.fill(0, 0, 1, 1, 0, 0, 0, 10);
    EXPECT_EQ(render_color_overlay(img.shape(), 2, 1, kRed), (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 0, 0}));

    // Without stops a ramp is grey t x 255: the tests read the position t.
    // A 6 x 6 square in a 10 x 10 layer; aligned, the ramp spans the square.
    Image sq(10, 10);
    sq.fill(2, 2, 8, 8, 0, 0, 0, 200);
    const auto shape = sq.shape();
    const pr::GradientDef plain{};
    const auto grey = [&](float angle, float scale, std::uint32_t style, bool reverse, bool align, std::uint32_t x,
                          std::uint32_t y) {
        pr::GradientDef g;
        g.gradient_type = style;
        const auto image = render_gradient_overlay(shape, 10, 10, angle, scale, g, reverse, align);
        EXPECT_EQ(at(image, 10, x, y).a, 255);  // covers the shape whole
        EXPECT_EQ(at(image, 10, 0, 0).a, 0);    // nothing outside the shape
        return at(image, 10, x, y).r;
    };
    const struct {
        const char* what;
        float angle, scale;
        std::uint32_t style;
        bool reverse, align;
        std::uint32_t x, y, want;
    } cases[] = {
        {"angle 0 runs left to right over the square", 0, 100, 0, false, true, 2, 4, 21},
        {"... to the square's right edge", 0, 100, 0, false, true, 7, 4, 234},
        {"angle 90 points up: the top row is the end", 90, 100, 0, false, true, 4, 2, 234},
        {"... the bottom row the start", 90, 100, 0, false, true, 4, 7, 21},
        {"reverse swaps the ends", 0, 100, 0, true, true, 2, 4, 234},
        {"not aligned, the ramp spans the canvas", 0, 100, 0, false, false, 2, 4, 64},
        {"scale 200 doubles the ramp", 0, 200, 0, false, true, 2, 4, 74},
        {"radial from the centre", 0, 100, 1, false, true, 4, 4, 60},
        {"radial ends at half the extent", 0, 100, 1, false, true, 2, 2, 255},
        {"reflected, both sides alike", 0, 100, 3, false, true, 2, 4, 213},
        {"reflected near the centre", 0, 100, 3, false, true, 4, 4, 43},
        {"diamond", 0, 100, 4, false, true, 4, 4, 85},
        {"angle style, just above the axis, ends a turn", 0, 100, 2, false, true, 7, 4, 247},
        {"angle style, just below the axis, starts it", 0, 100, 2, false, true, 7, 5, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(grey(c.angle, c.scale, c.style, c.reverse, c.align, c.x, c.y), c.want) << c.what;
    // Stops black at 0 and white at the largest location give the same ramp,
    // whatever that location is.
    const auto ramp = render_gradient_overlay(shape, 10, 10, 0, 100, plain);
    for (const std::uint32_t end : {4096u, 2048u}) {
        pr::GradientDef g;
        g.color_stops = {{0, {0, 0, 0, 255}}, {end, {255, 255, 255, 255}}};
        EXPECT_EQ(render_gradient_overlay(shape, 10, 10, 0, 100, g), ramp) << end;
    }
    // One stop colours everything.
    pr::GradientDef one;
    one.color_stops = {{100, {1, 2, 3, 4}}};
    EXPECT_EQ(at(render_gradient_overlay(shape, 10, 10, 0, 100, one), 10, 3, 3), (Px{1, 2, 3, 255}));
}

TEST(Overlays, PatternTiledFromItsPhaseAtItsScale) {
    // A 2 x 2 pattern: red, green / blue, transparent.
    const pr::Pattern p{"id", "Four", 2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 0}};
    Image img(6, 4);
    img.fill(0, 0, 6, 4, 0, 0, 0, 255);
    const auto shape = img.shape();
    const Px red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, none{0, 0, 0, 0};
    const auto plain = render_pattern_overlay(shape, 6, 4, &p, 100, 0, 0);
    EXPECT_EQ(at(plain, 6, 0, 0), red);
    EXPECT_EQ(at(plain, 6, 3, 0), green);
    EXPECT_EQ(at(plain, 6, 4, 3), blue);
    EXPECT_EQ(at(plain, 6, 5, 3), none);  // the pattern's own transparency
    // The phase moves the tiling's origin, the scale enlarges its pixels.
    EXPECT_EQ(at(render_pattern_overlay(shape, 6, 4, &p, 100, 1, 0), 6, 1, 0), red);
    const auto doubled = render_pattern_overlay(shape, 6, 4, &p, 200, 0, 0);
    EXPECT_EQ(at(doubled, 6, 1, 1), red);
    EXPECT_EQ(at(doubled, 6, 2, 1), green);
    EXPECT_EQ(at(doubled, 6, 1, 2), blue);
    // Without a pattern, mid grey over the shape.
    EXPECT_EQ(at(render_pattern_overlay(shape, 6, 4, nullptr, 100, 0, 0), 6, 5, 3), (Px{128, 128, 128, 255}));
}

TEST(Satin, WorkedValuesAndLimits) {
    Image img(3, 3);
    img.fill(1, 1, 2, 2, 0, 0, 0, 128);
    const auto shape = img.shape();
    // Distance 0: v = shape^2 / 255 (64), inverted 255 - v, both limited to the shape.
    EXPECT_EQ(at(render_satin(shape, 3, 3, 0, 0, 0, kRed, false), 3, 1, 1), (Px{255, 0, 0, 32}));
    const auto inverted = render_satin(shape, 3, 3, 0, 0, 0, kRed, true);
    EXPECT_EQ(at(inverted, 3, 1, 1), (Px{255, 0, 0, 95}));
    for (std::uint32_t y = 0; y < 3; ++y)
        for (std::uint32_t x = 0; x < 3; ++x)
            if (x != 1 || y != 1) EXPECT_EQ(alpha(inverted, 3, x, y), 0);
}

TEST(Distance, ExactMapsAndNearestPixel) {
    // One site in the middle of a 5 x 5 plane.
    Image img(5, 5);
    img.fill(2, 2, 3, 3, 0, 0, 0, 255);
    const auto out = outside_distance_map(img.shape(), 5, 5);
    EXPECT_EQ(out[0], 8.0f);
    EXPECT_EQ(out[2 * 5 + 4], 4.0f);
    EXPECT_EQ(out[2 * 5 + 2], 0.0f);
    const auto in = inside_distance_map(img.shape(), 5, 5);
    EXPECT_EQ(in[2 * 5 + 2], 1.0f);
    EXPECT_EQ(in[0], 0.0f);
    // No site at all: far everywhere; nearest indices all 0.
    Image empty(3, 2);
    EXPECT_EQ(outside_distance_map(empty.shape(), 3, 2), std::vector<float>(6, kFar));
    EXPECT_EQ(nearest_shape_pixel_map(empty.shape(), 3, 2), std::vector<std::uint64_t>(6, 0));
    // Two sites equally near position 1: the earlier parabola wins the tie.
    Image two(3, 1);
    two.fill(0, 0, 1, 1, 0, 0, 0, 255).fill(2, 0, 3, 1, 0, 0, 0, 255);
    EXPECT_EQ(nearest_shape_pixel_map(two.shape(), 3, 1), (std::vector<std::uint64_t>{0, 0, 2}));
    std::vector<float> f = {kFar, 0.0f, kFar, kFar};
    distance_transform_1d(f);
    EXPECT_EQ(f, (std::vector<float>{1, 0, 1, 4}));
}

TEST(Stroke, BandWidthsAndDegenerateShapes) {
    using P = pr::StrokePosition;
    Image img(12, 12);
    img.fill(3, 3, 9, 9, 0, 0, 0, 255);
    const auto shape = img.shape();
    const auto empty = std::vector<std::uint8_t>(12 * 12 * 4, 0);
    // Size 1 draws a one-pixel band on its side of the edge; less counts as 1.
    const auto one = render_stroke_effect(shape, 12, 12, 1, P::Outside, kRed, 1);
    EXPECT_EQ(alpha(one, 12, 2, 5), 255);
    EXPECT_EQ(alpha(one, 12, 1, 5), 0);
    EXPECT_EQ(alpha(one, 12, 3, 5), 0);  // never over the opaque shape
    EXPECT_EQ(render_stroke_effect(shape, 12, 12, 0.5f, P::Outside, kRed, 1), one);
    const auto in = render_stroke_effect(shape, 12, 12, 1, P::Inside, kRed, 1);
    EXPECT_EQ(alpha(in, 12, 3, 5), 255);
    EXPECT_EQ(alpha(in, 12, 4, 5), 0);
    // Centred: half the width to each side.
    const auto centred = render_stroke_effect(shape, 12, 12, 2, P::Center, kRed, 1);
    EXPECT_EQ(alpha(centred, 12, 2, 5), 255);
    EXPECT_EQ(alpha(centred, 12, 3, 5), 255);
    EXPECT_EQ(alpha(centred, 12, 1, 5), 0);
    EXPECT_EQ(alpha(centred, 12, 4, 5), 0);
    // No edge inside the layer, or no shape: nothing for any position.
    Image full(6, 6);
    full.fill(0, 0, 6, 6, 0, 0, 0, 255);
    Image none(6, 6);
    for (const P p : {P::Inside, P::Center, P::Outside}) {
        EXPECT_EQ(render_stroke_effect(full.shape(), 6, 6, 4, p, kRed, 1), std::vector<std::uint8_t>(144, 0));
        EXPECT_EQ(render_stroke_effect(none.shape(), 6, 6, 4, p, kRed, 1), std::vector<std::uint8_t>(144, 0));
    }
    // Opacity 0.5 halves every alpha (rounded).
    const auto whole = render_stroke_effect(shape, 12, 12, 3, P::Outside, kRed, 1);
    const auto halved = render_stroke_effect(shape, 12, 12, 3, P::Outside, kRed, 0.5f);
    for (std::size_t i = 3; i < whole.size(); i += 4) EXPECT_LE(std::abs(halved[i] - whole[i] * 0.5), 1.0) << i;
    // Along an anti-aliased edge the band keeps its full strength: its width
    // is measured from the half-covered contour.
    Image soft(12, 1);
    soft.fill(0, 0, 4, 1, 0, 0, 0, 255);
    soft.fill(4, 0, 5, 1, 0, 0, 0, 100);
    const auto band = render_stroke_effect(soft.shape(), 12, 1, 3, P::Outside, kRed, 1);
    EXPECT_EQ(alpha(band, 12, 4, 0), 255);  // under the soft rim
    EXPECT_EQ(alpha(band, 12, 5, 0), 255);
    EXPECT_EQ(alpha(band, 12, 6, 0), 255);
    EXPECT_EQ(alpha(band, 12, 7, 0), 0);
}

TEST(Bevel, FlatLightAndDirection) {
    using pr::BevelDirection;
    using pr::BevelStyle;
    using pr::BevelTechnique;
    Image img(80, 80);
    img.fill(10, 10, 70, 70, 0, 0, 0, 255);
    const auto shape = img.shape();
    const auto render = [&](BevelStyle style, BevelDirection dir, float depth,
                            const std::optional<pr::ContourCurve>& contour = std::nullopt) {
        return render_bevel_emboss(shape, 6400, 80, 80, depth, 20, 0, 120, 30, dir, BevelTechnique::Smooth, style,
                                   {255, 255, 255, 255}, {0, 0, 0, 255}, contour);
    };
    // Depth 0: the band is flat and lit as a flat surface is, so it keeps its
    // colour: no highlight and no shadow, whichever way it faces.
    const std::vector<std::uint8_t> blank(std::size_t{80} * 80 * 4, 0);
    for (const BevelDirection dir : {BevelDirection::Up, BevelDirection::Down}) {
        const auto flat = render(BevelStyle::InnerBevel, dir, 0);
        EXPECT_EQ(flat.highlight, blank);
        EXPECT_EQ(flat.shadow, blank);
    }
    // Pillow and stroke embosses are drawn as the inner bevel.
    const auto lit = render(BevelStyle::InnerBevel, BevelDirection::Up, 100);
    for (const BevelStyle s : {BevelStyle::PillowEmboss, BevelStyle::StrokeEmboss}) {
        const auto same = render(s, BevelDirection::Up, 100);
        EXPECT_EQ(same.highlight, lit.highlight);
        EXPECT_EQ(same.shadow, lit.shadow);
    }
    // Light from the upper left (120 degrees): the top and left edges are lit
    // with no shadow, the bottom and right edges shaded with no highlight;
    // Down presses the bevel in and swaps them.
    const auto down = render(BevelStyle::InnerBevel, BevelDirection::Down, 100);
    const struct {
        const char* edge;
        std::uint32_t x, y;
    } lit_edges[] = {{"top", 40, 14}, {"left", 14, 40}}, shaded_edges[] = {{"bottom", 40, 65}, {"right", 65, 40}};
    for (const auto& e : lit_edges) {
        EXPECT_GT(alpha(lit.highlight, 80, e.x, e.y), 0) << e.edge;
        EXPECT_EQ(alpha(lit.shadow, 80, e.x, e.y), 0) << e.edge;
        EXPECT_GT(alpha(down.shadow, 80, e.x, e.y), 0) << e.edge;
        EXPECT_EQ(alpha(down.highlight, 80, e.x, e.y), 0) << e.edge;
    }
    for (const auto& e : shaded_edges) {
        EXPECT_GT(alpha(lit.shadow, 80, e.x, e.y), 0) << e.edge;
        EXPECT_EQ(alpha(lit.highlight, 80, e.x, e.y), 0) << e.edge;
        EXPECT_GT(alpha(down.highlight, 80, e.x, e.y), 0) << e.edge;
        EXPECT_EQ(alpha(down.shadow, 80, e.x, e.y), 0) << e.edge;
    }
    EXPECT_EQ(alpha(lit.highlight, 80, 40, 40) + alpha(lit.shadow, 80, 40, 40), 0);  // beyond the band
    EXPECT_EQ(alpha(lit.highlight, 80, 5, 40), 0);                                    // outside the shape
    // The outer bevel colours only outside the shape.
    const auto outer = render(BevelStyle::OuterBevel, BevelDirection::Up, 100);
    EXPECT_EQ(alpha(outer.highlight, 80, 40, 12), 0);
    EXPECT_GT(alpha(outer.highlight, 80, 40, 8) + alpha(outer.shadow, 80, 40, 8), 0);
    // An emboss rises from outside the edge up into the shape: its lit side
    // is lit on both sides of the edge, its shaded side shaded on both.
    const auto emboss = render(BevelStyle::Emboss, BevelDirection::Up, 100);
    for (const std::uint32_t x : {6u, 8u, 11u, 14u}) {
        EXPECT_GT(alpha(emboss.highlight, 80, x, 40), 0) << x;
        EXPECT_EQ(alpha(emboss.shadow, 80, x, 40), 0) << x;
    }
    for (const std::uint32_t x : {65u, 68u, 71u, 73u}) {
        EXPECT_GT(alpha(emboss.shadow, 80, x, 40), 0) << x;
        EXPECT_EQ(alpha(emboss.highlight, 80, x, 40), 0) << x;
    }
}

TEST(Bevel, OpaqueLayersAndContours) {
    using pr::BevelDirection;
    using pr::BevelStyle;
    Image full(8, 8);
    full.fill(0, 0, 8, 8, 0, 0, 0, 200);
    const auto cone_inverted = pr::contour_from_name("Cone-Inverted");
    const std::vector<std::uint8_t> blank(256, 0);
    for (const BevelStyle s : {BevelStyle::InnerBevel, BevelStyle::OuterBevel, BevelStyle::Emboss,
                               BevelStyle::PillowEmboss, BevelStyle::StrokeEmboss}) {
        const auto images =
            render_bevel_emboss(full.shape(), 64, 8, 8, 100, 5, 0, 120, 30, BevelDirection::Up,
                                pr::BevelTechnique::ChiselHard, s, {255, 255, 255, 255}, {0, 0, 0, 255}, cone_inverted);
        EXPECT_EQ(images.highlight, blank);
        EXPECT_EQ(images.shadow, blank);
    }
    // The exception: a smooth emboss with a contour that lifts 0 colours every
    // pixel at that value times its alpha, at the strongest tint a bevel lays.
    const auto lifted =
        render_bevel_emboss(full.shape(), 64, 8, 8, 100, 5, 0, 120, 30, BevelDirection::Up, pr::BevelTechnique::Smooth,
                            BevelStyle::Emboss, {255, 255, 255, 255}, {0, 0, 0, 255}, cone_inverted);
    EXPECT_EQ(at(lifted.highlight, 8, 4, 4), (Px{255, 255, 255, 78}));
    EXPECT_EQ(at(lifted.shadow, 8, 4, 4), (Px{0, 0, 0, 78}));
    // Contour values: linear inside a segment, a step takes its left end, and
    // values beyond the last point take the last y.
    const pr::ContourCurve step{{{0, 0}, {0.5f, 0}, {0.5f, 1}, {1, 1}}};
    EXPECT_EQ(contour_value(step, 0.25f), 0.0f);
    EXPECT_EQ(contour_value(step, 0.5f), 0.0f);
    EXPECT_EQ(contour_value(step, 0.75f), 1.0f);
    EXPECT_EQ(contour_value(*cone_inverted, 0.25f), 0.5f);
    EXPECT_EQ(contour_value(pr::ContourCurve{{{0.2f, 0.7f}}}, 0.9f), 0.7f);
}

}  // namespace
}  // namespace mesk::fx
