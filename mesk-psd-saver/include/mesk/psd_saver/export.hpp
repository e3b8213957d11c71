#pragma once
// Writing a whole document as a PSD file (version 1, 8 bits per channel).

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

#include "mesk/document/color_mode.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/protocol/pattern.hpp"
#include "mesk/protocol/text_metrics.hpp"
#include "mesk/psd_saver/bytes.hpp"

namespace mesk::psd_saver {

// Writes `layers` (document order, postorder with parent links), the canvas
// size and the already rendered RGBA8 `composite` to `path`. The file is built
// in memory and replaces the target atomically: on any failure an existing
// file is left as it was. The caller's layers are only read. `patterns` are
// the document's, written as its pattern block; a pattern overlay naming none
// of them is written naming a mid-grey pattern the file carries instead.
// `resolution_ppi` is written as the file's resolution, also over the one of
// resources kept from the file the layers came from. `text_metrics`, one for
// each layer, places the text of text layers by their first baseline, where
// PSD readers expect it; a layer without them is written by its top.
std::expected<void, std::string> export_psd(std::span<const protocol::Layer> layers, std::uint32_t canvas_width,
                                            std::uint32_t canvas_height, std::span<const std::uint8_t> composite,
                                            document::ColorMode color_mode, const std::filesystem::path& path,
                                            std::span<const protocol::Pattern> patterns = {},
                                            float resolution_ppi = 72.0f,
                                            std::span<const protocol::TextMetrics> text_metrics = {});

// The same file as bytes, without touching the disk.
std::expected<PixelBytes, std::string> build_psd(std::span<const protocol::Layer> layers, std::uint32_t canvas_width,
                                                 std::uint32_t canvas_height, std::span<const std::uint8_t> composite,
                                                 document::ColorMode color_mode,
                                                 std::span<const protocol::Pattern> patterns = {},
                                                 float resolution_ppi = 72.0f,
                                                 std::span<const protocol::TextMetrics> text_metrics = {});

// One "8BIM" image resource block with an empty name.
void write_image_resource(Bytes& out, std::uint16_t id, std::span<const std::uint8_t> data);
// Resolution, grid, global angle and altitude, ids seed, display info and
// layer selection, as one byte string.
Bytes default_image_resources(float resolution_ppi = 72.0f);

}  // namespace mesk::psd_saver
