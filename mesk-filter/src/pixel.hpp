#pragma once
// Pixel conventions shared by the filters: bytes read as c / 255 in f32,
// results written back rounded half away from zero and clamped, the sRGB
// transfer functions, and the per-pixel loop on the global pool.

#include "mesk/support/parallel.hpp"
#include "watched_for.hpp"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace mesk::filter::detail {

// Rounds half away from zero and clamps to 0..255; NaN gives 0. Clamping
// first gives the same bytes and keeps the rounding to plain arithmetic that
// vectorises: v - trunc(v) is exact.
inline std::uint8_t to_byte(float v) {
    v = v > 0.0f ? v : 0.0f;
    v = v < 255.0f ? v : 255.0f;
    const int i = static_cast<int>(v);
    return static_cast<std::uint8_t>(i + (v - static_cast<float>(i) >= 0.5f ? 1 : 0));
}

// A value on the 0..1 scale written as a byte: round(x * 255), clamped.
inline std::uint8_t unit_to_byte(float x) { return to_byte(x * 255.0f); }

// Whether a buffer of `bytes` bytes holds a whole width x height RGBA8 image;
// the filters that address rows and columns leave any other buffer alone.
inline bool has_pixels(std::size_t bytes, std::uint32_t width, std::uint32_t height) {
    return width != 0 && height != 0 && bytes / 4 / width >= height;
}

inline float clamp01(float x) {
    if (x < 0.0f) return 0.0f;
    if (x > 1.0f) return 1.0f;
    return x;
}

inline float srgb_decode(float v) {
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

inline float srgb_encode(float y) {
    return y <= 0.0031308f ? 12.92f * y : 1.055f * std::pow(y, 0.41666666f) - 0.055f;
}

// decode(c / 255) for every byte, computed with the same f32 formula.
const std::array<float, 256>& srgb_decode_table();

// c / 255 for every byte.
const std::array<float, 256>& unit_table();

// Runs body(p) for every whole 4-byte pixel p of the buffer on the global pool.
// Each call reads and writes only its own four bytes.
template <typename Body>
void for_each_pixel(std::span<std::uint8_t> pixels, const Body& body) {
    std::size_t count = pixels.size() / 4;
    std::uint8_t* base = pixels.data();
    detail::watched_for(
        0, count,
        [&](std::size_t b, std::size_t e) {
            for (std::size_t i = b; i < e; ++i) body(base + i * 4);
        },
        8192);
}

// Runs body(y) for every row of an image of the given height on the global pool.
template <typename Body>
void for_each_row(std::uint32_t height, const Body& body) {
    detail::watched_for(
        0, height,
        [&](std::size_t b, std::size_t e) {
            for (std::size_t y = b; y < e; ++y) body(static_cast<std::uint32_t>(y));
        },
        1);
}

}  // namespace mesk::filter::detail
