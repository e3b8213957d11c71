/*
 * Builds selections from geometric shapes by writing 255 into one byte per pixel, row by row. The
 * rectangle and ellipse start from a fresh mask and hand back its error if it can't be made, while
 * the polygon fill draws into a mask the caller already holds. Coordinates may lie outside the
 * canvas: each shape is clipped to it before anything is written.
 */
#include "mesk/selection/shapes.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "mesk/support/numeric.hpp"

namespace mesk::selection {

std::expected<SelectionMask, std::string> rect_mask(std::uint32_t width, std::uint32_t height, std::uint32_t x0,
                                                    std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
    auto mask = new_mask(width, height);
    // An empty canvas must leave here, as width - 1 and height - 1 below would wrap around to
    // UINT32_MAX.
    if (!mask || width == 0 || height == 0) return mask;
    // Corners may come in either order and both are included. With width 10, x0 = 12 and x1 = 3
    // give xa = 3 and xb = 9, so 7 bytes per row.
    const std::uint32_t xa = std::min(x0, x1), xb = std::min(std::max(x0, x1), width - 1);
    const std::uint32_t ya = std::min(y0, y1), yb = std::min(std::max(y0, y1), height - 1);
    // Only the far corner was clamped; a near corner off the canvas would make xb - xa wrap to a
    // huge length.
    if (xa > width - 1 || ya > height - 1) return mask;
    for (std::uint64_t y = ya; y <= yb; ++y)
        std::memset(mask->data() + y * width + xa, 255, static_cast<std::size_t>(xb - xa) + 1);
    return mask;
}

std::expected<SelectionMask, std::string> ellipse_mask(std::uint32_t width, std::uint32_t height, std::uint32_t cx,
                                                       std::uint32_t cy, std::uint32_t rx, std::uint32_t ry) {
    auto mask = new_mask(width, height);
    if (!mask) return mask;
    // A zero radius counts as 1, which avoids dividing by zero.
    const float frx = static_cast<float>(rx == 0 ? 1 : rx);
    const float fry = static_cast<float>(ry == 0 ? 1 : ry);
    const float fcx = static_cast<float>(cx), fcy = static_cast<float>(cy);
    std::uint8_t* out = mask->data();
    for (std::uint32_t y = 0; y < height; ++y) {
        const float fy = (static_cast<float>(y) - fcy) / fry;
        const float fy2 = fy * fy;
        // No pixel of this row can pass the test below, but out must still move on to the next
        // row's start.
        if (fy2 > 1.0f) {
            out += width;
            continue;
        }
        for (std::uint32_t x = 0; x < width; ++x, ++out) {
            const float fx = (static_cast<float>(x) - fcx) / frx;
            if (fx * fx + fy2 <= 1.0f) *out = 255;
        }
    }
    return mask;
}

// Even-odd fill that only adds: pixels already selected stay so, and fewer than three points
// change nothing. A square with corners (2,2) and (6,5) fills columns 2 to 6 of rows 3 to 5, since
// row 2 has no vertex strictly above it.
void fill_polygon_mask(SelectionMask& mask, std::uint32_t width, std::uint32_t height,
                       std::span<const MaskPoint> points) {
    if (points.size() < 3 || !fits(mask, width, height) || width == 0) return;
    // Rows outside the vertices' vertical extent have no crossings.
    std::uint32_t ymin = UINT32_MAX, ymax = 0;
    for (const MaskPoint& p : points) {
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
    }
    const std::size_t n = points.size();
    std::vector<std::int32_t> xs;
    // With height 0 the subtraction wraps, so the loop tests height itself.
    const std::uint32_t last_row = std::min<std::uint64_t>(ymax, std::uint64_t{height} - 1);
    for (std::uint64_t y = ymin; y <= last_row && height > 0; ++y) {
        const float yf = static_cast<float>(y);
        xs.clear();
        for (std::size_t j = 0; j < n; ++j) {
            const MaskPoint& pj = points[j];
            const MaskPoint& pp = points[j == 0 ? n - 1 : j - 1];
            const float yj = static_cast<float>(pj.y), yp = static_cast<float>(pp.y);
            // One end strictly above the row, the other on or below it: shared
            // vertices count once and horizontal edges never cross.
            if ((yj < yf && yf <= yp) || (yp < yf && yf <= yj)) {
                const float xj = static_cast<float>(pj.x), xp = static_cast<float>(pp.x);
                // The test above guarantees yp != yj. An edge from (0,0) to (10,4) crosses row 2
                // at x = 5.
                const float x = xj + (xp - xj) * ((yf - yj) / (yp - yj));
                xs.push_back(saturating_cast<std::int32_t>(x));
            }
        }
        std::sort(xs.begin(), xs.end());
        std::uint8_t* row = mask.data() + y * width;
        // Sorted crossings pair up as entry and exit; the gaps between pairs stay untouched.
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
            const std::int64_t a = std::max<std::int64_t>(xs[k], 0);
            const std::int64_t b = std::min<std::int64_t>(xs[k + 1], std::int64_t{width} - 1);
            // A span wholly right of the canvas has a > b: 12 to 15 at width 10 gives a = 12, b =
            // 9.
            if (a <= b) std::memset(row + a, 255, static_cast<std::size_t>(b - a + 1));
        }
    }
}

}  // namespace mesk::selection
