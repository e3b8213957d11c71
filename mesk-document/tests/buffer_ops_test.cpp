/*
 * Runs the pixel-buffer functions on small inputs whose results can be worked out by hand, and
 * compares the bytes. Buffers are tightly packed and row-major, so a pixel is found from width,
 * column and row alone. The functions return a result that holds either a new buffer or an error
 * text: success cases dereference it, refusals compare the message. Two helpers serve the larger
 * cases, one filling a buffer with a position-dependent pattern and one locating a pixel in it.
 */
#include "mesk/document/buffer_ops.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

using namespace mesk::document;

// The i / 251 term breaks the 256-byte cycle of i * 7: byte 0 is 0 and byte 256 is 1, so content
// moved by 256 bytes doesn't compare equal.
Bytes numbered(std::uint32_t w, std::uint32_t h, std::uint32_t bpp) {
    Bytes b(static_cast<std::size_t>(w) * h * bpp);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return b;
}

// w is the width of the buffer being read, which after a quarter turn is the old height. Nothing
// is range-checked, so x and y must lie inside the image.
const std::uint8_t* px(const Bytes& b, std::uint32_t w, std::uint32_t x, std::uint32_t y, std::uint32_t bpp = 4) {
    return b.data() + (static_cast<std::size_t>(y) * w + x) * bpp;
}

TEST(RotateFlip, QuarterTurnMovesTopLeftToTopRight) {
    const Bytes src = numbered(300, 200, 4);
    auto cw = rotate_flip_buffer(src, 300, 200, 4, DocumentTransformKind::Rotate90Clockwise);
    ASSERT_TRUE(cw);
    ASSERT_EQ(cw->size(), src.size());
    // A clockwise turn sends (x, y) to (height - 1 - y, x): (0, 0) lands on (199, 0) and (299,
    // 199) on (0, 299).
    EXPECT_EQ(0, std::memcmp(px(*cw, 200, 199, 0), px(src, 300, 0, 0), 4));
    EXPECT_EQ(0, std::memcmp(px(*cw, 200, 0, 299), px(src, 300, 299, 199), 4));
    // Four clockwise turns give back the same bytes; one counter-clockwise undoes one clockwise.
    Bytes b = src;
    std::uint32_t w = 300, h = 200;
    // Width and height trade places after each turn, so the next call must get them swapped; after
    // four turns they are 300 and 200 again.
    for (int i = 0; i < 4; ++i) {
        b = *rotate_flip_buffer(b, w, h, 4, DocumentTransformKind::Rotate90Clockwise);
        std::swap(w, h);
    }
    EXPECT_EQ(b, src);
    EXPECT_EQ(*rotate_flip_buffer(*cw, 200, 300, 4, DocumentTransformKind::Rotate90Counterclockwise), src);
}

TEST(RotateFlip, EveryKindMapsPixelsAsDocumented) {
    // 3 x 2 one-byte map: values 0..5 row-major.
    const Bytes src{0, 1, 2, 3, 4, 5};
    struct Case {
        DocumentTransformKind kind;
        Bytes want;
    };
    // Quarter turns give a 2 x 3 result: clockwise reads each source column from the bottom up, so
    // column 0 becomes the first row, 3 0.
    const Case cases[] = {
        {DocumentTransformKind::Rotate90Clockwise, {3, 0, 4, 1, 5, 2}},
        {DocumentTransformKind::Rotate90Counterclockwise, {2, 5, 1, 4, 0, 3}},
        {DocumentTransformKind::Rotate180, {5, 4, 3, 2, 1, 0}},
        {DocumentTransformKind::FlipHorizontal, {2, 1, 0, 5, 4, 3}},
        {DocumentTransformKind::FlipVertical, {3, 4, 5, 0, 1, 2}},
    };
    for (const auto& c : cases) {
        auto out = rotate_flip_buffer(src, 3, 2, 1, c.kind);
        ASSERT_TRUE(out);
        EXPECT_EQ(*out, c.want) << static_cast<int>(c.kind);
    }
}

TEST(RotateFlip, ShortOrOversizeBufferIsRefused) {
    Bytes src(5);
    EXPECT_EQ(rotate_flip_buffer(src, 3, 2, 1, DocumentTransformKind::Rotate180).error(),
              "source buffer is shorter than its dimensions");
    // The five bytes are too short here as well, so the message shows that the size computation
    // (70000 * 70000 * 4 = 19,600,000,000) is judged before the length.
    EXPECT_EQ(rotate_flip_buffer(src, 70000, 70000, 4, DocumentTransformKind::Rotate180).error(),
              "pixel buffer size overflow");
}

TEST(PlaceBuffer, ShiftsContentAndFillsTheRest) {
    // 2 x 2 one-byte source placed with each offset on a 3 x 3 canvas.
    const Bytes src{1, 2, 3, 4};
    // The arguments after the source are its size, the canvas size, bytes per pixel, the x and y
    // offsets and the fill byte. At (1, 1) the canvas rows are 9 9 9, 9 1 2 and 9 3 4.
    EXPECT_EQ(*place_buffer(src, 2, 2, 3, 3, 1, 1, 1, 9), (Bytes{9, 9, 9, 9, 1, 2, 9, 3, 4}));
    // A negative offset cuts the source: at x = -1 only its right column, 2 and 4, remains.
    EXPECT_EQ(*place_buffer(src, 2, 2, 3, 3, 1, -1, 0, 0), (Bytes{2, 0, 0, 4, 0, 0, 0, 0, 0}));
    EXPECT_EQ(*place_buffer(src, 2, 2, 1, 1, 1, -1, -1, 0), (Bytes{4}));
    EXPECT_EQ(*place_buffer(src, 2, 2, 2, 2, 1, 5, 0, 7), (Bytes{7, 7, 7, 7}));
    // Extreme offsets must count as off the canvas; adding the source size to INT64_MAX would
    // overflow.
    EXPECT_EQ(*place_buffer(src, 2, 2, 2, 2, 1, INT64_MIN, INT64_MAX, 7), (Bytes{7, 7, 7, 7}));
    EXPECT_EQ(place_buffer(src, 3, 2, 2, 2, 1, 0, 0, 0).error(), "source pixel buffer is shorter than its dimensions");
}

TEST(PlaceBuffer, CopiesWholeRgbaPixels) {
    const Bytes src = numbered(4, 3, 4);
    auto out = place_buffer(src, 4, 3, 6, 5, 4, 2, 1, 0);
    ASSERT_TRUE(out);
    EXPECT_EQ(0, std::memcmp(px(*out, 6, 2, 1), px(src, 4, 0, 0), 4));
    // The last source pixel (3, 2) moves by (2, 1) to (5, 3), the canvas's right edge.
    EXPECT_EQ(0, std::memcmp(px(*out, 6, 5, 3), px(src, 4, 3, 2), 4));
    const std::uint8_t zero[4] = {};
    EXPECT_EQ(0, std::memcmp(px(*out, 6, 1, 1), zero, 4));
}

TEST(Resample, ConstantImageStaysConstantWithEveryFilter) {
    Bytes src(7 * 5 * 4);
    for (std::size_t i = 0; i < src.size(); i += 4) {
        src[i] = 200; src[i + 1] = 100; src[i + 2] = 30; src[i + 3] = 255;
    }
    for (auto f : {ResampleFilter::NearestNeighbor, ResampleFilter::Bilinear, ResampleFilter::Bicubic,
                   ResampleFilter::Lanczos3}) {
        // The sizes enlarge, shrink and collapse to one pixel. A flat image survives only if the
        // filter weights are normalised to sum to one, also where the kernel is cut off at a
        // border.
        for (auto [nw, nh] : {std::pair{13u, 9u}, std::pair{3u, 2u}, std::pair{1u, 1u}}) {
            auto out = resample_rgba_buffer(src, 7, 5, nw, nh, f);
            ASSERT_TRUE(out);
            ASSERT_EQ(out->size(), static_cast<std::size_t>(nw) * nh * 4);
            for (std::size_t i = 0; i < out->size(); i += 4) {
                ASSERT_EQ((*out)[i], 200) << static_cast<int>(f);
                ASSERT_EQ((*out)[i + 1], 100);
                ASSERT_EQ((*out)[i + 2], 30);
                ASSERT_EQ((*out)[i + 3], 255);
            }
        }
    }
}

TEST(Resample, TransparentColourDoesNotBleedIntoNeighbours) {
    // Invisible red beside opaque blue: the blend must stay pure blue.
    const Bytes src{255, 0, 0, 0, 0, 0, 255, 255};
    for (auto f : {ResampleFilter::Bilinear, ResampleFilter::Bicubic, ResampleFilter::Lanczos3}) {
        auto out = resample_rgba_buffer(src, 2, 1, 8, 1, f);
        ASSERT_TRUE(out);
        for (std::size_t i = 0; i < out->size(); i += 4) {
            // A pixel with zero alpha has no visible colour to check.
            if ((*out)[i + 3] == 0) continue;
            EXPECT_EQ((*out)[i], 0) << "filter " << static_cast<int>(f) << " pixel " << i / 4;
            // The margin below 255 leaves room for rounding when colour is divided by a small
            // alpha.
            EXPECT_GE((*out)[i + 2], 250);
        }
    }
}

TEST(Resample, NearestReplicatesAndDecimates) {
    const Bytes src{10, 20, 30, 40};  // 2 x 2 mask
    EXPECT_EQ(*resample_mask_buffer(src, 2, 2, 4, 2, ResampleFilter::NearestNeighbor),
              (Bytes{10, 10, 20, 20, 30, 30, 40, 40}));
    const Bytes row{1, 2, 3, 4, 5, 6};
    // Each output pixel samples at its centre: (i + 0.5) * 2 gives source indices 1, 3 and 5,
    // hence 2, 4 and 6.
    EXPECT_EQ(*resample_mask_buffer(row, 6, 1, 3, 1, ResampleFilter::NearestNeighbor), (Bytes{2, 4, 6}));
}

TEST(Resample, ShrinkingWidensTheKernel) {
    // Halving a hard edge with the triangle kernel reaches two source pixels
    // beyond the centre on each side (weights 3/7, 3/7, 1/7 at the border).
    const Bytes edge{0, 0, 255, 255};
    // Output 0 is centred between source pixels 0 and 1. Distances 0.5, 0.5 and 1.5 over a radius
    // of 2 weigh 0.75, 0.75 and 0.25, so 255 / 7 rounds to 36 and 255 * 6 / 7 to 219.
    EXPECT_EQ(*resample_mask_buffer(edge, 4, 1, 2, 1, ResampleFilter::Bilinear), (Bytes{36, 219}));
    const Bytes col{0, 0, 255, 255};
    EXPECT_EQ(*resample_mask_buffer(col, 1, 4, 1, 2, ResampleFilter::Bilinear), (Bytes{36, 219}));
}

TEST(Resample, SameSizeCopiesExceptForPremultiplicationRoundTrip) {
    const Bytes src{101, 57, 3, 10, 250, 250, 250, 255};
    // Nearest neighbour picks whole pixels without blending, so even the nearly transparent one
    // keeps its exact colour.
    EXPECT_EQ(*resample_rgba_buffer(src, 2, 1, 2, 1, ResampleFilter::NearestNeighbor), src);
    auto out = resample_rgba_buffer(src, 2, 1, 2, 1, ResampleFilter::Bilinear);
    ASSERT_TRUE(out);
    // Premultiplied at alpha 10, then back: (101*10+127)/255 = 4 -> (5 + 4*255)/10 = 102.
    EXPECT_EQ((*out)[0], 102);
    EXPECT_EQ((*out)[3], 10);
    EXPECT_EQ(0, std::memcmp(out->data() + 4, src.data() + 4, 4));
    // A mask has no alpha to premultiply by, so a same-size pass is exact even with Lanczos.
    EXPECT_EQ(*resample_mask_buffer(Bytes{4, 5}, 1, 2, 1, 2, ResampleFilter::Lanczos3), (Bytes{4, 5}));
}

TEST(Resample, EmptySourceGivesZeros) {
    // One zero dimension is enough to make the source empty; the result still has the full
    // requested size, 2 * 1 * 4 = 8 bytes.
    EXPECT_EQ(*resample_rgba_buffer({}, 0, 5, 2, 1, ResampleFilter::Bicubic), Bytes(8, 0));
    EXPECT_EQ(*resample_mask_buffer({}, 3, 0, 2, 2, ResampleFilter::Bilinear), Bytes(4, 0));
}

TEST(Resample, ShortOrOversizeInputIsRefused) {
    EXPECT_EQ(resample_rgba_buffer(Bytes(15), 2, 2, 4, 4, ResampleFilter::Bilinear).error(),
              "RGBA buffer is shorter than its dimensions");
    EXPECT_EQ(resample_mask_buffer(Bytes(3), 2, 2, 4, 4, ResampleFilter::Bilinear).error(),
              "mask buffer is shorter than its dimensions");
    // Sixteen bytes are right for 2 x 2, so here it is the target size that is refused.
    EXPECT_EQ(resample_rgba_buffer(Bytes(16), 2, 2, 100000, 100000, ResampleFilter::Bilinear).error(),
              "pixel buffer size overflow");
}

TEST(Resample, LanczosRingingIsClampedAndSymmetric) {
    // A hard step upscaled: overshoot must clamp, and a mirrored step mirrors.
    Bytes step(8), mirrored(8);
    for (int i = 0; i < 8; ++i) {
        step[i] = i < 4 ? 0 : 255;
        mirrored[7 - i] = step[i];
    }
    auto a = resample_mask_buffer(step, 8, 1, 29, 1, ResampleFilter::Lanczos3);
    auto b = resample_mask_buffer(mirrored, 8, 1, 29, 1, ResampleFilter::Lanczos3);
    ASSERT_TRUE(a && b);
    // Output i of one row mirrors output 28 - i of the other; the tolerance of 1 absorbs rounding.
    for (std::size_t i = 0; i < 29; ++i) EXPECT_NEAR((*a)[i], (*b)[28 - i], 1) << i;
    // Without clamping, a negative undershoot stored in a byte would wrap to a bright value, -3 to
    // 253 for instance.
    EXPECT_EQ(a->front(), 0);
    EXPECT_EQ(a->back(), 255);
}

}  // namespace
