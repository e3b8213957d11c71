#pragma once
// Kernel variants that write into a caller's buffer.

#include <cstddef>
#include <cstdint>

namespace mesk::filter::detail {

// gaussian_blur_rgba from src into dst (width x height x 4 bytes each); dst may
// be src.
void gaussian_blur_into(const std::uint8_t* src, std::uint8_t* dst, std::uint32_t width, std::uint32_t height,
                        float sigma);

// acc[j] += w * s[j] for j in [0, n): one multiply and one add per value, in
// that order, whatever instructions the processor offers.
void add_scaled(float* acc, const float* s, float w, std::size_t n);
void add_scaled_bytes(float* acc, const std::uint8_t* s, float w, std::size_t n);

// acc[j] += s[j].
void add_values(float* acc, const float* s, std::size_t n);

}  // namespace mesk::filter::detail
