#include "mesk/composite/compositor.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <span>

#include "document.hpp"
#include "fixtures.hpp"
#include "mesk/blend/blend_pixel.hpp"
#include "mesk/fx/impasto.hpp"
#include "mesk/protocol/layer_style.hpp"
#include "mesk/support/log.hpp"
#include "mesk/support/parallel.hpp"

namespace mesk::composite {
namespace {

using blend::BlendMode;
using protocol::Layer;
using namespace testing;

constexpr std::uint32_t kRed = rgba(255, 0, 0, 255);
constexpr std::uint32_t kBlue = rgba(0, 0, 255, 255);
constexpr std::uint32_t kGrey = rgba(128, 128, 128, 255);

std::uint32_t at(std::span<const std::uint8_t> canvas, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
    return get(canvas, width, x, y);
}

TEST(Compositor, StacksLayersWithBlendModeOpacityAndPlacement) {
    Layer bottom = solid(4, 2, kBlue, 1);
    Layer half = solid(2, 1, kRed, 2);  // smaller than the canvas: only its own rectangle
    half.opacity = 0.5f;
    Layer pass_through = solid(1, 1, kGrey, 3);
    pass_through.blend_mode = BlendMode::PassThrough;  // a non-group draws as Normal
    const std::vector<Layer> layers = {bottom, half, pass_through};
    const auto out = composite_layers_parallel(layers, 4, 2);
    ASSERT_EQ(out.size(), 32u);
    EXPECT_EQ(at(out, 4, 0, 0), kGrey);
    EXPECT_EQ(at(out, 4, 1, 0), rgba(128, 0, 128, 255));
    EXPECT_EQ(at(out, 4, 2, 0), kBlue);
    EXPECT_EQ(at(out, 4, 0, 1), kBlue);
}

TEST(Compositor, TextLayersSitAtTheirOffsetsTowardZero) {
    Layer text = solid(12, 1, 0, 1);
    put(text.pixels, 12, 10, 0, kRed);  // column 10 lands on canvas column 0
    put(text.pixels, 12, 11, 0, kBlue);
    protocol::layer_data::Text data;
    data.offset_x = -10.7f;
    data.offset_y = 1.9f;
    text.data = data;
    text.layer_type = protocol::LayerType::Text;
    const auto out = composite_layers_parallel(std::vector<Layer>{text}, 3, 3);
    EXPECT_EQ(at(out, 3, 0, 1), kRed);
    EXPECT_EQ(at(out, 3, 1, 1), kBlue);
    EXPECT_EQ(at(out, 3, 0, 0), 0u);
    EXPECT_EQ(at(out, 3, 2, 1), 0u);
}

TEST(Compositor, ShortPixelBuffersReadAsTransparent) {
    Layer l = solid(2, 2, kRed, 1);
    l.pixels.resize(12);  // three pixels only
    const auto out = composite_layers_parallel(std::vector<Layer>{l}, 2, 2);
    EXPECT_EQ(at(out, 2, 0, 1), kRed);
    EXPECT_EQ(at(out, 2, 1, 1), 0u);
    EXPECT_TRUE(composite_layers_parallel(std::vector<Layer>{l}, 0, 5).empty());
}

TEST(Compositor, LayerMasks) {
    struct Case {
        std::optional<protocol::MaskBounds> bounds;
        std::uint8_t fallback;
        std::array<std::uint32_t, 3> expected;  // canvas columns 0..2 of row 0
    };
    // Mask bytes for columns 1 and 2: 0 and 255.
    const Case cases[] = {
        {std::nullopt, 0, {kBlue, kRed, kBlue}},                        // no bounds: the layer from its origin
        {protocol::MaskBounds{0, 1, 1, 3}, 0, {kBlue, kBlue, kRed}},     // outside takes the default
        {protocol::MaskBounds{0, 1, 1, 3}, 255, {kRed, kBlue, kRed}},
        {protocol::MaskBounds{0, -1, 1, 3}, 128, {rgba(128, 0, 127, 255), rgba(128, 0, 127, 255), rgba(128, 0, 127, 255)}},
    };
    for (const auto& c : cases) {
        Layer top = solid(3, 1, kRed, 2);
        top.mask = mesk::PixelBytes{0, 255};
        top.mask_bounds = c.bounds;
        top.mask_default_color = c.fallback;
        const auto out = composite_layers_parallel(std::vector<Layer>{solid(3, 1, kBlue, 1), top}, 3, 1);
        for (std::uint32_t x = 0; x < 3; ++x) EXPECT_EQ(at(out, 3, x, 0), c.expected[x]) << x;
    }
}

TEST(Compositor, FlatClipping) {
    // Base: left pixel opaque, right pixel alpha 51. Clipped red on top.
    Layer base = solid(2, 1, kBlue, 1);
    put(base.pixels, 2, 1, 0, rgba(0, 0, 255, 51));
    base.visible = false;           // hidden bases still clip
    base.opacity = 0.0f;            // their opacity does not matter
    base.mask = mesk::PixelBytes{0, 0};
    base.mask_bounds = protocol::MaskBounds{0, 0, 1, 2};
    Layer clipped = solid(2, 1, kRed, 2);
    clipped.clipping_mask = true;
    auto out = composite_layers_parallel(std::vector<Layer>{base, clipped}, 2, 1);
    EXPECT_EQ(at(out, 2, 0, 0), kRed);
    EXPECT_EQ(at(out, 2, 1, 0), rgba(255, 0, 0, 51));

    // A clipped layer at the bottom, or above only clipped layers, is not drawn.
    Layer second = clipped;
    out = composite_layers_parallel(std::vector<Layer>{clipped, second}, 2, 1);
    EXPECT_EQ(at(out, 2, 0, 0), 0u);
}

TEST(Compositor, ClippingToATextBaseUsesTheBaseOrigin) {
    Layer text = solid(1, 1, kBlue, 1);
    protocol::layer_data::Text data;
    data.offset_x = 1.0f;
    text.data = data;
    text.layer_type = protocol::LayerType::Text;
    Layer clipped = solid(3, 1, kRed, 2);
    clipped.clipping_mask = true;
    const auto out = composite_layers_parallel(std::vector<Layer>{text, clipped}, 3, 1);
    EXPECT_EQ(at(out, 3, 0, 0), 0u);
    EXPECT_EQ(at(out, 3, 1, 0), kRed);
    EXPECT_EQ(at(out, 3, 2, 0), 0u);
}

// A text layer is held in a buffer the size of its text: its shadow and its
// outside stroke reach past that box and are drawn whole, also when only the
// part of the canvas beside the text is drawn again.
TEST(Compositor, TextEffectsReachPastTheTextsBox) {
    namespace st = protocol::style;
    constexpr std::uint32_t kStrokeBlue = rgba(0, 0, 255, 255);
    struct Case {
        const char* what;
        protocol::LayerStyle style;
        std::vector<std::array<std::uint32_t, 2>> outside;  // canvas pixels the effect covers
    };
    const Case cases[] = {
        {"outside stroke",
         st::Stroke{true, 2.0f, "Outside", 1.0f, {0, 0, 255, 255}, "Normal"},
         {{3, 4}, {2, 5}, {6, 5}, {4, 2}, {5, 7}}},
        {"drop shadow below",
         st::DropShadow{true, 1.0f, 90.0f, 4.0f, 0.0f, 0.0f, {0, 0, 255, 255}, "Normal"},
         {{4, 8}, {5, 9}}},
    };
    for (const auto& c : cases) {
        Layer text = solid(2, 2, kRed, 1);
        protocol::layer_data::Text data;
        data.offset_x = 4.0f;
        data.offset_y = 4.0f;
        text.data = data;
        text.layer_type = protocol::LayerType::Text;
        text.styles.push_back(c.style);
        const std::vector<Layer> layers{text};
        const auto out = composite_layers_parallel(layers, 12, 12);
        EXPECT_EQ(at(out, 12, 4, 4), kRed) << c.what;
        for (const auto& [x, y] : c.outside)
            EXPECT_EQ(at(out, 12, x, y), kStrokeBlue) << c.what << " at " << x << "," << y;
        // Only the rows below the text drawn again: the effect there still shows.
        std::vector<std::uint8_t> part(12 * 12 * 4, 0);
        composite_layers_into(layers, 12, 12, 0, 6, 12, 12, part);
        for (const auto& [x, y] : c.outside)
            if (y >= 6) EXPECT_EQ(at(part, 12, x, y), kStrokeBlue) << c.what << " redrawn at " << x << "," << y;
    }
}

// The effects drawn inside a text see the transparent canvas around its
// box: a text whose box ends at its ink is drawn as the same text in a box
// with room around it. (A glow or shadow inside, an inside stroke, a satin
// or an inner bevel were missing or weaker along such a box's edges.)
TEST(Compositor, TextEffectsInsideDoNotDependOnTheTextsBox) {
    namespace st = protocol::style;
    const protocol::Color white{255, 255, 255, 255}, black{0, 0, 0, 255};
    st::BevelEmboss bevel;
    bevel.enabled = true, bevel.depth = 300.0f, bevel.size = 3.0f, bevel.angle = 120.0f, bevel.altitude = 30.0f;
    bevel.style = "InnerBevel", bevel.technique = "Smooth", bevel.direction = "Up";
    bevel.highlight_color = white, bevel.highlight_opacity = 1.0f, bevel.highlight_blend_mode = "Normal";
    bevel.shadow_color = black, bevel.shadow_opacity = 1.0f, bevel.shadow_blend_mode = "Normal";
    const std::pair<const char*, protocol::LayerStyle> styles[] = {
        {"inner glow", st::InnerGlow{true, 1.0f, 0.0f, 4.0f, white, "Normal"}},
        {"inner shadow", st::InnerShadow{true, 1.0f, 120.0f, 2.0f, 0.0f, 3.0f, white, "Normal"}},
        {"inside stroke", st::Stroke{true, 2.0f, "Inside", 1.0f, white, "Normal"}},
        {"satin", st::Satin{true, 1.0f, 19.0f, 2.0f, 3.0f, black, false}},
        {"inner bevel", bevel},
    };
    constexpr std::uint32_t W = 16, Pad = 3;
    const auto text_at = [](Layer l, float x) {
        protocol::layer_data::Text data;
        data.offset_x = data.offset_y = x;
        l.data = data;
        l.layer_type = protocol::LayerType::Text;
        return l;
    };
    for (const auto& [what, style] : styles) {
        Layer tight = text_at(solid(8, 8, kRed, 1), 4.0f);
        Layer roomy = text_at(solid(8 + 2 * Pad, 8 + 2 * Pad, 0, 1), 4.0f - Pad);
        for (std::uint32_t y = 0; y < 8; ++y)
            for (std::uint32_t x = 0; x < 8; ++x) put(roomy.pixels, roomy.width, x + Pad, y + Pad, kRed);
        const auto plain = composite_layers_parallel(std::vector<Layer>{roomy}, W, W);
        tight.styles.push_back(style);
        roomy.styles.push_back(style);
        const auto want = composite_layers_parallel(std::vector<Layer>{roomy}, W, W);
        EXPECT_NE(want, plain) << what << " shows";
        EXPECT_EQ(composite_layers_parallel(std::vector<Layer>{tight}, W, W), want) << what;
    }
}

TEST(GroupTree, ChildrenClipBasesDividersAndBrokenLinks) {
    Layer a = solid(1, 1, kBlue, 1);
    Layer g = group(10);
    Layer c = solid(1, 1, kRed, 2);
    c.clipping_mask = true;
    Layer divider = solid(1, 1, kRed, 3);
    divider.is_section_divider = true;
    divider.parent_id = 10;
    Layer orphan = child(solid(1, 1, kRed, 4), 999);  // unknown parent: root
    Layer inner = child(solid(1, 1, kRed, 5), 10);
    g.parent_id = 10;  // a group that names itself is not its own parent
    const std::vector<Layer> layers = {inner, divider, a, g, c, orphan};
    const auto tree = build_group_tree(layers);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->children[3], (std::vector<std::size_t>{0}));
    EXPECT_EQ(tree->root(), (std::vector<std::size_t>{2, 3, 4, 5}));
    // C clips to A: the group in between neither is a base nor ends the run.
    EXPECT_EQ(tree->clip_base[4], std::optional<std::size_t>(2));
    EXPECT_FALSE(build_group_tree(std::vector<Layer>{a, c}));
}

TEST(GroupTree, ParentCycleIsBrokenWhereFound) {
    Layer g1 = child(group(1), 2);
    Layer g2 = child(group(2), 1);
    Layer leaf = child(solid(1, 1, kRed, 3), 1);
    const auto tree = build_group_tree(std::vector<Layer>{leaf, g1, g2});
    ASSERT_TRUE(tree);
    // g1 (index 1) walks 1 -> 2 -> 1 and moves to the root; g2 stays in g1.
    EXPECT_EQ(tree->root(), (std::vector<std::size_t>{1}));
    EXPECT_EQ(tree->children[1], (std::vector<std::size_t>{0, 2}));
}

TEST(Groups, ClippedLayerAboveAGroupOnlyClipsToARasterBelowIt) {
    Layer a = solid(1, 1, kBlue, 1);
    Layer g = group(10);
    Layer inside = child(solid(1, 1, rgba(0, 0, 0, 0), 11), 10);
    Layer c = solid(1, 1, kRed, 2);
    c.clipping_mask = true;
    auto out = composite_layers_parallel(std::vector<Layer>{a, inside, g, c}, 1, 1);
    EXPECT_EQ(at(out, 1, 0, 0), kRed);
    out = composite_layers_parallel(std::vector<Layer>{inside, g, c}, 1, 1);
    EXPECT_EQ(at(out, 1, 0, 0), 0u);
}

TEST(Groups, PassThroughLetsChildrenSeeTheBackdropIsolationDoesNot) {
    Layer below = solid(1, 1, kGrey, 1);
    Layer darken = child(solid(1, 1, rgba(128, 128, 128, 255), 2), 10);
    darken.blend_mode = BlendMode::Multiply;
    const std::uint32_t multiplied = blend::blend_pixel(kGrey, kGrey, 3, 1.0f);

    auto out = composite_layers_parallel(std::vector<Layer>{below, darken, group(10)}, 1, 1);
    EXPECT_EQ(at(out, 1, 0, 0), multiplied);
    // Isolated: Multiply over the group's empty buffer gives the child itself.
    out = composite_layers_parallel(std::vector<Layer>{below, darken, group(10, BlendMode::Normal)}, 1, 1);
    EXPECT_EQ(at(out, 1, 0, 0), kGrey);
}

TEST(Groups, PassThroughContainingAnAdjustmentIsIsolated) {
    protocol::Adjustment invert{protocol::adjustment::Curves{{255, 0}, {255, 0}, {255, 0}}};
    Layer below = solid(2, 1, kBlue, 1);
    Layer content = child(solid(1, 1, kRed, 2), 11);
    Layer adjust = child(Layer{}, 11);
    adjust.adjustment = invert;
    adjust.visible = true;
    Layer nested = child(group(11, BlendMode::PassThrough), 10);
    for (bool hidden_adjustment : {false, true}) {
        adjust.visible = !hidden_adjustment;
        const std::vector<Layer> layers = {below, content, adjust, nested, group(10)};
        const auto out = composite_layers_parallel(layers, 2, 1);
        // Column 1: nothing of the group; the blue below is not inverted.
        EXPECT_EQ(at(out, 2, 1, 0), kBlue);
        // Column 0: the group's own red, inverted when the adjustment is shown.
        EXPECT_EQ(at(out, 2, 0, 0), hidden_adjustment ? kRed : rgba(0, 255, 255, 255));
    }
}

TEST(Groups, OpacityVisibilityAndPassThroughMix) {
    struct Case {
        float opacity;
        bool visible;
        BlendMode mode;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {0.5f, true, BlendMode::PassThrough, rgba(128, 0, 128, 255)},
        {0.5f, true, BlendMode::Normal, rgba(128, 0, 128, 255)},
        {2.0f, true, BlendMode::PassThrough, kRed},
        {1.0f, false, BlendMode::Normal, kBlue},
        {0.0f, true, BlendMode::Normal, kBlue},
        {NAN, true, BlendMode::PassThrough, kBlue},
        {INFINITY, true, BlendMode::Normal, kBlue},
    };
    for (const auto& c : cases) {
        Layer g = group(10, c.mode);
        g.opacity = c.opacity;
        g.visible = c.visible;
        const std::vector<Layer> layers = {solid(1, 1, kBlue, 1), child(solid(1, 1, kRed, 2), 10), g};
        EXPECT_EQ(at(composite_layers_parallel(layers, 1, 1), 1, 0, 0), c.expected)
            << c.opacity << " " << c.visible << " " << blend::blend_mode_name(c.mode);
    }
}

TEST(Groups, GroupMaskLimitsTheGroup) {
    for (BlendMode mode : {BlendMode::Normal, BlendMode::PassThrough}) {
        Layer g = group(10, mode);
        g.mask = mesk::PixelBytes{255, 0};
        g.mask_bounds = protocol::MaskBounds{0, 0, 1, 2};
        const std::vector<Layer> layers = {solid(2, 1, kBlue, 1), child(solid(2, 1, kRed, 2), 10), g};
        const auto out = composite_layers_parallel(layers, 2, 1);
        EXPECT_EQ(at(out, 2, 0, 0), kRed);
        EXPECT_EQ(at(out, 2, 1, 0), kBlue);
    }
}

TEST(Groups, SectionDividersAreNeverDrawnWithGroups) {
    Layer divider = solid(1, 1, kRed, 3);
    divider.is_section_divider = true;
    EXPECT_EQ(at(composite_layers_parallel(std::vector<Layer>{divider, group(10)}, 1, 1), 1, 0, 0), 0u);
    // Without groups a divider that is not of the group kind is an ordinary layer.
    EXPECT_EQ(at(composite_layers_parallel(std::vector<Layer>{divider}, 1, 1), 1, 0, 0), kRed);
}

TEST(Groups, ClippedChildDrawsLikeMakeClippedLayer) {
    Layer base = noise(6, 5, 1, 1);
    Layer clipped = noise(6, 5, 2, 2);
    clipped.clipping_mask = true;
    clipped.blend_mode = BlendMode::Screen;
    clipped.fill_opacity = 0.6f;
    clipped.mask = mesk::PixelBytes(30, 200);
    clipped.mask_bounds = protocol::MaskBounds{1, 1, 4, 5};
    const std::vector<Layer> in_group = {child(base, 10), child(clipped, 10), group(10, BlendMode::Normal)};
    const Layer copy = make_clipped_layer(clipped, base);
    EXPECT_FALSE(copy.clipping_mask);
    EXPECT_EQ(copy.fill_opacity, 1.0f);
    const std::vector<Layer> by_hand = {child(base, 10), child(copy, 10), group(10, BlendMode::Normal)};
    EXPECT_EQ(composite_layers_parallel(in_group, 6, 5), composite_layers_parallel(by_hand, 6, 5));
}

TEST(Effects, FillOpacityAndTheEffectCache) {
    Layer l = solid(2, 1, kRed, 1);
    l.fill_opacity = 0.5f;
    auto out = composite_layers_parallel(std::vector<Layer>{l}, 2, 1);
    EXPECT_EQ(at(out, 2, 0, 0), rgba(255, 0, 0, 128));

    // A cache recorded at the layer's size is drawn in place of its pixels; one
    // of another size is ignored and the effects are rendered afresh.
    std::vector<Layer> layers = {solid(2, 1, kRed, 1)};
    Layer& cached = layers[0];  // copies of a layer start with an empty cache
    cached.styles.push_back(protocol::LayerStyle{protocol::style::ColorOverlay{}});
    cached.effect_cache.store({std::vector<std::uint8_t>(8, 0x11), 2, 1});
    out = composite_layers_parallel(layers, 2, 1);
    EXPECT_EQ(at(out, 2, 1, 0), 0x11111111u);
    cached.effect_cache.store({std::vector<std::uint8_t>(4, 0x11), 1, 1});
    out = composite_layers_parallel(layers, 2, 1);
    EXPECT_EQ(at(out, 2, 1, 0), kRed);
}

TEST(Effects, ImpastoLightsAPrivateCopyOfTheLayer) {
    Layer l = noise(9, 7, 3, 1);
    std::vector<std::uint8_t> heights(63);
    for (std::size_t i = 0; i < heights.size(); ++i) heights[i] = static_cast<std::uint8_t>(i * 37);
    l.heightmap = heights;
    l.impasto_depth = 1.0f;
    l.impasto_angle = 30.0f;
    l.impasto_altitude = 20.0f;
    const Layer before = l;
    Layer lit = l;
    lit.heightmap.reset();
    fx::apply_impasto(lit.pixels, 9, 7, 0, 0, 9, 7, heights, 1.0f, 30.0f, 20.0f);
    ASSERT_NE(lit.pixels, l.pixels);
    const std::vector<Layer> layers = {l};
    EXPECT_EQ(composite_layers_parallel(layers, 9, 7), composite_layers_parallel(std::vector<Layer>{lit}, 9, 7));
    EXPECT_EQ(layers[0].pixels, before.pixels);
    // A height map of another size is ignored.
    l.heightmap->pop_back();
    Layer plain = before;
    plain.heightmap.reset();
    EXPECT_EQ(composite_layers_parallel(std::vector<Layer>{l}, 9, 7),
              composite_layers_parallel(std::vector<Layer>{plain}, 9, 7));
}

TEST(Compositor, NanLayerOpacityDrawsNothing) {
    Layer top = solid(1, 1, kRed, 2);
    top.opacity = NAN;
    const auto out = composite_layers_parallel(std::vector<Layer>{solid(1, 1, kBlue, 1), top}, 1, 1);
    EXPECT_EQ(at(out, 1, 0, 0), kBlue);
}

TEST(Adjustments, ApplyToTheWholeRectangleWhateverTheirSize) {
    Layer adjust;
    adjust.adjustment = protocol::Adjustment{protocol::adjustment::HueSaturation{180, 0, 0}};
    std::vector<Layer> layers = {solid(3, 2, kRed, 1), adjust};
    layers[0].pixels[3] = 0;  // a transparent pixel keeps all four bytes
    layers[0].pixels[0] = 255;
    auto out = composite_layers_parallel(layers, 3, 2);
    EXPECT_EQ(at(out, 3, 0, 0), 0u);  // blended transparent source leaves the zero canvas
    EXPECT_EQ(at(out, 3, 2, 1), rgba(0, 255, 255, 255));
    std::vector<std::uint8_t> canvas(24, 0);
    put(canvas, 3, 0, 0, rgba(9, 8, 7, 0));
    put(canvas, 3, 1, 0, kRed);
    composite_layers_into(std::vector<Layer>{adjust}, 3, 2, 0, 0, 3, 2, canvas);
    EXPECT_EQ(at(canvas, 3, 0, 0), rgba(9, 8, 7, 0));
    EXPECT_EQ(at(canvas, 3, 1, 0), rgba(0, 255, 255, 255));
}

// An adjustment clipped to the layer below changes that layer alone: only
// where the base shows, by its alpha, and nothing of what lies beneath it;
// with no base to clip to it changes nothing. Flat documents and documents
// with groups go the same way.
TEST(Adjustments, AClippedAdjustmentChangesOnlyItsBase) {
    Layer backdrop = solid(3, 1, kBlue, 1);
    Layer base = solid(3, 1, kRed, 2);
    put(base.pixels, 3, 1, 0, rgba(255, 0, 0, 128));
    put(base.pixels, 3, 2, 0, rgba(255, 0, 0, 0));
    Layer adjust;
    adjust.id = 3;
    adjust.adjustment = protocol::Adjustment{protocol::adjustment::HueSaturation{180, 0, 0}};
    adjust.clipping_mask = true;
    Layer group;
    group.id = 4;
    group.layer_type = protocol::LayerType::Group;
    for (const bool grouped : {false, true}) {
        SCOPED_TRACE(grouped ? "with a group" : "flat");
        std::vector<Layer> layers = {backdrop, base, adjust};
        if (grouped) layers.push_back(group);
        const auto out = composite_layers_parallel(layers, 3, 1);
        EXPECT_EQ(at(out, 3, 0, 0), rgba(0, 255, 255, 255));  // the red base turned cyan
        // Half-covered: (128, 0, 127) mixed half-way with its turn (0, 128, ~5).
        const std::uint32_t half = at(out, 3, 1, 0);
        EXPECT_EQ(half & 0xFFu, 64u);
        EXPECT_EQ((half >> 8) & 0xFFu, 64u);
        EXPECT_NEAR(double((half >> 16) & 0xFFu), 66.0, 2.0);
        EXPECT_EQ(at(out, 3, 2, 0), kBlue);  // the backdrop beside the base untouched
        std::vector<std::uint8_t> canvas(12, 0);
        put(canvas, 3, 0, 0, kRed);
        composite_layers_into(std::vector<Layer>{adjust}, 3, 1, 0, 0, 3, 1, canvas);
        EXPECT_EQ(at(canvas, 3, 0, 0), kRed);  // no base below: nothing changes
    }
}

TEST(Logging, FlatDocumentsLogStartInputsAndDone) {
    {
        log::Capture capture;
        composite_layers_parallel(std::vector<Layer>{solid(2, 2, kRed, 1)}, 2, 2);
        EXPECT_TRUE(capture.contains("[composite_layers_parallel] START: 1 layers, canvas=2x2, px_count=4"));
        EXPECT_TRUE(capture.contains("[composite_layers_parallel] input layer[0]: name='layer 1' visible=true w=2 "
                                     "h=2 opacity=1 blend=Normal clip=false pixels_len=16"));
        EXPECT_TRUE(capture.contains("[composite_layers_parallel] DONE: output non_zero_alpha=4/4 (100%)"));
    }
    log::Capture grouped;
    composite_layers_parallel(std::vector<Layer>{child(solid(2, 2, kRed, 1), 10), group(10)}, 2, 2);
    EXPECT_FALSE(grouped.contains("[composite_layers_parallel]"));
}

TEST(Compositor, FlatStackMatchesPixelByPixelBlending) {
    // Every per-pixel mode with masks, clipping and opacity, checked against
    // blend_pixel applied one pixel at a time.
    constexpr std::uint32_t w = 37, h = 9;
    std::vector<Layer> layers = {noise(w, h, 1, 1)};
    for (std::uint32_t m = 2; m < 27; ++m) {
        Layer l = noise(w, h, m, m);
        l.blend_mode = static_cast<BlendMode>(m);
        l.opacity = 0.3f + 0.025f * static_cast<float>(m);
        l.clipping_mask = m % 4 == 0;
        if (m % 3 == 0) {
            l.mask = mesk::PixelBytes(20 * 5, 0);
            for (std::size_t i = 0; i < l.mask->size(); ++i) (*l.mask)[i] = static_cast<std::uint8_t>(i * 41);
            l.mask_bounds = protocol::MaskBounds{2, 5, 7, 25};
            l.mask_default_color = static_cast<std::uint8_t>(m * 9);
        }
        layers.push_back(std::move(l));
    }
    std::vector<std::uint8_t> expected(std::size_t{w} * h * 4, 0);
    std::size_t base = 0;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const Layer& l = layers[i];
        if (!l.clipping_mask) base = i;
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) {
                std::uint32_t src = get(l.pixels, w, x, y);
                std::uint32_t a = src >> 24;
                std::uint32_t m = 255;
                if (l.mask) {
                    const bool inside = x >= 5 && x < 25 && y >= 2 && y < 7;
                    m = inside ? (*l.mask)[(y - 2) * 20 + (x - 5)] : l.mask_default_color;
                }
                if (l.clipping_mask) a = static_cast<std::uint32_t>(std::lround(a * (get(layers[base].pixels, w, x, y) >> 24) / 255.0));
                if (m == 0 || a == 0) continue;
                src = (src & 0xFFFFFF) | a << 24;
                put(expected, w, x, y,
                    blend::blend_pixel(get(expected, w, x, y), src, static_cast<std::uint32_t>(l.blend_mode),
                                       static_cast<float>(m) / 255.0f * l.opacity));
            }
    }
    EXPECT_EQ(composite_layers_parallel(layers, w, h), expected);
}

TEST(Parallel, RowParallelCompositeEqualsSingleThreaded) {
    constexpr std::uint32_t w = 301, h = 257;  // more than 65,536 pixels
    const auto layers = busy_document(w, h);
    const auto parallel = composite_layers_parallel(layers, w, h);
    const bool was = mesk::parallel::set_serial(true);
    const auto serial = composite_layers_parallel(layers, w, h);
    mesk::parallel::set_serial(was);
    EXPECT_EQ(parallel, serial);
}

TEST(CompositeInto, TouchesOnlyTheRectangleAndMatchesTheFullComposite) {
    constexpr std::uint32_t w = 61, h = 47;
    const auto layers = busy_document(w, h);
    const auto full = composite_layers_parallel(layers, w, h);
    std::vector<std::uint8_t> canvas(std::size_t{w} * h * 4, 0xAB);
    // Clear the rectangle first: composite_layers_into blends over what is there.
    const std::uint32_t x0 = 13, y0 = 5, x1 = 40, y1 = 90;  // y1 beyond the canvas
    for (std::uint32_t y = y0; y < h; ++y)
        for (std::uint32_t x = x0; x < x1; ++x) put(canvas, w, x, y, 0);
    composite_layers_into(layers, w, h, x0, y0, x1, y1, canvas);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const bool inside = x >= x0 && x < x1 && y >= y0;
            ASSERT_EQ(at(canvas, w, x, y), inside ? at(full, w, x, y) : 0xABABABABu) << x << "," << y;
        }
}

TEST(CanvasRegion, CopiesTheRectangleTightly) {
    std::vector<std::uint8_t> canvas(3 * 2 * 4);
    for (std::size_t i = 0; i < canvas.size(); ++i) canvas[i] = static_cast<std::uint8_t>(i);
    const auto region = copy_canvas_region(canvas, 3, 1, 0, 3, 2);
    const std::vector<std::uint8_t> expected = {4, 5, 6, 7, 8, 9, 10, 11, 16, 17, 18, 19, 20, 21, 22, 23};
    EXPECT_EQ(region, expected);
    EXPECT_TRUE(copy_canvas_region(canvas, 3, 2, 0, 1, 2).empty());
}

}  // namespace
}  // namespace mesk::composite
