/*
 * Checks the two steps that prepare a partial texture upload: a dirty rectangle is validated
 * against the source buffer, then its rows are copied into a compact buffer. Rectangles are given
 * as left, top, right, bottom, with the right and bottom edges exclusive. Packing gives no update
 * when the rectangle does not fit.
 */
#include <mesk/ordra_canvas_core/texture_update.hpp>

#include <gtest/gtest.h>

#include <numeric>

using namespace mesk::ordra_canvas_core;
using namespace mesk::ordra_canvas_core::texture_update;

namespace {

// Values wrap after 255, so bytes are unique only up to 256 of them; the 48 used below stay within
// that.
std::vector<std::uint8_t> counting(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    std::iota(v.begin(), v.end(), std::uint8_t{0});
    return v;
}

TEST(DirtyRectValidation, FirstFailingRuleNamesTheError) {
    struct Case {
        std::size_t len;
        std::uint32_t width;
        DirtyRect rect;
        const char* error;  // nullptr: valid
    };
    // At four bytes a pixel, 1200 bytes of width 10 make 1200 / 40 = 30 rows, so a bottom edge of
    // 30 fits and 31 does not. 1020 bytes would be 25.5 rows, hence the length error.
    const Case cases[] = {
        {1200, 10, {0, 0, 10, 30}, nullptr},                       // right edge and last row reached
        {1200, 10, {0, 0, 11, 1}, "invalid dirty rectangle"},      // one past the right edge
        {1200, 0, {0, 0, 0, 0}, "invalid dirty rectangle"},        // zero width canvas
        {1200, 10, {2, 5, 4, 5}, "invalid dirty rectangle"},       // zero height
        {1200, 10, {4, 1, 4, 3}, "invalid dirty rectangle"},       // zero width
        {1020, 10, {0, 0, 1, 1}, "source length does not match canvas width"},
        {1200, 10, {0, 29, 1, 31}, "dirty rectangle exceeds canvas height"},
    };
    for (const Case& c : cases) {
        auto r = validate_dirty_rect(c.len, c.width, c.rect);
        if (!c.error) EXPECT_TRUE(r.has_value()) << c.len;
        else {
            ASSERT_FALSE(r.has_value()) << c.error;
            EXPECT_EQ(r.error(), c.error);
        }
    }
}

TEST(PackDirtyRegion, CopiesOnlyTheRectangleRowByRow) {
    auto source = counting(48);  // 4 x 3 pixels
    auto update = pack_dirty_region(source, 4, {2, 1, 4, 3});
    ASSERT_TRUE(update);
    EXPECT_EQ(update->bytes_per_row, 8u);
    // Pixels (2,1), (3,1), (2,2), (3,2).
    std::vector<std::uint8_t> expected;
    // Row 1 starts at byte (1 * 4 + 2) * 4 = 24 and row 2 at 40, so bytes 24 to 31 and 40 to 47
    // are expected, with the skipped pixels between them left out.
    for (int y : {1, 2})
        for (int i = 0; i < 8; ++i) expected.push_back(static_cast<std::uint8_t>((y * 4 + 2) * 4 + i));
    EXPECT_EQ(*update->pixels, expected);
    EXPECT_EQ(update->region, (DirtyRect{2, 1, 4, 3}));
    EXPECT_FALSE(pack_dirty_region(source, 4, {0, 0, 5, 1}));
}

}  // namespace
