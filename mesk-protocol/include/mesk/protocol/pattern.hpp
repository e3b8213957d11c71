#pragma once
// A pattern the document carries for its pattern overlays: tiled RGBA8 pixels
// under the identifier the overlays name.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mesk::protocol {

struct Pattern {
    std::string id;
    std::string name;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;  // RGBA8, straight alpha, row-major, width x height x 4
    bool operator==(const Pattern&) const = default;
};

// The first pattern with this identifier whose pixels hold its size, or none.
inline const Pattern* find_pattern(std::span<const Pattern> patterns, std::string_view id) {
    for (const auto& p : patterns)
        if (p.id == id && p.width > 0 && p.height > 0 &&
            p.pixels.size() == static_cast<std::size_t>(p.width) * p.height * 4)
            return &p;
    return nullptr;
}

}  // namespace mesk::protocol
