#pragma once
// Pure buffer operations behind the whole-document transforms. Each returns a
// new buffer, or the user-visible error text when its input is too short or
// its output would not fit in memory.

#include "mesk/document/transform_kind.hpp"

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "mesk/support/pixel_bytes.hpp"

namespace mesk::document {

using Bytes = PixelBytes;

// The buffer turned or mirrored; the output is height x width for the two
// quarter turns, else width x height. bytes_per_pixel is 1 or 4.
std::expected<Bytes, std::string> rotate_flip_buffer(std::span<const std::uint8_t> buffer, std::uint32_t width,
                                                     std::uint32_t height, std::uint32_t bytes_per_pixel,
                                                     DocumentTransformKind kind);

// An RGBA8 buffer resampled to the new size; colour is resampled with
// premultiplied alpha except for nearest neighbour.
std::expected<Bytes, std::string> resample_rgba_buffer(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                                       std::uint32_t height, std::uint32_t new_width,
                                                       std::uint32_t new_height, ResampleFilter filter);

// A one-byte-per-pixel map resampled to the new size.
std::expected<Bytes, std::string> resample_mask_buffer(std::span<const std::uint8_t> bytes, std::uint32_t width,
                                                       std::uint32_t height, std::uint32_t new_width,
                                                       std::uint32_t new_height, ResampleFilter filter);

// A new_width x new_height buffer of `fill` bytes with the old pixel (x, y)
// copied to (x + offset_x, y + offset_y) wherever that lands inside.
std::expected<Bytes, std::string> place_buffer(std::span<const std::uint8_t> buffer, std::uint32_t width,
                                               std::uint32_t height, std::uint32_t new_width,
                                               std::uint32_t new_height, std::uint32_t bytes_per_pixel,
                                               std::int64_t offset_x, std::int64_t offset_y, std::uint8_t fill);

}  // namespace mesk::document
