#pragma once
// Tools that paint a layer mask as if it were a layer: the mask is read as
// opaque grey pixels, painted, and read back as luma weighted by alpha, the
// way brush strokes on a mask are.

#include <mesk/support/pixel_bytes.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace mesk::engine_api {

class Engine;

// The active layer's mask as opaque grey RGBA pixels of canvas size (white
// where the layer has no mask); none without an active layer.
std::optional<PixelBytes> active_mask_as_pixels(const Engine& engine);

// Reads such pixels back into the active layer's mask, which then covers the
// canvas, as one undo entry labelled `label` that keeps the whole mask from
// before; false when the mask would not change, the layer is locked or the
// buffer is not of canvas size.
bool set_active_mask_from_pixels(Engine& engine, const PixelBytes& pixels, std::string label);

// The bucket fill on the active layer's mask: the region around (x, y), in
// the selection when there is one, takes the grey of `color`. True when the
// mask changed (then one "Flood Fill" entry).
bool flood_fill_mask(Engine& engine, std::int32_t x, std::int32_t y, std::uint32_t color, std::uint8_t tolerance,
                     bool contiguous);

}  // namespace mesk::engine_api
