#pragma once
// The filters behind the document colour modes. Each checks its mask itself
// (one byte per pixel, zero meaning unselected) and never writes alpha.

#include "mesk/filter/image.hpp"
#include "mesk/filter/quantize.hpp"

#include <nlohmann/json_fwd.hpp>

#include <expected>
#include <string>

namespace mesk::filter {

// Round trip through the ink amounts in linear light; reports true on success.
std::expected<bool, std::string> cmyk(Image image, const nlohmann::json& params, Mask mask);

// {"threshold": 0..255, default 128}: pure black or white by linear luminance.
std::expected<bool, std::string> bitmap(Image image, const nlohmann::json& params, Mask mask);

struct IndexedResult {
    bool changed = false;
    Palette palette;
};

// {"colors", "palette", "method", "dither"}: reduction to a palette of at most
// 256 colours, returned with the result.
std::expected<IndexedResult, std::string> indexed(Image image, const nlohmann::json& params, Mask mask);

}  // namespace mesk::filter
