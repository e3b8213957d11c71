#pragma once
// The picture of a layer mask in the Layers panel: 40 pixels wide, 16 to 32
// high, grey from the mask bytes, cropped to where the mask differs from
// its most common value with a margin of its surroundings.

#include <mesk/protocol/layer.hpp>
#include <mesk/ui/image_handle.hpp>

#include <cstdint>
#include <optional>
#include <span>

namespace mesk::ordra_gui::panels::layers {

inline constexpr std::uint32_t kMaskThumbnailWidth = 40;

// `mask` is one byte per pixel; `width` and `height` the layer's size.
// Nothing when the mask fits neither the layer's size nor its bounds, or the
// layer has no size (the panel shows the word "Mask" then).
std::optional<ui::RgbaPixels> mask_thumbnail(std::span<const std::uint8_t> mask,
                                             std::optional<protocol::MaskBounds> bounds, std::uint32_t width,
                                             std::uint32_t height);

}  // namespace mesk::ordra_gui::panels::layers
