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

struct Row {
    Key4 key;
    Key4 descriptor;
};

// In BlendMode order. Every mode has a descriptor value of its own, the one the
// effect reader takes back, so that no mode turns into Normal on a round trip.
constexpr std::array<Row, blend::kBlendModeCount> kRows = {{
    {k("norm"), k("Nrml")}, {k("diss"), k("Dslv")}, {k("dark"), k("Drkn")}, {k("mul "), k("Mltp")},
    {k("idiv"), k("CBrn")}, {k("lbrn"), k("LBrn")}, {k("dkCl"), k("DKrC")}, {k("lite"), k("Lghn")},
    {k("scrn"), k("Scrn")}, {k("div "), k("CDdg")}, {k("lddg"), k("LDdg")}, {k("lgCl"), k("LtCl")},
    {k("over"), k("Ovrl")}, {k("sLit"), k("SftL")}, {k("hLit"), k("HrdL")}, {k("vLit"), k("VvdL")},
    {k("lLit"), k("LnrL")}, {k("pLit"), k("PnLt")}, {k("hMix"), k("HrdM")}, {k("diff"), k("Dffc")},
    {k("smud"), k("Xclu")}, {k("fsub"), k("Subt")}, {k("fdiv"), k("ClcD")}, {k("hue "), k("H   ")},
    {k("sat "), k("Strt")}, {k("colr"), k("Clr ")}, {k("lum "), k("Lmns")}, {k("pass"), k("Psth")},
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
    for (std::size_t i = 0; i < kRows.size(); ++i)
        if (kRows[i].key == key) return to_psd(static_cast<BlendMode>(i));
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
    return i < kRows.size() ? kRows[i].key : kRows[0].key;
}

Key4 psd_descriptor_blend_value(BlendMode mode) {
    const auto i = static_cast<std::size_t>(mode);
    return i < kRows.size() ? kRows[i].descriptor : k("Nrml");
}

}  // namespace mesk::psd
