// Apply Image and layer alignment.

#include "engine_fixture.hpp"

#include <cmath>

using namespace mesk::engine_api;
using namespace mesk::engine_api::testing;
using mesk::protocol::LayerType;

namespace {

constexpr std::uint8_t kNormal = 0;

}  // namespace

TEST(ApplyImage, RefusalsInOrder) {
    Engine e = make_engine(4, 3);
    const std::uint64_t src = e.add_layer_with_pixels("src", solid(4, 3, 10, 20, 30, 255), 4, 3);
    e.document.active_layer = 0;
    EXPECT_EQ(e.apply_image(src, 0, kNormal, 1.5f, false).error(), "Opacity must be between 0% and 100%");
    EXPECT_EQ(e.apply_image(src, 0, kNormal, NAN, false).error(), "Opacity must be between 0% and 100%");
    EXPECT_EQ(e.apply_image(src, 0, 27, 1.0f, false).error(), "Pass Through is not valid for Apply Image");
    EXPECT_EQ(e.apply_image(999, 0, kNormal, 1.0f, false).error(), "The selected source layer no longer exists");
    e.document.layers[1].locked = true;  // a locked source is fine
    e.document.layers[0].locked = true;
    EXPECT_EQ(e.apply_image(src, 0, kNormal, 1.0f, false).error(), "The active target layer is locked");
    e.document.layers[0].locked = false;
    e.document.selection_mask = std::vector<std::uint8_t>(5, 255);
    EXPECT_EQ(e.apply_image(src, 0, kNormal, 1.0f, false).error(),
              "Selection mask dimensions do not match the target layer");
    e.document.selection_mask.reset();
    e.document.layers[1].layer_type = LayerType::Vector;
    EXPECT_EQ(e.apply_image(src, 0, kNormal, 1.0f, false).error(), "The source layer must be a raster layer");
    e.document.layers[1].layer_type = LayerType::Raster;
    auto r = e.apply_image(src, 0, kNormal, 0.0f, false);
    ASSERT_TRUE(r);
    EXPECT_FALSE(*r);
}

TEST(ApplyImage, ChannelsInvertSelectionAndBounds) {
    Engine e = make_engine(4, 3);
    Bytes src_px = solid(4, 3, 0, 0, 0, 0);
    put_pixel(src_px, 4, 1, 1, 0x40302010u);  // alpha 0x40
    const std::uint64_t src = e.add_layer_with_pixels("src", src_px, 4, 3);
    e.document.active_layer = 0;
    e.document.layers[0].pixels = solid(4, 3, 0, 0, 0, 255);
    // Channel 4 inverted feeds opaque grey 255 - alpha everywhere.
    auto r = e.apply_image(src, 4, kNormal, 1.0f, true);
    ASSERT_TRUE(r && *r);
    const Bytes& px = e.document.layers[0].pixels;
    EXPECT_EQ(px[(1 * 4 + 1) * 4], 255 - 0x40);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(e.document.history.names().back(), "Apply Image");
    ASSERT_TRUE(e.document.dirty_bounds);
    EXPECT_EQ(*e.document.dirty_bounds, (Rect{0, 0, 4, 3}));

    // Only the changed pixels bound the region; a 128 mask byte blends at 128/255.
    Engine m = make_engine(4, 3);
    Bytes one = solid(4, 3, 0, 0, 0, 255);
    put_pixel(one, 4, 2, 1, 0xFFFFFFFFu);
    const std::uint64_t white = m.add_layer_with_pixels("src", one, 4, 3);
    m.document.active_layer = 0;
    m.document.layers[0].pixels = solid(4, 3, 0, 0, 0, 255);
    std::vector<std::uint8_t> mask(12, 255);
    mask[1 * 4 + 2] = 128;
    m.document.selection_mask = mask;
    ASSERT_TRUE(*m.apply_image(white, 0, kNormal, 1.0f, false));
    EXPECT_EQ(*m.document.dirty_bounds, (Rect{2, 1, 3, 2}));
    EXPECT_NEAR(m.document.layers[0].pixels[(1 * 4 + 2) * 4], 128, 1);
}

TEST(ApplyImage, OpaqueLayerOntoItselfChangesNothing) {
    Engine e = make_engine(3, 2);
    e.document.layers[0].pixels = solid(3, 2, 90, 10, 200, 255);
    const std::uint64_t id = e.document.layers[0].id;
    auto r = e.apply_image(id, 0, kNormal, 1.0f, false);
    ASSERT_TRUE(r);
    EXPECT_FALSE(*r);
    e.document.layers[0].pixels = solid(3, 2, 90, 10, 200, 128);
    r = e.apply_image(id, 0, kNormal, 1.0f, false);
    ASSERT_TRUE(r && *r);
    EXPECT_GT(e.document.layers[0].pixels[3], 128);
}

TEST(AlignLayer, PlacesContentOnTheCanvas) {
    struct Case {
        std::uint32_t w, h;
        std::uint8_t mode;
        std::uint32_t at_x, at_y;  // where the layer's first pixel lands
    };
    const Case cases[] = {{100, 50, 0, 0, 25}, {100, 50, 1, 100, 25}, {100, 50, 2, 50, 0},
                          {100, 50, 3, 50, 50}, {100, 50, 4, 50, 25}, {300, 50, 0, 0, 25}};
    for (const Case& c : cases) {
        Engine e = make_engine(200, 100);
        Bytes px = solid(c.w, c.h, 1, 2, 3, 255);
        put_pixel(px, c.w, 0, 0, 0xFF0000FFu);
        const std::uint64_t id = e.add_layer_with_pixels("l", px, c.w, c.h);
        e.align_layer(id, c.mode);
        const auto& l = e.document.layers[1];
        ASSERT_EQ(l.width, 200u);
        ASSERT_EQ(l.height, 100u);
        const std::size_t o = (static_cast<std::size_t>(c.at_y) * 200 + c.at_x) * 4;
        EXPECT_EQ(l.pixels[o], 0xFF) << int(c.mode);
        EXPECT_EQ(l.pixels[o + 3], 0xFF);
        if (c.at_x > 0) EXPECT_EQ(l.pixels[o - 1], 0) << int(c.mode);  // left of the content is empty
    }
}
