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
    std::string_view descriptor;
};

// In BlendMode order. Every mode has a descriptor value of its own, the one the
// effect reader takes back, so that no mode turns into Normal on a round trip.
// The modes without a 4-byte code are written as the string ids other
// programs read ("linearBurn"); the reader still takes the 4-byte forms
// earlier files hold.
constexpr std::array<Row, blend::kBlendModeCount> kRows = {{
    {k("norm"), "Nrml"},        {k("diss"), "Dslv"},        {k("dark"), "Drkn"},       {k("mul "), "Mltp"},
    {k("idiv"), "CBrn"},        {k("lbrn"), "linearBurn"},  {k("dkCl"), "darkerColor"}, {k("lite"), "Lghn"},
    {k("scrn"), "Scrn"},        {k("div "), "CDdg"},        {k("lddg"), "linearDodge"}, {k("lgCl"), "lighterColor"},
    {k("over"), "Ovrl"},        {k("sLit"), "SftL"},        {k("hLit"), "HrdL"},       {k("vLit"), "vividLight"},
    {k("lLit"), "linearLight"}, {k("pLit"), "pinLight"},    {k("hMix"), "hardMix"},    {k("diff"), "Dfrn"},
    {k("smud"), "Xclu"},        {k("fsub"), "Sbtr"}, {k("fdiv"), "blendDivide"}, {k("hue "), "H   "},
    {k("sat "), "Strt"},        {k("colr"), "Clr "},        {k("lum "), "Lmns"},       {k("pass"), "passThrough"},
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

std::string_view psd_descriptor_blend_value(BlendMode mode) {
    const auto i = static_cast<std::size_t>(mode);
    return i < kRows.size() ? kRows[i].descriptor : kRows[0].descriptor;
}

}  // namespace mesk::psd
