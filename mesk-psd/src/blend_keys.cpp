#include "mesk/psd/blend_keys.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace mesk::psd {

namespace {

using blend::BlendMode;

constexpr Key4 k(const char (&s)[5]) {
    return {static_cast<std::uint8_t>(s[0]), static_cast<std::uint8_t>(s[1]), static_cast<std::uint8_t>(s[2]),
            static_cast<std::uint8_t>(s[3])};
}

// In BlendMode order, the 4-byte keys of layer records.
constexpr std::array<Key4, blend::kBlendModeCount> kKeys = {{
    k("norm"), k("diss"), k("dark"), k("mul "), k("idiv"), k("lbrn"), k("dkCl"), k("lite"), k("scrn"), k("div "),
    k("lddg"), k("lgCl"), k("over"), k("sLit"), k("hLit"), k("vLit"), k("lLit"), k("pLit"), k("hMix"), k("diff"),
    k("smud"), k("fsub"), k("fdiv"), k("hue "), k("sat "), k("colr"), k("lum "), k("pass"),
}};

PsdBlendMode to_psd(BlendMode m) {
    if (m == BlendMode::PassThrough) return PsdBlendMode::PassThrough;
    return static_cast<PsdBlendMode>(static_cast<std::uint8_t>(m) + 1);
}

// Longer names first, so that ColorBurn is not taken for Color.
constexpr std::array<std::pair<std::string_view, BlendMode>, 28> kNameOrder = {{
    {"VividLight", BlendMode::VividLight},   {"LinearLight", BlendMode::LinearLight},
    {"PinLight", BlendMode::PinLight},       {"HardMix", BlendMode::HardMix},
    {"SoftLight", BlendMode::SoftLight},     {"HardLight", BlendMode::HardLight},
    {"LighterColor", BlendMode::LighterColor}, {"DarkerColor", BlendMode::DarkerColor},
    {"LinearBurn", BlendMode::LinearBurn},   {"LinearDodge", BlendMode::LinearDodge},
    {"ColorBurn", BlendMode::ColorBurn},     {"ColorDodge", BlendMode::ColorDodge},
    {"Dissolve", BlendMode::Dissolve},       {"Multiply", BlendMode::Multiply},
    {"Screen", BlendMode::Screen},           {"Overlay", BlendMode::Overlay},
    {"Subtract", BlendMode::Subtract},       {"Difference", BlendMode::Difference},
    {"Exclusion", BlendMode::Exclusion},     {"Divide", BlendMode::Divide},
    {"Saturation", BlendMode::Saturation},   {"Luminosity", BlendMode::Luminosity},
    {"PassThrough", BlendMode::PassThrough}, {"Darken", BlendMode::Darken},
    {"Lighten", BlendMode::Lighten},         {"Normal", BlendMode::Normal},
    {"Hue", BlendMode::Hue},                 {"Color", BlendMode::Color},
}};

}  // namespace

std::string_view psd_blend_mode_name(PsdBlendMode mode) {
    const auto i = static_cast<std::uint8_t>(mode);
    if (i == 0) return "PassThrough";
    return blend::blend_mode_name(static_cast<BlendMode>(i - 1));
}

std::optional<PsdBlendMode> psd_blend_key_from_bytes(const Key4& key) {
    for (std::size_t i = 0; i < kKeys.size(); ++i)
        if (kKeys[i] == key) return to_psd(static_cast<BlendMode>(i));
    if (key == k("SmT ")) return PsdBlendMode::Luminosity;
    if (key == k("scrt")) return PsdBlendMode::Color;
    return std::nullopt;
}

std::expected<BlendMode, std::string> blend_mode_from_key(std::span<const std::uint8_t> key) {
    if (key.size() != 4) return std::unexpected(fmt::format("Invalid PSD blend key length: {}", key.size()));
    const Key4 k4{key[0], key[1], key[2], key[3]};
    const auto mode = psd_blend_key_from_bytes(k4);
    if (!mode) return std::unexpected(fmt::format("Unknown PSD blend key: [{}]", fmt::join(k4, ", ")));
    return blend_mode_from_psd_name(psd_blend_mode_name(*mode));
}

BlendMode blend_mode_from_psd_name(std::string_view name) {
    for (const auto& [n, m] : kNameOrder)
        if (name.find(n) != std::string_view::npos) return m;
    return BlendMode::Normal;
}

Key4 psd_blend_key(BlendMode mode) {
    const auto i = static_cast<std::size_t>(mode);
    return i < kKeys.size() ? kKeys[i] : kKeys[0];
}

}  // namespace mesk::psd
