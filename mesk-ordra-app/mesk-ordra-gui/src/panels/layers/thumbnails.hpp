#pragma once
// Layer thumbnails for the Layers panel: a layer's pixels scaled to a fixed
// width by nearest sampling and laid over a grey checkerboard, opaque.

#include <cstdint>
#include <span>
#include <vector>

namespace mesk::ordra_gui::panels::thumbnails {

inline constexpr std::uint32_t kThumbnailWidth = 48;
// The tallest thumbnail kept: a very tall layer is sampled in proportion
// into this many rows instead of one row per 1/48 of its width.
inline constexpr std::uint32_t kMaxThumbnailHeight = 192;

// max(1, round(height / width * target_width)) in f32 (halves away from
// zero), saturated and capped at kMaxThumbnailHeight.
std::uint32_t thumbnail_height(std::uint32_t width, std::uint32_t height,
                               std::uint32_t target_width = kThumbnailWidth);

// RGBA bytes, target_width pixels per row, every alpha 255. Each thumbnail
// pixel samples the source pixel at the top-left of the area it stands for
// and composites it over 4 x 4 checker cells (240 light, 192 dark, the top-
// left cell light). A source of zero size or with fewer than width x height
// x 4 bytes gives a bare checkerboard of target_width x (target_width * 3 / 4).
std::vector<std::uint8_t> layer_thumbnail(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                          std::uint32_t height, std::uint32_t target_width);

}  // namespace mesk::ordra_gui::panels::thumbnails
