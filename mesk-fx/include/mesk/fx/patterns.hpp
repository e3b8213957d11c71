#pragma once
// Pattern lists as PSD files ("Patt", "Pat2" and "Pat3" blocks) and style
// libraries (their pattern section) store them: one length-counted record per
// pattern with its name, identifier and channels, each padded to four bytes.

#include <cstdint>
#include <span>
#include <vector>

#include "mesk/protocol/pattern.hpp"

namespace mesk::fx {

// The readable patterns of a pattern list, as RGBA8 (grey and indexed
// patterns converted, 16-bit samples cut to their high byte, a written user
// mask channel taken as alpha). Records that cannot be read are passed over;
// a list cut short ends there. Never fails.
std::vector<protocol::Pattern> read_pattern_list(std::span<const std::uint8_t> bytes);

// RGB patterns with their alpha as the user mask channel, uncompressed.
// Patterns whose pixels do not hold their size are left out.
std::vector<std::uint8_t> write_pattern_list(std::span<const protocol::Pattern> patterns);

}  // namespace mesk::fx
