#pragma once
// Brush bundles (zip archives named *.kpp) read into one preset whose bitmap
// tip is made from the bundle's preview picture.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "mesk/io/brush/brush_preset.hpp"

namespace mesk::io::brush_import {

// Never fails loudly: anything unusable gives no preset.
std::optional<BrushPreset> import_kpp_bundle(std::span<const std::uint8_t> data, std::string_view file_name);

}  // namespace mesk::io::brush_import
