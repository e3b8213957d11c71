#pragma once
// Style libraries ("8BSL"): named layer styles, each stored as an identity
// descriptor and an effects descriptor.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "mesk/protocol/fx_effect.hpp"
#include "mesk/protocol/pattern.hpp"

namespace mesk::fx {

struct AslStyle {
    std::string id;                           // the "Idnt" text, white space trimmed
    std::vector<protocol::FxEffect> effects;  // never empty
};

// Styles in library order; styles without effects are left out. Errors:
// "ASL data too short", "Invalid ASL signature: [..]", "ASL truncated before numStyles".
std::expected<std::vector<AslStyle>, std::string> parse_asl(std::span<const std::uint8_t> bytes);

// The readable patterns of the library's pattern section, which its pattern
// overlays name; none when the library or the section cannot be read.
std::vector<protocol::Pattern> asl_patterns(std::span<const std::uint8_t> bytes);

}  // namespace mesk::fx
