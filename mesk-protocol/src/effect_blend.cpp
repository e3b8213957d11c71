#include "mesk/protocol/effect_blend.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "mesk/support/text.hpp"

namespace mesk::protocol {

namespace {

// Names read from effect records: 27 entries, pass-through is deliberately absent.
constexpr std::array<std::string_view, 27> kReadNames = {
    "normal",     "dissolve",    "darken",    "multiply",     "colorburn", "linearburn", "darkercolor",
    "lighten",    "screen",      "colordodge", "lineardodge", "lightercolor", "overlay",  "softlight",
    "hardlight",  "vividlight",  "linearlight", "pinlight",   "hardmix",   "difference", "exclusion",
    "subtract",   "divide",      "hue",       "saturation",   "color",     "luminosity",
};

// Names written into effect records; 16 keeps its historical space.
constexpr std::array<std::string_view, 28> kWriteNames = {
    "normal",     "dissolve",    "darken",       "multiply",     "colorburn", "linearburn", "darkercolor",
    "lighten",    "screen",      "colordodge",   "lineardodge",  "lightercolor", "overlay", "softlight",
    "hardlight",  "vividlight",  "linear light", "pinlight",     "hardmix",   "difference", "exclusion",
    "subtract",   "divide",      "hue",          "saturation",   "color",     "luminosity", "passthrough",
};

}  // namespace

std::uint32_t blend_mode_from_name(std::string_view text) {
    std::string key = mesk::text::to_lower(text);
    std::erase(key, ' ');
    for (std::size_t i = 0; i < kReadNames.size(); ++i)
        if (kReadNames[i] == key) return static_cast<std::uint32_t>(i);
    return 0;
}

std::string_view effect_blend_name(std::uint32_t mode) {
    return mode < kWriteNames.size() ? kWriteNames[mode] : kWriteNames[0];
}

}  // namespace mesk::protocol
