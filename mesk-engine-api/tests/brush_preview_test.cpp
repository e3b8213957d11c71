/*
 * Calls render_brush_preview directly, without an Engine, and compares the painted pixels, which
 * shows that sizes below 1 are raised to 1 and that a wider brush covers more.
 */
#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "mesk/engine_api/paint_dabs.hpp"

namespace mesk::engine_api {
namespace {

using namespace testing;

// Starts at byte 3 and steps by four, so only alpha decides whether a pixel counts.
std::size_t painted(const std::vector<std::uint8_t>& rgba) {
    std::size_t n = 0;
    for (std::size_t i = 3; i < rgba.size(); i += 4) n += rgba[i] != 0;
    return n;
}

TEST(BrushPreview, PaintsOneStrokeIntoItsOwnCanvas) {
    (void)scratch_home();
    BrushSettings tiny;
    tiny.size = 0.2f;  // painted at size 1
    const std::vector<DabPoint> pts = {{2, 8, 1}, {30, 8, 1}};
    auto a = render_brush_preview(32, 16, tiny, 0xFF0000FFu, pts);
    ASSERT_EQ(a.size(), 32u * 16u * 4u);
    EXPECT_GT(painted(a), 10u);
    BrushSettings one = tiny;
    one.size = 1.0f;
    EXPECT_EQ(render_brush_preview(32, 16, one, 0xFF0000FFu, pts), a);
    BrushSettings wide = one;
    wide.size = 8.0f;
    EXPECT_GT(painted(render_brush_preview(32, 16, wide, 0xFF0000FFu, pts)), painted(a));
}

}  // namespace
}  // namespace mesk::engine_api
