#pragma once
// The blend-mode names a script may give, mapped to blend modes.

#include <string>
#include <string_view>

#include "mesk/blend/blend_mode.hpp"

namespace mesk::script::executor {

// Looks the name up after lower-casing it; any other name gives Normal, and
// PassThrough cannot be chosen.
blend::BlendMode blend_mode_from_script_name(std::string_view name);

// Whether a script may name this blend mode (letter case aside).
bool is_script_blend_mode_name(std::string_view name);

// The names a script may give, one per mode, comma-separated ("normal, dissolve, ...").
std::string script_blend_mode_list();

}  // namespace mesk::script::executor
