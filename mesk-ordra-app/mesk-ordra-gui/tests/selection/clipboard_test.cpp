// The pixel copies behind copy, paste and lifting a selection.
#include "selection/clipboard.hpp"

#include "rgba_pixels.hpp"

#include <mesk/document/document.hpp>

#include <gtest/gtest.h>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::selection::clipboard;
using mesk::ordra_gui::test::pixel;

namespace {

using Pixels = std::vector<std::uint8_t>;

// Pixel (x, y) is (x, y, 7, 255).
Pixels gradient(std::uint32_t w, std::uint32_t h) {
    // The width is widened to size_t before multiplying, so the byte count isn't computed in 32
    // bits.
    Pixels px(std::size_t(w) * h * 4);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            // Four bytes per pixel, row by row. Each pixel carries its own coordinates, so a
            // copied pixel tells where it came from. They wrap at 256: column 299 of a 300 wide
            // picture stores 43.
            std::uint8_t* p = &px[(std::size_t(y) * w + x) * 4];
            p[0] = std::uint8_t(x), p[1] = std::uint8_t(y), p[2] = 7, p[3] = 255;
        }
    return px;
}


}  // namespace

TEST(CopyMaskedPixels, CropsToTheMaskAndScalesAlphaByIt) {
    const std::uint32_t w = 6, h = 5;
    Pixels mask(w * h, 0);
    // The mask has one byte per pixel. The two set here, (2, 1) and (4, 3), are opposite corners
    // of the expected box: columns 2 to 4 and rows 1 to 3, so 3 x 3.
    mask[1 * w + 2] = 128;  // half selected: copied half transparent
    mask[3 * w + 4] = 255;
    const auto box = copy_masked_pixels(gradient(w, h), mask, w, h);
    ASSERT_TRUE(box);
    EXPECT_EQ(std::tuple(box->x, box->y, box->width, box->height), std::tuple(2.0f, 1.0f, 3.0f, 3.0f));
    EXPECT_EQ(std::pair(box->source_width, box->source_height), std::pair(3u, 3u));
    // Box pixel (0, 0) is canvas pixel (2, 1), as its red and green show.
    EXPECT_EQ(pixel(box->pixels, 3, 0, 0), (std::array<std::uint8_t, 4>{2, 1, 7, 128}));
    EXPECT_EQ(pixel(box->pixels, 3, 2, 2), (std::array<std::uint8_t, 4>{4, 3, 7, 255}));
    EXPECT_EQ(pixel(box->pixels, 3, 1, 1), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));  // unselected: transparent

    // An all-zero mask, a mask without bytes and a width of zero each give no box.
    EXPECT_FALSE(copy_masked_pixels(gradient(w, h), Pixels(w * h, 0), w, h));
    EXPECT_FALSE(copy_masked_pixels(gradient(w, h), {}, w, h));
    EXPECT_FALSE(copy_masked_pixels(gradient(w, h), mask, 0, h));
    // Source pixels beyond a short buffer stay transparent.
    const auto partial = copy_masked_pixels(Pixels(4 * (w + 2)), mask, w, h);
    // The buffer holds 8 pixels, indices 0 to 7, while the selected ones are at 8 and 22. The box
    // is measured on the mask, so there is still a result.
    ASSERT_TRUE(partial);
    EXPECT_EQ(pixel(partial->pixels, 3, 2, 2)[3], 0);
}

TEST(CopyFromActiveLayer, ScalesAlphaByTheMask) {
    const std::uint32_t w = 4, h = 3;
    auto doc = mesk::document::Document::create("copy", w, h);
    ASSERT_TRUE(doc);
    ASSERT_TRUE(doc->add_layer("Layer"));
    doc->layers[doc->active_layer].pixels = mesk::pixel_bytes_of(gradient(w, h));
    Pixels mask(w * h, 0);
    mask[1 * w + 1] = 128;
    mask[2 * w + 2] = 255;
    const TransformBox box = copy_from_active_layer(*doc, mask, w, h);
    EXPECT_EQ(std::tuple(box.x, box.y, box.source_width, box.source_height), std::tuple(1.0f, 1.0f, 2u, 2u));
    // 128 over an opaque pixel gives alpha 128, as in copy_masked_pixels.
    EXPECT_EQ(pixel(box.pixels, 2, 0, 0), (std::array<std::uint8_t, 4>{1, 1, 7, 128}));
    EXPECT_EQ(pixel(box.pixels, 2, 1, 1), (std::array<std::uint8_t, 4>{2, 2, 7, 255}));
    // Here the two copies differ: copy_masked_pixels zeroes all four bytes of an unselected pixel.
    EXPECT_EQ(pixel(box.pixels, 2, 1, 0), (std::array<std::uint8_t, 4>{2, 1, 7, 0}));  // colour kept, alpha 0
    // Byte 3 is the alpha of the box's first pixel, canvas (1, 1).
    EXPECT_EQ(copy_masked_pixels(gradient(w, h), mask, w, h)->pixels[3], 128);

    const TransformBox none = copy_from_active_layer(*doc, Pixels(w * h, 0), w, h);
    // This function returns a plain box, not an optional, so an empty selection shows as no pixels
    // and zero sizes.
    EXPECT_TRUE(none.pixels.empty());
    EXPECT_EQ(std::tuple(none.width, none.height, none.source_width), std::tuple(0.0f, 0.0f, 0u));
    doc->active_layer = 9;  // no active layer: transparent, of the box's size
    const TransformBox blank = copy_from_active_layer(*doc, mask, w, h);
    EXPECT_EQ(blank.pixels, Pixels(2 * 2 * 4, 0));
}

TEST(PasteOnCanvas, CentredOrPlacedAndClipped) {
    // 300 x 300 on 200 x 200: anchored at the corner, showing the picture's top-left.
    const Pixels big = gradient(300, 300);
    // True centring would start at (200 - 300) / 2 = -50; the offset stops at 0 instead.
    const Pixels centred_big = center_on_canvas(big, 300, 300, 200, 200);
    ASSERT_EQ(centred_big.size(), 200u * 200 * 4);
    EXPECT_EQ(pixel(centred_big, 200, 0, 0), pixel(big, 300, 0, 0));
    // With an offset of -50 this pixel would read (249, 249), so the check tells the two apart.
    EXPECT_EQ(pixel(centred_big, 200, 199, 199), pixel(big, 300, 199, 199));

    const Pixels small = gradient(2, 2);
    // (5 - 2) / 2 rounds down to 1, and (4 - 2) / 2 is 1.
    const Pixels centred = center_on_canvas(small, 2, 2, 5, 4);  // offset (1, 1)
    EXPECT_EQ(pixel(centred, 5, 1, 1), pixel(small, 2, 0, 0));
    EXPECT_EQ(pixel(centred, 5, 2, 2), pixel(small, 2, 1, 1));
    EXPECT_EQ(pixel(centred, 5, 0, 0)[3], 0);
    // The picture covers columns 1 and 2, so column 3 is the first one past it.
    EXPECT_EQ(pixel(centred, 5, 3, 1)[3], 0);

    // Offset (-10, -10) drops the first 10 rows and columns.
    const Pixels placed = place_on_canvas(big, 300, 300, 50, 40, -10, -10);
    ASSERT_EQ(placed.size(), 50u * 40 * 4);
    EXPECT_EQ(pixel(placed, 50, 0, 0), pixel(big, 300, 10, 10));
    // The last canvas pixel plus 10 each way: (49 + 10, 39 + 10).
    EXPECT_EQ(pixel(placed, 50, 49, 39), pixel(big, 300, 59, 49));
    const Pixels shifted = place_on_canvas(small, 2, 2, 4, 4, 3, 3);  // only one pixel fits
    EXPECT_EQ(pixel(shifted, 4, 3, 3), pixel(small, 2, 0, 0));
    // Of 64 bytes the one pixel writes 4, and two of those are zero themselves, which leaves 62
    // zeros.
    EXPECT_EQ(std::count(shifted.begin(), shifted.end(), 0), 4 * 4 * 4 - 4 + 2);  // (0, 0, 7, 255)
    // Column 10 is past a canvas 4 wide: the result keeps its full size and stays transparent.
    EXPECT_EQ(place_on_canvas(small, 2, 2, 4, 4, 10, 0), Pixels(4 * 4 * 4, 0));
    // A short picture buffer skips the rows it cannot fill.
    const Pixels partial = place_on_canvas(Pixels(2 * 4, 9), 2, 2, 2, 2, 0, 0);
    // The 8 bytes are exactly one row of two pixels, so row 0 is copied and row 1 stays zero.
    EXPECT_EQ(pixel(partial, 2, 0, 0)[0], 9);
    EXPECT_EQ(pixel(partial, 2, 0, 1)[0], 0);
}
