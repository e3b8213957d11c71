#pragma once
// PSD blend-mode vocabularies: the 4-byte keys of layer records, read and
// written through mesk-blend's rows (the descriptor values live with the
// effect descriptor writer in mesk-fx).

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "mesk/blend/blend_mode.hpp"

namespace mesk::psd {

using Key4 = std::array<std::uint8_t, 4>;

// A layer record's mode: one of the modes of mesk-blend's rows, Pass Through
// (a group's own mode) among them.
using PsdBlendMode = blend::BlendMode;

// The mode's name ("PassThrough", "Multiply", ...).
std::string_view psd_blend_mode_name(PsdBlendMode mode);

// The mode of a layer-record key (with the two alias keys), or nothing.
std::optional<PsdBlendMode> psd_blend_key_from_bytes(const Key4& key);

// "Invalid PSD blend key length: {}" or "Unknown PSD blend key: [a, b, c, d]".
std::expected<blend::BlendMode, std::string> blend_mode_from_key(std::span<const std::uint8_t> key);

// The first of the 28 names the text contains, tried longest-first; Normal otherwise.
blend::BlendMode blend_mode_from_psd_name(std::string_view name);

// What the writer puts in a layer record for a mode.
Key4 psd_blend_key(blend::BlendMode mode);

}  // namespace mesk::psd
