#pragma once
// The preview picture stored in a native document: the composite scaled so
// that its longer side is at most 512 pixels (triangle filter, only when it
// is longer), encoded as PNG.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "mesk/native/native_document.hpp"

namespace mesk::native {

inline constexpr std::uint32_t kPreviewMaxSide = 512;

// Scales straight-alpha RGBA8 pixels with a triangle (linear) filter; the
// filter widens with the reduction so every source pixel contributes.
std::vector<std::uint8_t> resize_triangle(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                          std::uint32_t height, std::uint32_t new_width, std::uint32_t new_height);

// The PNG file of RGBA8 pixels.
std::expected<std::vector<std::uint8_t>, std::string> encode_png(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                                 std::uint32_t height);

// The preview of a composite of `width` x `height` RGBA8 pixels.
std::expected<NativePreview, std::string> make_native_preview(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                              std::uint32_t height);

}  // namespace mesk::native
