/*
 * Translates effect blend names to mode numbers and back through one shared table.
 */
#include "mesk/protocol/effect_blend.hpp"

#include <algorithm>
#include <string>

#include "mesk/blend/blend_modes.hpp"
#include "mesk/support/text.hpp"

namespace mesk::protocol {

std::uint32_t blend_mode_from_name(std::string_view text) {
    // Case and spaces in the input don't matter. Table names lose only their spaces, so they must
    // be lower case to match.
    std::string key = mesk::text::to_lower(text);
    std::erase(key, ' ');
    for (const auto& row : blend::kBlendModes) {
        if (!row.in_effects) continue;
        std::string name(row.effect_name);
        std::erase(name, ' ');
        if (name == key) return static_cast<std::uint32_t>(row.mode);
    }
    // An unknown name gives mode 0.
    return 0;
}

std::string_view effect_blend_name(std::uint32_t mode) {
    // Numbers above 255 are looked up as 255.
    return blend::blend_mode_row(static_cast<blend::BlendMode>(std::min<std::uint32_t>(mode, 255))).effect_name;
}

std::string_view effect_blend_label(std::string_view text) {
    return blend::blend_mode_row(static_cast<blend::BlendMode>(blend_mode_from_name(text))).label;
}

}  // namespace mesk::protocol
