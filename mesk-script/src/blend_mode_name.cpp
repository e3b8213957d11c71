#include "mesk/script/blend_mode_name.hpp"

#include <array>
#include <optional>
#include <utility>

#include "mesk/support/text.hpp"

namespace mesk::script::executor {

namespace {

using blend::BlendMode;

constexpr std::array<std::pair<std::string_view, BlendMode>, 39> kNames{{
    {"normal", BlendMode::Normal},
    {"dissolve", BlendMode::Dissolve},
    {"darken", BlendMode::Darken},
    {"multiply", BlendMode::Multiply},
    {"colorburn", BlendMode::ColorBurn},
    {"color_burn", BlendMode::ColorBurn},
    {"linearburn", BlendMode::LinearBurn},
    {"linear_burn", BlendMode::LinearBurn},
    {"darker", BlendMode::DarkerColor},
    {"darkercolor", BlendMode::DarkerColor},
    {"lighten", BlendMode::Lighten},
    {"screen", BlendMode::Screen},
    {"colordodge", BlendMode::ColorDodge},
    {"color_dodge", BlendMode::ColorDodge},
    {"lineardodge", BlendMode::LinearDodge},
    {"linear_dodge", BlendMode::LinearDodge},
    {"lighter", BlendMode::LighterColor},
    {"lightercolor", BlendMode::LighterColor},
    {"overlay", BlendMode::Overlay},
    {"softlight", BlendMode::SoftLight},
    {"soft_light", BlendMode::SoftLight},
    {"hardlight", BlendMode::HardLight},
    {"hard_light", BlendMode::HardLight},
    {"vividlight", BlendMode::VividLight},
    {"vivid_light", BlendMode::VividLight},
    {"linearlight", BlendMode::LinearLight},
    {"linear_light", BlendMode::LinearLight},
    {"pinlight", BlendMode::PinLight},
    {"pin_light", BlendMode::PinLight},
    {"hardmix", BlendMode::HardMix},
    {"hard_mix", BlendMode::HardMix},
    {"difference", BlendMode::Difference},
    {"exclusion", BlendMode::Exclusion},
    {"subtract", BlendMode::Subtract},
    {"divide", BlendMode::Divide},
    {"hue", BlendMode::Hue},
    {"saturation", BlendMode::Saturation},
    {"color", BlendMode::Color},
    {"luminosity", BlendMode::Luminosity},
}};

std::optional<BlendMode> find_mode(std::string_view name) {
    const std::string lower = mesk::text::to_lower(name);
    for (const auto& [n, mode] : kNames)
        if (n == lower) return mode;
    return std::nullopt;
}

}  // namespace

BlendMode blend_mode_from_script_name(std::string_view name) { return find_mode(name).value_or(BlendMode::Normal); }

bool is_script_blend_mode_name(std::string_view name) { return find_mode(name).has_value(); }

}  // namespace mesk::script::executor
