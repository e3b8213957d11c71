#pragma once
// Small conversions shared by the effect renderers.

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "buffers.hpp"
#include "mesk/fx/helpers.hpp"
#include "mesk/support/numeric.hpp"

namespace mesk::fx::detail {

inline constexpr float kDegToRad = 0.017453292f;

// Rounds half away from zero and saturates to i32 (NaN gives 0).
inline std::int32_t round_i32(float v) { return saturating_cast<std::int32_t>(std::round(v)); }

// A size in whole pixels: round(max(size, 0)), NaN giving 0.
inline std::int32_t whole_pixels(float size) { return round_i32(size > 0.0f ? size : 0.0f); }

// Clamps to 0..255 and drops the fraction (NaN gives 0).
inline std::uint8_t to_byte(float v) { return saturating_cast<std::uint8_t>(v); }

inline std::vector<float> to_floats(std::span<const std::uint8_t> bytes) {
    auto out = plane_of<float>(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) out[i] = static_cast<float>(bytes[i]);
    return out;
}

inline std::vector<std::uint8_t> to_bytes(std::span<const float> plane) {
    auto out = plane_of<std::uint8_t>(plane.size());
    for (std::size_t i = 0; i < plane.size(); ++i) out[i] = to_byte(plane[i]);
    return out;
}

// box_blur_plane without allocating: `plane` is blurred in place with the
// help of `scratch` (both at least width x height).
void box_blur_in_place(std::span<float> plane, std::span<float> scratch, std::uint32_t width, std::uint32_t height,
                       std::int32_t radius);

// `passes` box blurs of one radius.
inline std::vector<float> repeat_box_blur(std::vector<float> plane, std::uint32_t width, std::uint32_t height,
                                          std::int32_t radius, int passes) {
    if (radius <= 0 || passes <= 0) return plane;
    auto scratch = plane_of<float>(plane.size());
    for (int i = 0; i < passes; ++i) box_blur_in_place(plane, scratch, width, height, radius);
    return plane;
}

// Spread and choke: at 100 or more every non-zero value is full, between 0
// and 100 values grow by 1 / (1 - amount / 100).
inline void harden(std::span<std::uint8_t> plane, float amount) {
    if (amount >= 100.0f) {
        for (auto& v : plane)
            if (v != 0) v = 255;
    } else if (amount > 0.0f) {
        const float k = 1.0f - amount / 100.0f;
        for (auto& v : plane) v = to_byte(std::min(std::round(static_cast<float>(v) / k), 255.0f));
    }
}

inline std::uint32_t load_px(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline void store_px(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

// Writes (r, g, b, alpha) at pixel i when alpha is not 0.
inline void put_coverage(std::vector<std::uint8_t>& image, std::size_t i, const std::uint8_t* rgb, std::uint8_t alpha) {
    if (alpha == 0) return;
    std::uint8_t* p = image.data() + i * 4;
    p[0] = rgb[0];
    p[1] = rgb[1];
    p[2] = rgb[2];
    p[3] = alpha;
}

}  // namespace mesk::fx::detail
