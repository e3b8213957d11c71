// How a new selection combines with the current one, and the overlay mask.
#include "selection/masks.hpp"
#include "selection/reused_buffers.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace mesk::ordra_gui;

// Add takes the larger byte, Intersect the smaller, and Subtract takes the added byte off the
// current one, stopping at 0. In the third column 200 and 250 give 250, 200 and 0; in the last,
// 255 less 10 leaves 245.
TEST(CombineMasks, ModesAndMismatchedSizes) {
    const std::vector<std::uint8_t> current{0, 100, 200, 255}, added{50, 100, 250, 10};
    using enum SelectionCombineMode;
    struct Case {
        SelectionCombineMode mode;
        std::vector<std::uint8_t> expected;
    } cases[] = {
        {Replace, added},
        {Add, {50, 100, 250, 255}},
        {Subtract, {0, 0, 0, 245}},
        {Intersect, {0, 100, 200, 10}},
        {SelectionCombineMode{9}, added},  // an unknown stored byte acts as Replace
    };
    for (const Case& c : cases) EXPECT_EQ(selection::combine_masks(current, added, c.mode), c.expected) << int(c.mode);
    EXPECT_EQ(selection::combine_masks(current, current, Subtract), std::vector<std::uint8_t>(4, 0));
    // A full mask must stay full under Add. Summed in a byte, 255 + 50 would wrap round to 49.
    EXPECT_EQ(selection::combine_masks(std::vector<std::uint8_t>(4, 255), added, Add), std::vector<std::uint8_t>(4, 255));
    // Another length: the new mask alone, also when intersecting.
    EXPECT_EQ(selection::combine_masks({255, 255}, added, Intersect), added);
}

// In these rows S alone gives Add, S with another bit gives Intersect, and A without S gives
// Subtract. C alone, like no bits at all, leaves the stored mode in force.
TEST(CombineMode, ModifierKeysOverrideTheStoredMode) {
    constexpr std::uint32_t S = 0x4, C = 0x20, A = 0x100, L = 0x800;
    using enum SelectionCombineMode;
    struct Case {
        std::uint32_t mods;
        SelectionCombineMode stored, expected;
    } cases[] = {
        {C | A, Replace, Subtract}, {C | S, Replace, Intersect}, {S | A, Replace, Intersect}, {C, Add, Add},
        {C, Intersect, Intersect},  {S, Replace, Add},           {S | L, Replace, Intersect}, {A, Replace, Subtract},
        {0, Subtract, Subtract},    {C | S | A, Replace, Intersect},
    };
    // A failure prints the bits in decimal, so C | A (0x120) shows as 288.
    for (const auto& c : cases) EXPECT_EQ(selection::combine_mode(c.mods, c.stored), c.expected) << c.mods;
}

TEST(OverlayMask, ASinglePixelIsBorderWithItsBounds) {
    std::vector<std::uint8_t> mask(5 * 4, 0);
    // The index is y * width + x, so this is the pixel at x 3, y 2. Its 200 is over the threshold
    // of 128 and counts as selected.
    mask[2 * 5 + 3] = 200;
    const auto encoded = selection::encode_overlay_mask(mask, 5, 4);
    EXPECT_EQ(encoded.overlay[2 * 5 + 3], 255);
    EXPECT_EQ(std::count(encoded.overlay.begin(), encoded.overlay.end(), 0), 19);
    // Bounds are half-open: x1 and y1 lie one past the last selected pixel, so a single pixel
    // spans 3 to 4 and 2 to 3.
    EXPECT_EQ(encoded.bounds, (DirtyRect{3, 2, 4, 3}));
    // 127 is the highest value that still counts as unselected, so a mask full of it has no
    // bounds.
    EXPECT_FALSE(selection::encode_overlay_mask(std::vector<std::uint8_t>(20, 127), 5, 4).bounds);
    // The mask holds 20 bytes but 4 by 4 needs 16; a size that doesn't match yields an empty
    // overlay.
    EXPECT_TRUE(selection::encode_overlay_mask(mask, 4, 4).overlay.empty());
}

TEST(OverlayMask, AFullSelectionHasNoBorderAtTheImageEdge) {
    const auto full = selection::encode_overlay_mask(std::vector<std::uint8_t>(5 * 4, 255), 5, 4);
    // 128 marks a selected pixel that is not on the border. Neighbours beyond the image don't
    // count as unselected, otherwise the outer ring would be 255 here.
    EXPECT_EQ(full.overlay, std::vector<std::uint8_t>(5 * 4, 128));
    EXPECT_EQ(full.bounds, (DirtyRect{0, 0, 5, 4}));
    // A hole makes its eight neighbours border pixels, and only those.
    std::vector<std::uint8_t> holed(5 * 4, 255);
    holed[1 * 5 + 2] = 0;
    const auto encoded = selection::encode_overlay_mask(holed, 5, 4);
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 5; ++x) {
            // The hole is at x 2, y 1, so its neighbours span x 1 to 3 and y 0 to 2. No lower
            // limit on y is needed, as row 0 is already the first.
            const std::uint8_t expected = (x == 2 && y == 1) ? 0 : (x >= 1 && x <= 3 && y <= 2) ? 255 : 128;
            EXPECT_EQ(encoded.overlay[y * 5 + x], expected) << x << "," << y;
        }
}

// A new overlay may take the storage of one the canvas showed before: it keeps
// nothing of that selection, and a buffer a reader still holds is not taken.
TEST(OverlayMask, ARetiredBufferKeepsNothingOfItsSelectionAndAHeldOneStays) {
    constexpr std::uint32_t w = 5, h = 4;
    std::vector<std::uint8_t> mask(w * h, 0);
    mask[2 * w + 3] = 200;
    std::vector<std::uint8_t> expected(w * h, 0);
    expected[2 * w + 3] = 255;
    // Both stale values are ones a real overlay uses, so a leftover byte would show up as a false
    // inside or border pixel.
    for (const std::uint8_t stale : {128, 255}) {
        const auto held = std::make_shared<std::vector<std::uint8_t>>(w * h, stale);
        // The pointer is const, so passing it can't move ownership away: the test is still a
        // reader of this buffer while the overlays below are encoded.
        selection::retire(held);
        selection::retire(std::make_shared<std::vector<std::uint8_t>>(w * h, stale));
        EXPECT_EQ(selection::encode_overlay_mask(mask, w, h).overlay, expected) << int(stale);
        // Encoding again covers the state after the first call has had its chance at the free
        // buffer. Neither call may write into the held one, which the next check confirms.
        EXPECT_EQ(selection::encode_overlay_mask(mask, w, h).overlay, expected) << int(stale);
        EXPECT_EQ(*held, std::vector<std::uint8_t>(w * h, stale));
    }
    // A retired buffer of another size does not serve.
    selection::retire(std::make_shared<std::vector<std::uint8_t>>(w * h + 1, 255));
    // Only the length is checked, not the contents: 20 bytes are asked for while the buffer just
    // retired has 21.
    EXPECT_EQ(selection::reused_bytes(w * h).size(), std::size_t{w * h});
}

// After a selection of the whole image, a small one (and one at the image's
// corner) in the same storage: the overlay is that of the small one alone,
// and a reused buffer keeps only what lies in the box the caller writes.
TEST(OverlayMask, StorageOfALargerSelectionKeepsNothingOutsideTheNewBox) {
    constexpr std::uint32_t w = 300, h = 120;
    // The expected overlay worked out the slow way: 0 below 128, 255 for a selected pixel with an
    // unselected one among its neighbours inside the image, and 128 for other selected pixels.
    const auto reference = [&](const std::vector<std::uint8_t>& m) {
        std::vector<std::uint8_t> out(w * h, 0);
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) {
                if (m[y * w + x] < 128) continue;
                bool border = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        // The sums are signed and 64 bits wide so that x = 0 with dx = -1 gives
                        // -1, which the range test rejects. Unsigned arithmetic would wrap to a
                        // huge column.
                        const auto nx = static_cast<std::int64_t>(x) + dx, ny = static_cast<std::int64_t>(y) + dy;
                        if (nx >= 0 && ny >= 0 && nx < w && ny < h && m[ny * w + nx] < 128) border = true;
                    }
                out[y * w + x] = border ? 255 : 128;
            }
        return out;
    };
    std::vector<std::uint8_t> small(w * h, 0), corner(w * h, 0);
    for (std::uint32_t y = 40; y < 50; ++y)
        for (std::uint32_t x = 100; x < 130; ++x) small[y * w + x] = 255;
    small[45 * w + 115] = 0;  // a hole
    small[110 * w + 5] = 60;  // a soft pixel far off, not selected
    for (std::uint32_t y = 0; y < 3; ++y)
        for (std::uint32_t x = w - 4; x < w; ++x) corner[y * w + x] = 200;
    for (const auto* next : {&small, &corner}) {
        const std::vector<std::uint8_t> all(w * h, 255);
        // The full overlay, 128 throughout, must be retired before the next encode so that its
        // storage is on offer. Any byte not cleared would then differ from the reference.
        selection::retire(
            std::make_shared<std::vector<std::uint8_t>>(selection::encode_overlay_mask(all, w, h).overlay));
        const auto encoded = selection::encode_overlay_mask(*next, w, h);
        EXPECT_EQ(encoded.overlay, reference(*next));
        ASSERT_TRUE(encoded.bounds.has_value());
    }
    // This box counts any nonzero byte, not just those from 128 up. The soft 60 at x 5, y 110
    // therefore stretches it to 5 and 111; the selected pixels alone would give {100, 40, 130,
    // 50}.
    EXPECT_EQ(selection::nonzero_box(small, w, h), (mesk::ordra_canvas_core::DirtyRect{5, 40, 130, 111}));
    EXPECT_EQ(selection::nonzero_box(std::vector<std::uint8_t>(w * h, 0), w, h), std::nullopt);

    selection::retire(std::make_shared<std::vector<std::uint8_t>>(w * h, 9));
    const mesk::ordra_canvas_core::DirtyRect keep{20, 30, 40, 35};
    // Bytes inside the kept box are unspecified and the caller must write them all, so the loop
    // below checks nothing there.
    const auto kept = selection::reused_zeroed_outside(w, h, keep);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const bool inside = x >= keep.x0 && x < keep.x1 && y >= keep.y0 && y < keep.y1;
            // ASSERT ends the test at the first wrong byte, where EXPECT could report thousands.
            if (!inside) ASSERT_EQ(kept[y * w + x], 0) << x << "," << y;
        }
}

// The outline rectangles cover every border pixel, stay within cells that
// hold one, and leave the inside of a large selection out.
TEST(OverlayMask, OutlineRectanglesHoldEveryBorderPixelAndLittleElse) {
    constexpr std::uint32_t w = 300, h = 200;
    const auto box = [&](std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
        std::vector<std::uint8_t> m(w * h, 0);
        for (std::uint32_t y = y0; y < y1; ++y)
            for (std::uint32_t x = x0; x < x1; ++x) m[y * w + x] = 255;
        return m;
    };
    auto ring = box(10, 10, 290, 190);
    for (std::uint32_t y = 80; y < 120; ++y)
        for (std::uint32_t x = 100; x < 200; ++x) ring[y * w + x] = 0;
    std::vector<std::uint8_t> dots(w * h, 0);
    // The steps of 37 rows and 71 columns, wrapped at the image size, scatter the pixels: i = 1
    // lands on row 37, column 71. The 40 rows are all different, so no dot overwrites another.
    for (std::uint32_t i = 0; i < 40; ++i) dots[(i * 37 % h) * w + i * 71 % w] = 200;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> mask;
        // For the ring the limit is 45000, below its 46400 selected pixels, so rectangles that
        // simply covered the selection would fail.
        std::size_t most_area;  // at most this many pixels in the rectangles
    } cases[] = {
        {"whole image", std::vector<std::uint8_t>(w * h, 255), 0},
        {"nothing", std::vector<std::uint8_t>(w * h, 0), 0},
        {"box", box(40, 40, 260, 160), w * h / 2},
        {"ring with a hole", ring, w * h * 3 / 4},
        {"scattered pixels", dots, 40 * 32 * 32},
        {"one pixel at the corner", box(299, 199, 300, 200), 32 * 32},
    };
    for (const Case& c : cases) {
        const auto encoded = selection::encode_overlay_mask(c.mask, w, h);
        std::vector<std::uint8_t> covered(w * h, 0);
        std::size_t area = 0;
        for (const DirtyRect& r : encoded.outline) {
            // This must come before the loops that index covered, since a rectangle reaching past
            // the image would write outside the vector.
            ASSERT_TRUE(r.x0 < r.x1 && r.y0 < r.y1 && r.x1 <= w && r.y1 <= h) << c.name;
            area += std::size_t{r.x1 - r.x0} * (r.y1 - r.y0);
            for (std::uint32_t y = r.y0; y < r.y1; ++y)
                for (std::uint32_t x = r.x0; x < r.x1; ++x) ++covered[y * w + x];
        }
        EXPECT_LE(area, c.most_area) << c.name;
        for (std::size_t i = 0; i < covered.size(); ++i) {
            ASSERT_LE(covered[i], 1) << c.name << ": rectangles overlap at " << i;
            if (encoded.overlay[i] == 255) ASSERT_EQ(covered[i], 1) << c.name << ": border pixel " << i << " left out";
        }
        // Every cell inside a rectangle holds a border pixel.
        for (const DirtyRect& r : encoded.outline)
            for (std::uint32_t cy = r.y0; cy < r.y1; cy += selection::kOutlineCell)
                for (std::uint32_t cx = r.x0; cx < r.x1; cx += selection::kOutlineCell) {
                    // Stepping from the rectangle's own corner relies on rectangles starting on
                    // cell boundaries. A cell holding nothing but 128 fails here, which keeps the
                    // inside of the box out of its outline.
                    bool border = false;
                    // Cells at the right and bottom edges may run past the image, so they are
                    // clipped to it.
                    for (std::uint32_t y = cy; y < std::min(cy + selection::kOutlineCell, h); ++y)
                        for (std::uint32_t x = cx; x < std::min(cx + selection::kOutlineCell, w); ++x)
                            border = border || encoded.overlay[y * w + x] == 255;
                    EXPECT_TRUE(border) << c.name << ": cell at " << cx << "," << cy;
                }
    }
}

// Random masks with rows long enough for the wide loops and their leftover
// columns, soft values on both sides of the threshold, boxes that do and do
// not touch the image's edges: the overlay, its bounds and its outline cells
// are those a pixel-by-pixel reading gives.
TEST(OverlayMask, RandomMasksOfAnyWidthMatchAPixelByPixelReading) {
    // The fixed seed gives the same masks on each run, so a failure can be repeated.
    std::mt19937 rng(5);
    // Taken sixteen at a time, widths 19, 37 and 70 leave 3, 5 and 6 columns over, 16 leaves none,
    // and 1 never fills a group.
    for (const std::uint32_t w : {1u, 16u, 19u, 37u, 70u}) {
        for (const std::uint32_t h : {1u, 11u}) {
            for (const bool edge : {false, true}) {
                std::vector<std::uint8_t> mask(std::size_t{w} * h, 0);
                // Without edge the filled part is inset by a quarter of the height and a fifth of
                // the width: at 19 by 11 it covers columns 3 to 15 and rows 2 to 8. At 1 by 1 both
                // insets round to 0.
                for (std::uint32_t y = edge ? 0 : h / 4; y < (edge ? h : h - h / 4); ++y)
                    for (std::uint32_t x = edge ? 0 : w / 5; x < (edge ? w : w - w / 5); ++x)
                        mask[std::size_t{y} * w + x] = std::uint8_t(rng() % 5 ? 255 : 126 + rng() % 4);
                // Cells are 8 pixels square and counts round up, so 19 columns need (19 + 7) / 8 =
                // 3. The 8 is written out here and below, and has to agree with the cell size of
                // the outline.
                std::vector<std::uint8_t> expected(mask.size(), 0), cells(((w + 7) / 8) * ((h + 7) / 8), 0);
                std::optional<DirtyRect> bounds;
                for (std::uint32_t y = 0; y < h; ++y)
                    for (std::uint32_t x = 0; x < w; ++x) {
                        if (mask[std::size_t{y} * w + x] < 128) continue;
                        bool border = false;
                        for (int dy = -1; dy <= 1; ++dy)
                            for (int dx = -1; dx <= 1; ++dx) {
                                const auto nx = std::int64_t{x} + dx, ny = std::int64_t{y} + dy;
                                if (nx >= 0 && ny >= 0 && nx < w && ny < h && mask[ny * w + nx] < 128) border = true;
                            }
                        expected[std::size_t{y} * w + x] = border ? 255 : 128;
                        // At width 19 a border pixel at x 17, y 9 marks cell 1 * 3 + 2 = 5.
                        if (border) cells[(y / 8) * ((w + 7) / 8) + x / 8] = 1;
                        const DirtyRect at{x, y, x + 1, y + 1};
                        bounds = bounds ? mesk::ordra_canvas_core::unite(*bounds, at) : at;
                    }
                // A retired overlay of a full selection lends its storage.
                selection::retire(std::make_shared<std::vector<std::uint8_t>>(mask.size(), 255));
                const auto encoded = selection::encode_overlay_mask(mask, w, h);
                const std::string name = std::to_string(w) + "x" + std::to_string(h) + (edge ? " to the edges" : "");
                EXPECT_EQ(encoded.overlay, expected) << name;
                // Both sides are optionals, so a mask with nothing selected must give no bounds
                // rather than an empty box.
                EXPECT_EQ(encoded.bounds, bounds) << name;
                std::vector<std::uint8_t> covered(cells.size(), 0);
                for (const DirtyRect& r : encoded.outline)
                    for (std::uint32_t y = r.y0; y < r.y1; y += 8)
                        for (std::uint32_t x = r.x0; x < r.x1; x += 8) covered[(y / 8) * ((w + 7) / 8) + x / 8] = 1;
                // Equality works both ways: a border cell left out fails, and so does a covered
                // cell without a border pixel.
                EXPECT_EQ(covered, cells) << name;
            }
        }
    }
}
