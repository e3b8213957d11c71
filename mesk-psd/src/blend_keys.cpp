/*
 * Translates between four-byte PSD blend keys, mode names and BlendMode values by looking them up
 * in the blend mode rows. A raw key is length-checked, then matched to a row; a failure comes back
 * as an error text, while an unmatched name falls back to Normal.
 */
#include "mesk/psd/blend_keys.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "mesk/blend/blend_modes.hpp"

namespace mesk::psd {

namespace {

using blend::BlendMode;

// Reads four characters without a length check, so s must hold at least four; is_key tests the
// size first.
constexpr Key4 key_of(std::string_view s) {
    return {static_cast<std::uint8_t>(s[0]), static_cast<std::uint8_t>(s[1]), static_cast<std::uint8_t>(s[2]),
            static_cast<std::uint8_t>(s[3])};
}

bool is_key(std::string_view text, const Key4& key) { return text.size() == 4 && key_of(text) == key; }

}  // namespace

std::string_view psd_blend_mode_name(PsdBlendMode mode) { return blend::blend_mode_name(mode); }

std::optional<PsdBlendMode> psd_blend_key_from_bytes(const Key4& key) {
    // Own keys are tried across all rows first, so an alternate key can't take a key that belongs
    // to another mode.
    for (const auto& row : blend::kBlendModes)
        if (is_key(row.psd_key, key)) return row.mode;
    // Keys some writers use in place of a mode's own.
    for (const auto& row : blend::kBlendModes) {
        bool found = false;
        // Once found is true, later entries can't reset it.
        blend::for_each_entry(row.psd_key_reads, [&](std::string_view k) { found = found || is_key(k, key); });
        if (found) return row.mode;
    }
    return std::nullopt;
}

std::expected<BlendMode, std::string> blend_mode_from_key(std::span<const std::uint8_t> key) {
    if (key.size() != 4) return std::unexpected(fmt::format("Invalid PSD blend key length: {}", key.size()));
    const Key4 k4{key[0], key[1], key[2], key[3]};
    const auto mode = psd_blend_key_from_bytes(k4);
    if (!mode) return std::unexpected(fmt::format("Unknown PSD blend key: [{}]", fmt::join(k4, ", ")));
    return *mode;
}

BlendMode blend_mode_from_psd_name(std::string_view name) {
    // Longer names first, so that ColorBurn is not taken for Color.
    const blend::BlendModeRow* best = nullptr;
    for (const auto& row : blend::kBlendModes) {
        const std::string_view n = row.name();
        // The strict comparison keeps the earlier row when two matching names are equally long.
        if (name.find(n) != std::string_view::npos && (!best || n.size() > best->name().size())) best = &row;
    }
    return best ? best->mode : BlendMode::Normal;
}

Key4 psd_blend_key(BlendMode mode) { return key_of(blend::blend_mode_row(mode).psd_key); }

}  // namespace mesk::psd
