/*
 * Finds a mode's name in its row; the reverse search needs an exact match and otherwise gives
 * nullopt.
 */
#include "mesk/blend/blend_modes.hpp"

#include <optional>

namespace mesk::blend {

std::string_view blend_mode_name(BlendMode m) { return blend_mode_row(m).name; }

std::optional<BlendMode> blend_mode_from_name(std::string_view name) {
    for (const auto& row : kBlendModes)
        if (row.name == name) return row.mode;
    return std::nullopt;
}

}  // namespace mesk::blend
