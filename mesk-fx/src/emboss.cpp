#include "mesk/fx/emboss.hpp"

#include <algorithm>
#include <cmath>

#include "buffers.hpp"
#include "mesk/fx/distance.hpp"
#include "mesk/fx/helpers.hpp"
#include "mesk/support/parallel.hpp"
#include "plane.hpp"

namespace mesk::fx {

float contour_value(const protocol::ContourCurve& contour, float v) {
    const auto& pts = contour.points;
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const float x0 = pts[i - 1][0];
        const float x1 = pts[i][0];
        if (!(x0 <= v && v <= x1)) continue;
        const float dx = x1 - x0;
        const float t = std::fabs(dx) < 0.000001f ? 0.0f : (v - x0) / dx;
        return pts[i - 1][1] + (pts[i][1] - pts[i - 1][1]) * t;
    }
    return pts.empty() ? v : pts.back()[1];
}

BevelImages render_bevel_emboss(std::span<const std::uint8_t> shape, std::uint64_t pixel_count, std::uint32_t width,
                                std::uint32_t height, float depth, float size, float soften, float angle,
                                float altitude, protocol::BevelDirection direction, protocol::BevelTechnique technique,
                                protocol::BevelStyle style, const protocol::Color& highlight_color,
                                const protocol::Color& shadow_color,
                                const std::optional<protocol::ContourCurve>& contour) {
    using protocol::BevelStyle;
    const std::size_t n = static_cast<std::size_t>(width) * height;
    BevelImages out{detail::plane_of<std::uint8_t>(n * 4), detail::plane_of<std::uint8_t>(n * 4)};
    if (n == 0 || pixel_count < n || shape.size() < n) return out;

    const bool outer = style == BevelStyle::OuterBevel;
    const bool emboss = style == BevelStyle::Emboss;
    const bool colours_outside = outer || emboss;
    const float R = size >= 1.0f ? size : 1.0f;  // NaN gives 1
    // How far the lit band reaches from the edge on each side it lies.
    const float reach = emboss ? std::max(R * 0.5f, 1.0f) : R;

    const auto in_map = inside_distance_map(shape, width, height);
    std::vector<float> out_map;
    std::vector<std::uint64_t> nearest;
    if (colours_outside) {
        auto both = nearest_shape(shape, width, height);
        out_map = std::move(both.distance);
        nearest = std::move(both.index);
    }  // the inner styles never look outside the shape

    const float az = angle * detail::kDegToRad;
    const float el = altitude * detail::kDegToRad;
    const float lx = std::cos(az) * std::cos(el);
    const float ly = -std::sin(az) * std::cos(el);
    const float sin_el = std::sin(el);
    const float lz = sin_el >= 0.1f ? sin_el : 0.1f;  // NaN gives 0.1

    // Height field.
    auto H = detail::plane_of<float>(n);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            const bool inside = shape[i] != 0;
            if (emboss) {
                // Half the size outside the edge, half inside, one slope
                // rising from the outer end of the band up across the edge:
                // a valley at the edge would shade the lit side's rim.
                H[i] = inside ? reach + std::sqrt(in_map[i]) : std::max(reach - std::sqrt(out_map[i]), 0.0f);
            } else if (outer) {
                H[i] = inside ? R : std::max(R - std::sqrt(out_map[i]), 0.0f) / R * R;
            } else {
                H[i] = inside ? std::sqrt(in_map[i]) : 0.0f;
            }
        }
    }
    const std::int32_t r1 = std::max(detail::whole_pixels(soften), emboss ? 2 : 1);
    auto scratch = detail::plane_of<float>(n);
    detail::box_blur_in_place(H, scratch, width, height, r1);
    const std::vector<float>& Hb = H;

    // Which pixels are lit and coloured.
    const auto in_band = [&](std::size_t i) {
        const bool inside = shape[i] != 0;
        if (inside) {
            if (outer) return false;
            return std::sqrt(in_map[i]) <= reach;
        }
        if (!colours_outside) return false;
        return std::sqrt(out_map[i]) <= reach;
    };

    const float k = depth / -100.0f;
    auto S = detail::plane_of<float>(n);
    parallel::parallel_for(
        0, height,
        [&](std::size_t y0, std::size_t y1) {
            for (std::size_t y = y0; y < y1; ++y) {
                const std::size_t up = y > 0 ? y - 1 : y;
                const std::size_t down = y + 1 < height ? y + 1 : y;
                for (std::size_t x = 0; x < width; ++x) {
                    const std::size_t i = y * width + x;
                    if (!in_band(i)) continue;
                    const std::size_t left = x > 0 ? x - 1 : x;
                    const std::size_t right = x + 1 < width ? x + 1 : x;
                    const float gx = (Hb[y * width + right] - Hb[y * width + left]) * k * 0.5f;
                    const float gy = (Hb[down * width + x] - Hb[up * width + x]) * k * 0.5f;
                    float nx = 0.0f, ny = 0.0f, nz = 1.0f;
                    if (!std::isnan(depth)) {
                        const float m = std::sqrt(gy * gy + gx * gx + 1.0f);
                        nx = gx / m;
                        ny = gy / m;
                        nz = 1.0f / m;
                    }
                    // Down presses the surface in: the same slopes, facing
                    // the other way.
                    if (direction == protocol::BevelDirection::Down) nx = -nx, ny = -ny;
                    // The light on the slope against the light on a flat
                    // surface (lz): the flat part of the band keeps its
                    // colour, slopes facing the light lighten, the others
                    // darken.
                    S[i] = ((nx * lx + ny * ly) + nz * lz) - lz;
                }
            }
        },
        8);
    // A light blur takes the stair steps out of the slopes; a wider one would
    // wash the band's own shading out into the flat parts beside it.
    if (!emboss) detail::box_blur_in_place(S, scratch, width, height, 2);
    const std::vector<float>& Sb = S;

    const float gain = emboss ? 16.0f : 5.0f;
    // The strongest highlight or shadow a bevel lays at full opacity: a lit
    // or shaded slope tints the surface, it does not paint it white or black.
    constexpr float kPeak = 0.39f;
    const bool remap = contour && !contour->points.empty();
    const bool smooth_emboss = emboss && technique == protocol::BevelTechnique::Smooth;
    for (std::size_t i = 0; i < n; ++i) {
        const bool inside = shape[i] != 0;
        if (!in_band(i) && !(smooth_emboss && inside)) continue;
        float hl = std::min(std::max(gain * Sb[i], 0.0f), 1.0f);
        float sh = std::min(std::max(-gain * Sb[i], 0.0f), 1.0f);
        if (remap) {
            hl = contour_value(*contour, hl);
            sh = contour_value(*contour, sh);
        }
        const float c = (inside ? static_cast<float>(shape[i]) : static_cast<float>(shape[nearest[i]])) * kPeak;
        detail::put_coverage(out.highlight, i, highlight_color.data(),
                             detail::to_byte(std::clamp(std::round(hl * c), 0.0f, 255.0f)));
        detail::put_coverage(out.shadow, i, shadow_color.data(),
                             detail::to_byte(std::clamp(std::round(sh * c), 0.0f, 255.0f)));
    }
    return out;
}

}  // namespace mesk::fx
