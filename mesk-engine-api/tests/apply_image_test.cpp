// Apply Image and layer alignment.

#include "engine_fixture.hpp"

#include <cmath>

using namespace mesk::engine_api;
using namespace mesk::engine_api::testing;
using mesk::protocol::LayerType;

namespace {

constexpr std::uint8_t kNormal = 0;

}  // namespace

// apply_image returns an error text or a bool, and the bool tells whether pixels changed. One
// engine is carried through the whole list, so each obstacle is taken away again before the next
// is put in place; a leftover one could answer in its stead.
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
    // Five bytes cannot cover the 4 x 3 target, which needs one byte for each of its 12 pixels.
    e.document.selection_mask = std::vector<std::uint8_t>(5, 255);
    EXPECT_EQ(e.apply_image(src, 0, kNormal, 1.0f, false).error(),
              "Selection mask dimensions do not match the target layer");
    e.document.selection_mask.reset();
    e.document.layers[1].layer_type = LayerType::Vector;
    EXPECT_EQ(e.apply_image(src, 0, kNormal, 1.0f, false).error(), "The source layer must be a raster layer");
    e.document.layers[1].layer_type = LayerType::Raster;
    // Zero lies inside the allowed opacity range, so the call succeeds, and its value is false
    // because a fully faded source alters no pixel.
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
    // The source alpha at (1, 1) is 64, so the inverted grey is 255 - 64 = 191. Pixel 0 has alpha
    // 0 and becomes 255.
    EXPECT_EQ(px[(1 * 4 + 1) * 4], 255 - 0x40);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(e.document.history.names().back(), "Apply Image");
    ASSERT_TRUE(e.document.dirty_bounds);
    EXPECT_EQ(*e.document.dirty_bounds, (Rect{0, 0, 4, 3}));

    // Only the changed pixels bound the region; a 128 mask byte blends at 128/255.
    Engine m = make_engine(4, 3);
    // Source and target agree except at (2, 1), where the source is white, so a blend at full
    // opacity can alter that pixel alone.
    Bytes one = solid(4, 3, 0, 0, 0, 255);
    put_pixel(one, 4, 2, 1, 0xFFFFFFFFu);
    const std::uint64_t white = m.add_layer_with_pixels("src", one, 4, 3);
    m.document.active_layer = 0;
    m.document.layers[0].pixels = solid(4, 3, 0, 0, 0, 255);
    std::vector<std::uint8_t> mask(12, 255);
    mask[1 * 4 + 2] = 128;
    m.document.selection_mask = mask;
    ASSERT_TRUE(*m.apply_image(white, 0, kNormal, 1.0f, false));
    // The one changed pixel gives a rectangle one wide and one high, as the right and bottom edges
    // are exclusive. Its red goes from 0 towards 255 by 128/255, which is 128, with one step
    // allowed for rounding.
    EXPECT_EQ(*m.document.dirty_bounds, (Rect{2, 1, 3, 2}));
    EXPECT_NEAR(m.document.layers[0].pixels[(1 * 4 + 2) * 4], 128, 1);
}

// The layer is source and target at once. Laying an opaque pixel over itself gives the same pixel,
// hence false; with alpha 128 the two coverages add up to about 128 + 128 * 127 / 255 = 192, so
// the second call must report a change.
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

// Each case places a block in a layer buffer, aligns it and looks for it at the expected canvas
// spot. What counts is the bounds of the opaque pixels, not of the buffer: with mode 0 a block at
// x = 30 moves to x = 0 although its layer already fills the canvas.
TEST(AlignLayer, MovesTheVisibleContentAlongOneAxis) {
    struct Case {
        const char* what;
        std::uint32_t w, h;          // the layer's buffer
        std::uint32_t bx, by;        // where a 10 x 5 opaque block sits in it
        std::uint8_t mode;
        std::uint32_t at_x, at_y;    // where the block's first pixel lands on the 200 x 100 canvas
    };
    // Right is 200 - 10 = 190, bottom 100 - 5 = 95, centre (200 - 10) / 2 = 95, and middle (100 -
    // 5) / 2 = 47.5 cut to 47. Mode 9 applies centre and middle together; the others leave the
    // second axis alone.
    const Case cases[] = {
        {"smaller layer, left", 100, 50, 0, 0, 0, 0, 0},
        {"smaller layer, right", 100, 50, 0, 0, 1, 190, 0},
        {"canvas-sized layer, left", 200, 100, 30, 40, 0, 0, 40},
        {"canvas-sized layer, right", 200, 100, 30, 40, 1, 190, 40},
        {"canvas-sized layer, top", 200, 100, 30, 40, 2, 30, 0},
        {"canvas-sized layer, bottom", 200, 100, 30, 40, 3, 30, 95},
        {"canvas-sized layer, centre", 200, 100, 30, 40, 4, 95, 40},
        {"canvas-sized layer, middle", 200, 100, 30, 40, 5, 30, 47},
        {"canvas-sized layer, both ways", 200, 100, 30, 40, 9, 95, 47},
        {"wider layer, bottom", 300, 50, 195, 0, 3, 195, 95},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine e = make_engine(200, 100);
        Bytes px(static_cast<std::size_t>(c.w) * c.h * 4, 0);
        for (std::uint32_t y = 0; y < 5; ++y)
            for (std::uint32_t x = 0; x < 10; ++x) put_pixel(px, c.w, c.bx + x, c.by + y, 0xFF030201u);
        // The top left pixel of the block gets red 255 where the rest has red 1, so the check at
        // the end can tell the corner from any other part of the block.
        put_pixel(px, c.w, c.bx, c.by, 0xFF0000FFu);
        const std::uint64_t id = e.add_layer_with_pixels("l", px, c.w, c.h);
        const auto moved = e.align_layer(id, c.mode);
        ASSERT_TRUE(moved && *moved);
        const auto& l = e.document.layers[1];
        ASSERT_EQ(l.width, 200u);
        ASSERT_EQ(l.height, 100u);
        std::size_t opaque = 0;
        // Counts pixels with some alpha, a check that no part was lost or doubled. In the last
        // case columns 195 to 199 fit, so 5 * 5 = 25 remain of 50.
        for (std::size_t i = 3; i < l.pixels.size(); i += 4) opaque += l.pixels[i] != 0;
        // A block pushed past the right edge keeps its left part.
        EXPECT_EQ(opaque, std::min<std::uint32_t>(10, 200 - c.at_x) * 5u);
        const std::size_t o = (static_cast<std::size_t>(c.at_y) * 200 + c.at_x) * 4;
        EXPECT_EQ(l.pixels[o], 0xFF);
        EXPECT_EQ(l.pixels[o + 3], 0xFF);
    }
}

TEST(AlignLayer, IsOneUndoableStepAndRefusesWhatItCannotMove) {
    Engine e = make_engine(8, 6);
    Bytes px(4 * 3 * 4, 0);
    // The only visible pixel sits at (1, 1) of a 4 x 3 layer; aligned right on the 8 wide canvas
    // it must land at (7, 1).
    put_pixel(px, 4, 1, 1, 0xFF0000FFu);
    const std::uint64_t id = e.add_layer_with_pixels("l", px, 4, 3);
    const auto steps = e.document.history.cursor();
    ASSERT_TRUE(e.align_layer(id, 1).value());
    EXPECT_EQ(e.document.history.cursor(), steps + 1);
    EXPECT_EQ(e.document.layers[1].pixels[(1 * 8 + 7) * 4 + 3], 0xFF);
    ASSERT_TRUE(e.undo());
    // Undo has to bring back the old buffer size together with the pixels, because the alignment
    // had replaced the 4 x 3 buffer by one of 8 x 6.
    EXPECT_EQ(e.document.layers[1].width, 4u);
    EXPECT_EQ(e.document.layers[1].height, 3u);
    EXPECT_EQ(e.document.layers[1].pixels, px);
    ASSERT_TRUE(e.redo());
    EXPECT_EQ(e.document.layers[1].width, 8u);
    EXPECT_EQ(e.document.layers[1].pixels[(1 * 8 + 7) * 4 + 3], 0xFF);

    // Already at the edge, or empty: nothing moves and nothing is recorded.
    const auto after = e.document.history.cursor();
    EXPECT_FALSE(e.align_layer(id, 1).value());
    EXPECT_EQ(e.document.history.cursor(), after);
    const std::uint64_t empty = e.add_layer_with_pixels("e", Bytes(8 * 6 * 4, 0), 8, 6);
    const auto with_empty = e.document.history.cursor();
    EXPECT_FALSE(e.align_layer(empty, 0).value());
    EXPECT_EQ(e.document.history.cursor(), with_empty);

    e.document.layers[1].locked = true;
    EXPECT_EQ(e.align_layer(id, 0).error(), "The layer is locked");
    EXPECT_EQ(e.document.layers[1].pixels[(1 * 8 + 7) * 4 + 3], 0xFF);
    // Unlocked first, or the lock could be reported instead of the layer type.
    e.document.layers[1].locked = false;
    e.document.layers[1].layer_type = LayerType::Vector;
    EXPECT_EQ(e.align_layer(id, 0).error(), "Only a raster layer can be aligned");
    EXPECT_EQ(e.align_layer(999, 0).error(), "The layer no longer exists");
}

// The layer's mask goes along with its content, as with the Move tool:
// left behind, it would hide the moved block and show nothing where it
// lands. One step takes both back.
TEST(AlignLayer, TheMaskMovesWithTheContent) {
    const struct {
        const char* what;
        mesk::protocol::MaskBounds bounds;  // top, left, bottom, right
        std::uint8_t default_color;
    } cases[] = {
        {"mask of the whole canvas", {0, 0, 4, 8}, 0},
        {"mask of the block only", {1, 1, 3, 3}, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine e = make_engine(8, 4, false);
        Bytes px(8 * 4 * 4, 0);
        for (std::uint32_t y = 1; y < 3; ++y)
            for (std::uint32_t x = 1; x < 3; ++x) put_pixel(px, 8, x, y, 0xFF0000FFu);
        const std::uint64_t id = e.add_layer_with_pixels("l", px, 8, 4);
        // Half over the block's left column, opaque over its right one.
        const std::int32_t mw = c.bounds.right - c.bounds.left, mh = c.bounds.bottom - c.bounds.top;
        Bytes mask(static_cast<std::size_t>(mw * mh), c.default_color);
        for (std::int32_t y = 1; y < 3; ++y) {
            // Indices are relative to the mask's own top left corner. Pixel (1, 1) is byte 1 * 8 +
            // 1 = 9 in the canvas-wide mask but byte 0 in the 2 x 2 one.
            mask[static_cast<std::size_t>((y - c.bounds.top) * mw + (1 - c.bounds.left))] = 128;
            mask[static_cast<std::size_t>((y - c.bounds.top) * mw + (2 - c.bounds.left))] = 255;
        }
        e.set_layer_mask(id, mask, c.bounds);
        e.document.layers[1].mask_default_color = c.default_color;
        const Bytes before = e.get_composite_pixels();
        const auto steps = e.document.history.cursor();
        ASSERT_TRUE(e.align_layer(id, 1).value());
        EXPECT_EQ(e.document.history.cursor(), steps + 1);
        // The block and its mask now cover columns 6 and 7.
        const Bytes after = e.get_composite_pixels();
        for (std::uint32_t y = 0; y < 4; ++y)
            for (std::uint32_t x = 0; x < 8; ++x) {
                const bool on_block = x >= 6 && y >= 1 && y < 3;
                // The block went from column 1 to column 6, so x - 5 finds its former place. All
                // else must look like the corner (0, 0), which the block never covered; this
                // catches a mask left behind as well as stray pixels.
                const std::uint32_t want = on_block ? pixel_at(before, 8, x - 5, y) : pixel_at(before, 8, 0, 0);
                EXPECT_EQ(pixel_at(after, 8, x, y), want) << x << "," << y;
            }
        ASSERT_TRUE(e.undo());
        EXPECT_EQ(e.get_composite_pixels(), before);
        EXPECT_EQ(e.document.layers[1].mask, std::optional<Bytes>(mask));
        EXPECT_EQ(e.document.layers[1].mask_bounds, std::optional(c.bounds));
        ASSERT_TRUE(e.redo());
        EXPECT_EQ(e.get_composite_pixels(), after);
    }
}
