#pragma once
// Conversions with defined results: float to integer truncates toward zero,
// saturates at the target's bounds and maps NaN to 0; sizes are multiplied in
// 64 bits with overflow checks.

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

namespace mesk {

template <std::integral To, std::floating_point From>
constexpr To saturating_cast(From v) {
    if (std::isnan(v)) return 0;
    constexpr From lo = static_cast<From>(std::numeric_limits<To>::min());
    constexpr From hi = static_cast<From>(std::numeric_limits<To>::max());
    if (v <= lo) return std::numeric_limits<To>::min();
    if (v >= hi) return std::numeric_limits<To>::max();
    return static_cast<To>(v);
}

template <std::integral To, std::integral From>
constexpr To saturating_cast(From v) {
    if (std::cmp_less(v, std::numeric_limits<To>::min())) return std::numeric_limits<To>::min();
    if (std::cmp_greater(v, std::numeric_limits<To>::max())) return std::numeric_limits<To>::max();
    return static_cast<To>(v);
}

// a * b, or nothing on 64-bit overflow.
constexpr std::optional<std::uint64_t> checked_mul(std::uint64_t a, std::uint64_t b) {
    std::uint64_t r = 0;
    if (__builtin_mul_overflow(a, b, &r)) return std::nullopt;
    return r;
}

constexpr std::optional<std::uint64_t> checked_add(std::uint64_t a, std::uint64_t b) {
    std::uint64_t r = 0;
    if (__builtin_add_overflow(a, b, &r)) return std::nullopt;
    return r;
}

// The largest pixel buffer any part of the editor allocates (bytes): 4 GiB.
inline constexpr std::uint64_t kMaxBufferBytes = 4ULL << 30;

// width * height * channels in bytes, or nothing when it overflows or exceeds
// `limit`. Call this before allocating any buffer whose size came from a file
// or a user.
constexpr std::optional<std::uint64_t> checked_buffer_size(std::uint64_t width, std::uint64_t height,
                                                           std::uint64_t channels,
                                                           std::uint64_t limit = kMaxBufferBytes) {
    auto wh = checked_mul(width, height);
    if (!wh) return std::nullopt;
    auto bytes = checked_mul(*wh, channels);
    if (!bytes || *bytes > limit) return std::nullopt;
    return bytes;
}

// Byte offset of pixel (x, y) in a 4-channel row-major buffer of the given width.
constexpr std::size_t pixel_offset(std::uint32_t x, std::uint32_t y, std::uint32_t width) {
    return (static_cast<std::size_t>(y) * width + x) * 4;
}

}  // namespace mesk
