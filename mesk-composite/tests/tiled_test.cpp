#include "mesk/composite/tiled.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <span>

#include "document.hpp"
#include "fixtures.hpp"
#include "mesk/composite/compositor.hpp"
#include "mesk/protocol/layer_effect.hpp"
#include "mesk/protocol/layer_style.hpp"
#include "mesk/support/parallel.hpp"

namespace mesk::composite {
namespace {

using blend::BlendMode;
using protocol::Layer;
using tile::TiledLayer;
using namespace testing;

using TileList = std::vector<std::optional<TiledLayer>>;

constexpr std::uint32_t kRed = rgba(255, 0, 0, 255);
constexpr std::uint32_t kBlue = rgba(0, 0, 255, 255);
constexpr std::uint32_t kGreen = rgba(0, 255, 0, 255);

TileList tiles_for(const std::vector<Layer>& layers) {
    TileList tiles;
    for (const auto& l : layers) tiles.emplace_back(TiledLayer::from_pixels(l.pixels, l.width, l.height));
    return tiles;
}

// Recomposites the rectangle over a cleared backdrop of a canvas that is
// 0xCD everywhere else.
std::vector<std::uint8_t> recomposite(const std::vector<Layer>& layers, const TileList& tiles, std::uint32_t w,
                                      std::uint32_t h, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
                                      std::uint32_t y1) {
    std::vector<std::uint8_t> canvas(std::size_t{w} * h * 4, 0xCD);
    for (std::uint32_t y = y0; y < std::min(y1, h); ++y)
        for (std::uint32_t x = x0; x < std::min(x1, w); ++x) put(canvas, w, x, y, 0);
    composite_tiled(layers, tiles, w, h, x0, y0, x1, y1, canvas);
    return canvas;
}

void expect_matches_full(std::span<const std::uint8_t> tiled, std::span<const std::uint8_t> full,
                         std::uint32_t w, std::uint32_t h, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
                         std::uint32_t y1) {
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
            ASSERT_EQ(get(tiled, w, x, y), inside ? get(full, w, x, y) : 0xCDCDCDCDu)
                << "pixel " << x << "," << y << " of rectangle " << x0 << "," << y0 << "-" << x1 << "," << y1;
        }
}

TEST(Tiled, RectangleEqualsTheFullComposite) {
    constexpr std::uint32_t w = 600, h = 530;
    const auto layers = busy_document(w, h);
    TileList tiles = tiles_for(layers);
    tiles[3].reset();        // an absent entry reads the layer's pixels
    tiles.resize(20);        // layers past the end of the slice do too
    const auto full = composite_layers_parallel(layers, w, h);
    struct R {
        std::uint32_t x0, y0, x1, y1;
    };
    // Small and large rectangles (both sides of 65,536 pixels), across tile
    // borders, and one reaching past the canvas (clamped).
    for (const R r : {R{250, 240, 270, 300}, R{0, 0, 256, 256}, R{100, 37, 599, 529}, R{500, 400, 9000, 9000}}) {
        const auto got = recomposite(layers, tiles, w, h, r.x0, r.y0, r.x1, r.y1);
        expect_matches_full(got, full, w, h, r.x0, r.y0, std::min(r.x1, w), std::min(r.y1, h));
    }
}

TEST(Tiled, RowParallelEqualsSingleThreaded) {
    constexpr std::uint32_t w = 300, h = 260;
    const auto layers = busy_document(w, h);
    const TileList tiles = tiles_for(layers);
    const auto parallel = recomposite(layers, tiles, w, h, 0, 0, w, h);
    const bool was = mesk::parallel::set_serial(true);
    const auto serial = recomposite(layers, tiles, w, h, 0, 0, w, h);
    mesk::parallel::set_serial(was);
    EXPECT_EQ(parallel, serial);
}

TEST(Tiled, EmptyOrOutsideRectanglesChangeNothing) {
    const std::vector<Layer> layers = {solid(4, 4, kRed, 1)};
    const TileList tiles = tiles_for(layers);
    std::vector<std::uint8_t> canvas(4 * 4 * 4, 7);
    const auto before = canvas;
    composite_tiled(layers, tiles, 4, 4, 4, 0, 9, 4, canvas);
    composite_tiled(layers, tiles, 4, 4, 2, 2, 2, 4, canvas);
    composite_tiled(layers, tiles, 4, 4, 0, 3, 4, 1, canvas);
    EXPECT_EQ(canvas, before);
    // A buffer too small for the stated canvas is left alone, also when the
    // canvas size in bytes overflows 64 bits.
    composite_tiled(layers, tiles, 5, 4, 0, 0, 5, 4, canvas);
    composite_tiled(layers, tiles, 0x80000000u, 0x80000000u, 0, 0, 2, 2, canvas);
    composite_layers_into(layers, 0x80000000u, 0x80000000u, 0, 0, 2, 2, canvas);
    EXPECT_EQ(canvas, before);
    EXPECT_TRUE(composite_layers_parallel(layers, 0xFFFFFFFFu, 0xFFFFFFFFu).empty());
}

TEST(Tiled, OnlyMarkedTilesOfTheLayerAreRead) {
    Layer l = solid(300, 2, kRed, 1);
    // A map that marks only the second tile: the layer's own pixels are drawn
    // there, and nothing in the first.
    Layer other = solid(300, 2, 0, 1);
    put(other.pixels, 300, 260, 1, kGreen);
    TileList tiles;
    tiles.emplace_back(TiledLayer::from_pixels(other.pixels, 300, 2));
    auto out = recomposite({l}, tiles, 300, 2, 0, 0, 300, 2);
    EXPECT_EQ(get(out, 300, 299, 0), kRed);
    EXPECT_EQ(get(out, 300, 255, 1), 0u);

    // A tiled layer without tiles draws nothing, whatever the pixels hold.
    tiles[0] = TiledLayer(300, 2);
    out = recomposite({l}, tiles, 300, 2, 250, 0, 300, 2);
    EXPECT_EQ(get(out, 300, 260, 0), 0u);

    // Text layers are always read whole at their origin.
    protocol::layer_data::Text text;
    text.offset_x = 1.0f;
    l.data = text;
    l.layer_type = protocol::LayerType::Text;
    tiles[0] = TiledLayer::from_pixels(other.pixels, 300, 2);
    out = recomposite({l}, tiles, 300, 2, 0, 0, 300, 2);
    EXPECT_EQ(get(out, 300, 0, 0), 0u);
    EXPECT_EQ(get(out, 300, 1, 0), kRed);
    // Text content on a layer of another kind: its tiles are read, and tiles
    // always start at the canvas corner.
    l.layer_type = protocol::LayerType::Raster;
    put(l.pixels, 300, 256, 0, kBlue);
    out = recomposite({l}, tiles, 300, 2, 0, 0, 300, 2);
    EXPECT_EQ(get(out, 300, 256, 0), kBlue);
    EXPECT_EQ(get(out, 300, 257, 0), kRed);
    EXPECT_EQ(get(out, 300, 1, 0), 0u);
}

TEST(Tiled, OnlyEnabledEffectEntriesCount) {
    std::vector<Layer> layers = {solid(2, 1, kRed, 1)};
    layers[0].styles.push_back(protocol::LayerStyle{protocol::style::Stroke{}});  // disabled
    // A map without tiles: the layer draws nothing unless effect pixels
    // replace it.
    TileList tiles;
    tiles.emplace_back(TiledLayer(2, 1));
    // The disabled style does not make effect pixels.
    EXPECT_EQ(get(recomposite(layers, tiles, 2, 1, 0, 0, 2, 1), 2, 0, 0), 0u);
    // Enabled: the effect pixels (here the cached ones) replace tiles and pixels.
    std::get<protocol::style::Stroke>(layers[0].styles[0]).enabled = true;
    layers[0].effect_cache.store({std::vector<std::uint8_t>(8, 0x22), 2, 1});
    EXPECT_EQ(get(recomposite(layers, tiles, 2, 1, 0, 0, 2, 1), 2, 1, 0), 0x22222222u);
}

TEST(Tiled, ClippingAndAdjustments) {
    Layer base = solid(2, 1, kBlue, 1);
    put(base.pixels, 2, 1, 0, rgba(0, 0, 255, 51));
    base.visible = false;
    Layer clipped = solid(2, 1, kRed, 2);
    clipped.clipping_mask = true;
    std::vector<Layer> layers = {base, clipped};
    auto out = recomposite(layers, tiles_for(layers), 2, 1, 0, 0, 2, 1);
    EXPECT_EQ(get(out, 2, 0, 0), kRed);
    EXPECT_EQ(get(out, 2, 1, 0), rgba(255, 0, 0, 51));
    layers = {clipped};  // no base: not drawn
    out = recomposite(layers, tiles_for(layers), 2, 1, 0, 0, 2, 1);
    EXPECT_EQ(get(out, 2, 0, 0), 0u);

    // An adjustment clipped to an opaque base adjusts the whole rectangle,
    // whatever its own size.
    Layer adjust;
    adjust.clipping_mask = true;
    adjust.adjustment = protocol::Adjustment{protocol::adjustment::Curves{{0}, {}, {}}};
    layers = {solid(2, 1, kRed, 1), adjust};
    out = recomposite(layers, tiles_for(layers), 2, 1, 0, 0, 2, 1);
    EXPECT_EQ(get(out, 2, 1, 0), rgba(0, 0, 0, 255));
}

TEST(Tiled, GroupsFollowTheGroupRules) {
    struct Case {
        float opacity;
        bool visible;
        BlendMode mode;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {0.5f, true, BlendMode::PassThrough, rgba(128, 0, 128, 255)},
        {0.5f, true, BlendMode::Normal, rgba(128, 0, 128, 255)},
        {3.0f, true, BlendMode::Normal, kRed},
        {1.0f, false, BlendMode::Normal, kBlue},
        {NAN, true, BlendMode::Normal, kBlue},
        {-INFINITY, true, BlendMode::PassThrough, kBlue},
    };
    for (const auto& c : cases) {
        Layer g = group(10, c.mode);
        g.opacity = c.opacity;
        g.visible = c.visible;
        const std::vector<Layer> layers = {solid(2, 2, kBlue, 1), child(solid(2, 2, kRed, 2), 10), g};
        const auto out = recomposite(layers, tiles_for(layers), 2, 2, 1, 1, 2, 2);
        EXPECT_EQ(get(out, 2, 1, 1), c.expected) << c.opacity << " " << blend::blend_mode_name(c.mode);
        EXPECT_EQ(get(out, 2, 0, 0), 0xCDCDCDCDu);
    }
}

}  // namespace
}  // namespace mesk::composite
