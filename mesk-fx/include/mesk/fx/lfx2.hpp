#pragma once
// Layer effects stored as action descriptors: the PSD "lfx2" block and the
// mapping from descriptor objects to effect records that the style-library
// reader shares.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mesk/fx/descriptor.hpp"
#include "mesk/protocol/color.hpp"
#include "mesk/protocol/effect_kinds.hpp"
#include "mesk/protocol/fx_effect.hpp"

namespace mesk::fx {

// A blend-mode enum value id ("Mltp", "Dffc", ...) as a blend-mode number;
// anything else, "Nrml" included, gives 0.
std::uint32_t blend_mode_from_key(const FourCC& key);
// A blend-mode enum as a blend-mode number: a 4-byte code by the table above,
// or one of the string ids ("linearBurn", "blendDivide", ...) of the modes
// that have no code.
std::uint32_t blend_mode_from_enum(const descriptor::Enum& e);

// The first item with `key` whose value is a Long (unsigned), a Double or a
// UnitFloat, as a float.
std::optional<float> find_number(std::span<const DescriptorItem> items, const FourCC& key);
// The colour of the first Object item with `key`: red, green and blue from its
// "Rd  "/"R   ", "Grn "/"G   ", "Bl  "/"B   " doubles (also one level deeper),
// clamped to 0..255 and truncated; alpha 255.
std::optional<protocol::Color> find_color(std::span<const DescriptorItem> items, const FourCC& key);

// One effect object's items as an effect of `kind`, with the defaults of the
// format for everything missing.
protocol::FxEffect effect_from_descriptor(protocol::EffectKind kind, std::span<const DescriptorItem> items);
// Appends every effect object found anywhere in the tree, in walk order.
void collect_effects(std::span<const DescriptorItem> items, std::vector<protocol::FxEffect>& out);
std::vector<protocol::FxEffect> effects_from_descriptor(ActionDescriptor descriptor);

// The effects of an "lfx2" block payload. The only error is "lfx2 too short".
std::expected<std::vector<protocol::FxEffect>, std::string> parse_lfx2(std::span<const std::uint8_t> payload);

}  // namespace mesk::fx
