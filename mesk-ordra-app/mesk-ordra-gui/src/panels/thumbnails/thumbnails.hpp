#pragma once
// Layer thumbnails for the Layers panel.

#include <cstdint>
#include <span>
#include <vector>

namespace mesk::ordra_gui::panels::thumbnails {

inline constexpr std::uint32_t kThumbnailWidth = 48;

// max(1, round(height / width * 48)), saturated to u32.
std::uint32_t thumbnail_height(std::uint32_t width, std::uint32_t height);

// Scales RGBA8 pixels to tw x th by averaging the source pixels each target
// pixel covers (alpha-weighted colour, so transparent pixels do not darken).
std::vector<std::uint8_t> layer_thumbnail(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                          std::uint32_t height, std::uint32_t tw, std::uint32_t th);

}  // namespace mesk::ordra_gui::panels::thumbnails
