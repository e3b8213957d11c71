#pragma once
// Blend modes as effect records name them: texts in the stored records, numbers
// (0..27, BlendMode order) in the render form.

#include <cstdint>
#include <string_view>

namespace mesk::protocol {

// Lower-cases the text, drops every space and looks it up among the 27 names
// ("normal" ... "luminosity"); anything else, "passthrough" included, gives 0.
std::uint32_t blend_mode_from_name(std::string_view text);

// The name written back for a mode number ("linear light" for 16, with its
// space); numbers above 27 give "normal".
std::string_view effect_blend_name(std::uint32_t mode);

// The label the style editor lists for a blend text as files give it
// ("linear light" gives "Linear Light"); a text it does not know gives
// "Normal", the mode it is drawn in.
std::string_view effect_blend_label(std::string_view text);

}  // namespace mesk::protocol
