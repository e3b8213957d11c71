#pragma once
// Colours typed as hexadecimal text and colours shown as hex digits.

#include "messages/types.hpp"

#include <mesk/ui/fwd.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace mesk::ordra_gui::color_picker {

// The colour selector's reading: white space trimmed at both ends, every
// leading "#" dropped, then exactly 6 digits (alpha = default_alpha) or 8.
// A pair whose first byte is "+" reads its second digit alone.
std::optional<Rgba8> parse_hex_color(std::string_view text, std::uint8_t default_alpha);

// The Color Palette panel's reading of its whole field after each edit:
// leading "#" dropped, no trimming, upper-cased (full Unicode mapping), then
// exactly 6 digits. Gives SetPrimaryColor with `alpha`, or Ignored (a message that changes nothing).
ui::Msg hex_input_message(std::string_view text, std::uint8_t alpha);
// The field's input handler, holding the primary colour's alpha of the view:
// PaletteHexInput, which keeps the text and applies hex_input_message.
std::function<ui::Msg(std::string)> on_hex_input(std::uint8_t alpha);

// "RRGGBB" and "RRGGBBAA", upper-case, no "#".
std::string hex_rgb(Rgba8 color);
std::string hex_rgba(Rgba8 color);

}  // namespace mesk::ordra_gui::color_picker
