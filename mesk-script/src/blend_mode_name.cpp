/*
 * Looks up script blend mode names, lower-cased first, in the script_names of the rows of
 * blend::kBlendModes. Conversion, validity check and printable list all read that one table, so a
 * name added there reaches all three.
 */
#include "mesk/script/blend_mode_name.hpp"

#include <optional>

#include "mesk/blend/blend_modes.hpp"
#include "mesk/support/text.hpp"

namespace mesk::script::executor {

namespace {

using blend::BlendMode;

std::optional<BlendMode> find_mode(std::string_view name) {
    const std::string lower = mesk::text::to_lower(name);
    for (const auto& row : blend::kBlendModes)
        if (blend::list_holds(row.script_names, lower)) return row.mode;
    return std::nullopt;
}

}  // namespace

// An unknown name becomes Normal without an error, so a caller that must refuse it asks
// is_script_blend_mode_name first.
BlendMode blend_mode_from_script_name(std::string_view name) { return find_mode(name).value_or(BlendMode::Normal); }

bool is_script_blend_mode_name(std::string_view name) { return find_mode(name).has_value(); }

std::string script_blend_mode_list() {
    std::string out;
    for (const auto& row : blend::kBlendModes) {
        if (row.script_names.empty()) continue;
        if (!out.empty()) out += ", ";
        out += blend::list_first(row.script_names);
    }
    return out;
}

}  // namespace mesk::script::executor
