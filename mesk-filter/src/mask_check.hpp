#pragma once
// The one check every masked entry makes first: a mask must hold exactly one
// byte per pixel.

#include "mesk/filter/image.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <string>

namespace mesk::filter::detail {

inline std::optional<std::string> check_mask(const Image& image, const Mask& mask) {
    if (!mask) return std::nullopt;
    const std::uint64_t expected = static_cast<std::uint64_t>(image.width) * image.height;
    if (mask->size() == expected) return std::nullopt;
    return fmt::format("malformed filter mask: expected {} bytes, got {}", expected, mask->size());
}

}  // namespace mesk::filter::detail
