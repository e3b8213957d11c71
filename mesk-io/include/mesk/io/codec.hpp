#pragma once
// In-memory picture decoding and encoding. Decoders convert every sample form
// to 8-bit RGBA (grey to RGB, missing alpha to 255, 16-bit to the nearest
// 8-bit value, floats clamped and rounded); encoders take 8-bit RGBA and hand
// each format the pixel form it keeps.

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "mesk/io/image_error.hpp"
#include "mesk/io/rgba_image.hpp"

namespace mesk::io {

// The largest sample buffer a decoder allocates for one picture (the 8-bit
// RGBA result is held to it too); larger pictures fail with the limit error.
inline constexpr std::uint64_t kDecodeAllocationLimit = 512ULL << 20;

std::expected<RgbaImage, ImageError> decode_picture(std::span<const std::uint8_t> data, ImageFormat format);

// Decodes bytes whose format is recognised from their leading bytes.
std::expected<RgbaImage, ImageError> decode_picture_guessed(std::span<const std::uint8_t> data);

// `rgba` holds at least width x height x 4 bytes; only those are encoded.
std::expected<std::vector<std::uint8_t>, ImageError> encode_picture(const std::uint8_t* rgba, std::uint32_t width,
                                                                    std::uint32_t height, ImageFormat format);

}  // namespace mesk::io
