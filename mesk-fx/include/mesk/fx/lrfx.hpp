#pragma once
// Legacy PSD effect records ("lrFX"): a scanner over fixed-size records.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "mesk/protocol/fx_effect.hpp"

namespace mesk::fx {

// The effects of an "lrFX" block payload, in the order found. The only error
// is "lrFX too short".
std::expected<std::vector<protocol::FxEffect>, std::string> parse_lrFX(std::span<const std::uint8_t> payload);

}  // namespace mesk::fx
