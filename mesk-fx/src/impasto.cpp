/*
 * Lights four-byte pixels as if the paint had the relief of a height map, scaling the colour
 * channels in place inside a rectangle. Each pixel's slope comes from its four neighbours in the
 * map and becomes a surface normal, whose dot product with the light direction lightens or darkens
 * the pixel. Alpha is never changed, and buffers that are too small or a depth of zero leave the
 * image as it was.
 */
#include "mesk/fx/impasto.hpp"

#include <algorithm>
#include <cmath>

#include "mesk/support/numeric.hpp"
#include "mesk/support/parallel.hpp"

namespace mesk::fx {

void apply_impasto(std::span<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height, std::uint32_t x0,
                   std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, std::span<const std::uint8_t> heightmap,
                   float depth, float angle, float altitude) {
    if (width == 0 || height == 0) return;
    const float d = std::min(std::max(depth, 0.0f), 1.0f);
    // Written as a negated test so that a NaN depth, which passes through the min and max above,
    // also returns here.
    if (!(d > 0.0f)) return;
    const std::size_t cells = static_cast<std::size_t>(width) * height;
    if (heightmap.size() < cells || pixels.size() < cells * 4) return;

    // At least one pixel is always visited.
    const std::uint32_t cx0 = std::min(x0, width - 1);
    // A reversed range shrinks to one column: x0 = 10 and x1 = 5 give 10 to 11.
    const std::uint32_t cx1 = std::max(std::min(width, x1), cx0 + 1);
    const std::uint32_t cy0 = std::min(y0, height - 1);
    const std::uint32_t cy1 = std::max(std::min(height, y1), cy0 + 1);

    constexpr float kRad = 0.017453292f;
    const float az = angle * kRad;
    const float el = altitude * kRad;
    // y grows downwards: the minus sign makes 90 degrees light from the top.
    const float lx = std::cos(az) * std::cos(el);
    const float ly = -std::sin(az) * std::cos(el);
    // The floor keeps the light above the surface even for zero or negative altitudes.
    const float lz = std::max(std::sin(el), 0.1f);

    const auto h = [&](std::uint32_t x, std::uint32_t y) {
        return static_cast<float>(heightmap[static_cast<std::size_t>(y) * width + x]);
    };
    // Rows only read the height map and write their own pixels.
    parallel::parallel_for(
        cy0, cy1,
        [&](std::size_t row_begin, std::size_t row_end) {
            for (std::uint32_t y = static_cast<std::uint32_t>(row_begin); y < row_end; ++y) {
                for (std::uint32_t x = cx0; x < cx1; ++x) {
                    const float here = h(x, y);
                    const float left = x > 0 ? h(x - 1, y) : here;
                    const float right = x + 1 < width ? h(x + 1, y) : here;
                    const float up = y > 0 ? h(x, y - 1) : here;
                    const float down = y + 1 < height ? h(x, y + 1) : here;
                    // At full depth a rise of 85 between the two neighbours gives a slope of 1. At
                    // the border the pixel's own height stands in for the absent neighbour.
                    const float gx = (right - left) * 3.0f * d / 255.0f;
                    const float gy = (down - up) * 3.0f * d / 255.0f;
                    const float g = std::sqrt(gx * gx + gy * gy);
                    if (g <= 0.000001f) continue;  // flat paint
                    std::uint8_t* px = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
                    if (px[3] == 0) continue;
                    const float nx = -gx * 0.5f;
                    const float ny = -gy * 0.5f;
                    const float n = std::sqrt(nx * nx + ny * ny + 1.0f);
                    const float dot = nx / n * lx + ny / n * ly + 1.0f / n * lz;
                    // A dot of 0.5 is neutral. At depth 1 a dot of 1 gives 0.3, so with g at 1 and
                    // a height of 255 the factor is 1.3.
                    const float shade = (dot - 0.5f) * d * 0.6f;
                    const float thickness = here / 255.0f * 0.8f + 0.2f;
                    const float factor = 1.0f + std::min(g, 1.0f) * thickness * shade;
                    for (int c = 0; c < 3; ++c) {
                        const float v = std::round(static_cast<float>(px[c]) * factor);
                        px[c] = saturating_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
                    }
                }
            }
        },
        16);
}

}  // namespace mesk::fx
