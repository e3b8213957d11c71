#pragma once
// Sample conversions to 8 bits, shared by every decoder.

#include <cmath>
#include <cstdint>

namespace mesk::io::detail {

// The nearest 8-bit value of a 16-bit sample.
constexpr std::uint8_t u16_to_u8(std::uint16_t v) { return static_cast<std::uint8_t>((v + 128u) / 257u); }

// Floats below 1.0 clamp at 0 and round half away from zero; 1.0 and above,
// and NaN, give 255.
inline std::uint8_t f32_to_u8(float v) {
    if (!(v < 1.0f)) return 255;
    const float scaled = std::fmax(v, 0.0f) * 255.0f;
    return static_cast<std::uint8_t>(std::round(scaled));
}

// 8-bit RGB to 32-bit float, each channel times 1/255.
inline float u8_to_f32(std::uint8_t v) { return static_cast<float>(v) * (1.0f / 255.0f); }

// Float pictures (EXR, HDR, float TIFF) hold linear light; 8-bit pixels are
// sRGB-encoded. A colour channel is encoded with the sRGB curve, then taken
// to 8 bits as above; alpha stays linear.
inline float linear_to_srgb(float v) {
    if (!(v > 0.0031308f)) return std::isnan(v) ? v : 12.92f * v;
    return 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}
inline std::uint8_t linear_f32_to_u8(float v) { return f32_to_u8(linear_to_srgb(v)); }

// An 8-bit sRGB channel as linear light.
inline float u8_to_linear_f32(std::uint8_t v) {
    const float c = u8_to_f32(v);
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

}  // namespace mesk::io::detail
