#pragma once
// ABR brush sets read into brush presets. The reader scans for markers rather
// than parsing the file's structure, never fails and never logs: data it
// cannot use simply yields no preset.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "mesk/io/brush/brush_preset.hpp"

namespace mesk::io::brush_import {

// Sampled brushes first ("samp", "Brs2" and "brst" sections, in file order),
// then computed brushes; sampled ones take the names of the first "desc" section.
std::vector<BrushPreset> parse_abr(std::span<const std::uint8_t> data);

// parse_abr with every id and name made specific to the file name.
std::vector<BrushPreset> import_abr(std::span<const std::uint8_t> data, std::string_view file_name);

// One PackBits stream of a source_w x source_h tip, padded or cut to that
// size and resampled (nearest) to target_w x target_h; nothing when the
// stream yields no byte at all.
std::optional<std::vector<std::uint8_t>> decode_tip_bitmap(std::span<const std::uint8_t> image, std::uint64_t source_w,
                                                           std::uint64_t source_h, std::uint32_t target_w,
                                                           std::uint32_t target_h);

}  // namespace mesk::io::brush_import
