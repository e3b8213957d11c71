#pragma once
// KRA tile files: a short text header, then LZF-compressed square tiles in
// planar channel order.

#include "mesk/protocol/layer_fwd.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mesk/support/pixel_bytes.hpp"

namespace mesk::kra {

class ZipReader;

namespace kra_import {

// How a layer's tiles hold a pixel. Krita converts single layers to other
// colour spaces; those whose pixel size says nothing of their layout are
// named by the colour space the layer's node gives.
enum class TileColour : std::uint8_t {
    BySize,   // by the pixel size: 1 a mask, 2 grey and alpha, 4 and 8 B, G, R, A of 8 and 16 bits
    Gray16,   // grey and alpha, 16 bits each
    GrayF16,  // grey and alpha, half floats
    GrayF32,  // grey and alpha, 32-bit floats
    RgbaF16,  // R, G, B, A, half floats
    RgbaF32,  // R, G, B, A, 32-bit floats
};
struct TileFormat {
    TileColour colour = TileColour::BySize;
    // The colour channels hold linear light (a profile of gamma 1, Krita's
    // float spaces by default): they are encoded with the sRGB curve, as 8-bit
    // pixels are. Otherwise they are taken as they stand.
    bool linear = false;
};
// The tile colour of a colour space name ("GRAYAU16", "RGBAF32", ...);
// nothing for the spaces the reader cannot decode (CMYK, Lab, ...).
std::optional<TileColour> tile_colour(std::string_view colour_space);
// Whether an ICC profile's tone curve (its grey or red one) is linear light;
// nothing when the profile cannot be read.
std::optional<bool> icc_tone_is_linear(std::span<const std::uint8_t> profile);

// Decodes a tile file into a canvas-sized buffer: RGBA8 (width x height x 4)
// unless the file's pixel size is 1, then one byte per pixel. The default
// pixel (stored bytes B, G, R, A from the lowest byte up; a mask value in the
// lowest byte) fills every place no stored tile covers. Damaged data is an
// error naming the tile: a record cut short by the end of the file, or tile
// data that decodes to more or fewer bytes than a tile holds. A format other
// than BySize is an error when the file's pixel size does not fit it.
std::expected<PixelBytes, std::string> read_tiled_layer(std::span<const std::uint8_t> data, std::uint32_t width,
                                                        std::uint32_t height, std::int32_t x_offset,
                                                        std::int32_t y_offset,
                                                        std::optional<std::uint32_t> default_pixel,
                                                        TileFormat format = {});
// What read_tiled_layer's buffer will hold, read from the tile records alone:
// the pages of the rows the stored tiles cover, or the whole buffer when a
// default pixel other than zero fills it. Nothing when the header is damaged
// (the decoder says how).
std::optional<std::uint64_t> tiled_layer_bytes(std::span<const std::uint8_t> data, std::uint32_t width,
                                               std::uint32_t height, std::int32_t x_offset, std::int32_t y_offset,
                                               std::optional<std::uint32_t> default_pixel, TileFormat format = {});

// The default pixel stored beside a tile file: the first entry whose name ends
// with name + ".defaultpixel", 1, 2, 4 or 8 bytes long (by size), or one pixel
// of the format given.
std::optional<std::uint32_t> read_default_pixel(ZipReader& archive, std::string_view name, TileFormat format = {});
// The same from the entry's bytes, as B, G, R, A from the lowest byte up.
std::optional<std::uint32_t> default_pixel_from_bytes(std::span<const std::uint8_t> bytes, TileFormat format = {});

}  // namespace kra_import

namespace kra_export {

std::vector<std::uint8_t> write_paint_layer_tiles(const protocol::Layer& layer);
// Tiles whose values all equal the layer's `mask_default_color` are left out;
// the archive writer stores that byte as the default pixel, so they read back.
std::vector<std::uint8_t> write_mask_tiles(const protocol::Layer& layer, std::span<const std::uint8_t> mask);
// A canvas-sized mask holding the alpha of a layer's own pixels at each canvas
// pixel (its origin included; 0 outside it), tiles of 0 left out.
std::vector<std::uint8_t> write_alpha_mask_tiles(const protocol::Layer& source, std::uint32_t width,
                                                 std::uint32_t height);
// A one-byte tile file without tiles: with the default pixel 255 beside it,
// a selection of the whole canvas.
std::vector<std::uint8_t> write_whole_selection_tiles();

}  // namespace kra_export
}  // namespace mesk::kra
