#pragma once
// Copying one dirty rectangle out of a full composite, packed into a
// TextureUpdate for the GPU. The rectangle is validated against the canvas
// first; the canvas height follows from the source length.

#include <mesk/ordra_canvas_core/shared_composite.hpp>

#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace mesk::ordra_canvas_core::texture_update {

// Nothing when the rectangle fits a source of that length and width; else
// the error text.
std::expected<void, std::string> validate_dirty_rect(std::size_t source_len, std::uint32_t canvas_width,
                                                     const DirtyRect& rect);

std::expected<TextureUpdate, std::string> pack_dirty_region(std::span<const std::uint8_t> source,
                                                            std::uint32_t canvas_width, const DirtyRect& rect);

}  // namespace mesk::ordra_canvas_core::texture_update
