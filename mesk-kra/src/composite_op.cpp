#include "mesk/kra/composite_op.hpp"

#include "mesk/support/text.hpp"

#include <array>
#include <utility>

namespace mesk::kra {

using blend::BlendMode;

namespace {

// Names accepted on reading, after lower-casing.
constexpr std::pair<std::string_view, BlendMode> kReadNames[] = {
    {"normal", BlendMode::Normal}, {"src-over", BlendMode::Normal}, {"svg:src-over", BlendMode::Normal},
    {"composite-over", BlendMode::Normal},
    {"dissolve", BlendMode::Dissolve},
    {"darken", BlendMode::Darken}, {"svg:darken", BlendMode::Darken}, {"composite-darken", BlendMode::Darken},
    {"multiply", BlendMode::Multiply}, {"svg:multiply", BlendMode::Multiply},
    {"composite-multiply", BlendMode::Multiply},
    {"colorburn", BlendMode::ColorBurn}, {"color_burn", BlendMode::ColorBurn}, {"color-burn", BlendMode::ColorBurn},
    {"svg:color-burn", BlendMode::ColorBurn}, {"burn", BlendMode::ColorBurn},
    {"linearburn", BlendMode::LinearBurn}, {"linear_burn", BlendMode::LinearBurn},
    {"linear-burn", BlendMode::LinearBurn}, {"svg:linear-burn", BlendMode::LinearBurn},
    {"darkercolor", BlendMode::DarkerColor}, {"darker_color", BlendMode::DarkerColor},
    {"darker-color", BlendMode::DarkerColor}, {"darker color", BlendMode::DarkerColor},
    {"lighten", BlendMode::Lighten}, {"svg:lighten", BlendMode::Lighten},
    {"screen", BlendMode::Screen}, {"svg:screen", BlendMode::Screen},
    {"colordodge", BlendMode::ColorDodge}, {"color_dodge", BlendMode::ColorDodge},
    {"color-dodge", BlendMode::ColorDodge}, {"svg:color-dodge", BlendMode::ColorDodge}, {"dodge", BlendMode::ColorDodge},
    {"lineardodge", BlendMode::LinearDodge}, {"linear_dodge", BlendMode::LinearDodge},
    {"linear-dodge", BlendMode::LinearDodge}, {"svg:linear-dodge", BlendMode::LinearDodge},
    {"lightercolor", BlendMode::LighterColor}, {"lighter_color", BlendMode::LighterColor},
    {"lighter-color", BlendMode::LighterColor}, {"lighter color", BlendMode::LighterColor},
    {"overlay", BlendMode::Overlay}, {"svg:overlay", BlendMode::Overlay},
    {"softlight", BlendMode::SoftLight}, {"soft_light", BlendMode::SoftLight}, {"soft-light", BlendMode::SoftLight},
    {"svg:soft-light", BlendMode::SoftLight},
    {"hardlight", BlendMode::HardLight}, {"hard_light", BlendMode::HardLight}, {"hard-light", BlendMode::HardLight},
    {"svg:hard-light", BlendMode::HardLight},
    {"vividlight", BlendMode::VividLight}, {"vivid_light", BlendMode::VividLight},
    {"vivid-light", BlendMode::VividLight},
    {"linearlight", BlendMode::LinearLight}, {"linear_light", BlendMode::LinearLight},
    {"linear-light", BlendMode::LinearLight}, {"svg:linear-light", BlendMode::LinearLight},
    {"linear light", BlendMode::LinearLight},
    {"pinlight", BlendMode::PinLight}, {"pin_light", BlendMode::PinLight}, {"pin-light", BlendMode::PinLight},
    {"hardmix", BlendMode::HardMix}, {"hard_mix", BlendMode::HardMix}, {"hard-mix", BlendMode::HardMix},
    {"hard mix", BlendMode::HardMix}, {"hard_mix_photoshop", BlendMode::HardMix},
    {"difference", BlendMode::Difference}, {"svg:difference", BlendMode::Difference}, {"diff", BlendMode::Difference},
    {"exclusion", BlendMode::Exclusion}, {"svg:exclusion", BlendMode::Exclusion},
    {"subtract", BlendMode::Subtract},
    {"divide", BlendMode::Divide},
    {"hue", BlendMode::Hue}, {"svg:hue", BlendMode::Hue},
    {"saturation", BlendMode::Saturation}, {"svg:saturation", BlendMode::Saturation},
    {"color", BlendMode::Color}, {"svg:color", BlendMode::Color},
    {"luminosity", BlendMode::Luminosity}, {"svg:luminosity", BlendMode::Luminosity},
    {"luminize", BlendMode::Luminosity}, {"lum", BlendMode::Luminosity},
    {"passthrough", BlendMode::PassThrough}, {"pass_through", BlendMode::PassThrough},
};

// Written names. Where the format has an id of its own for a mode, that id is
// written, so other programs reading the file keep the mode.
constexpr std::array<std::string_view, blend::kBlendModeCount> kWriteNames = {
    "normal",       "dissolve",      "darken",        "multiply",     "burn",        "linear_burn",
    "darker color", "lighten",       "screen",        "dodge",        "linear_dodge", "lighter color",
    "overlay",      "soft_light",    "hard_light",    "vivid_light",  "linear light", "pin_light",
    "hard_mix_photoshop", "diff",    "exclusion",     "subtract",     "divide",      "hue",
    "saturation",   "color",         "luminize",      "normal",
};

}  // namespace

namespace kra_import {
BlendMode blend_mode_from_composite_op(std::string_view name) {
    const std::string lower = text::to_lower(name);
    for (const auto& [n, mode] : kReadNames)
        if (n == lower) return mode;
    return BlendMode::Normal;
}
}  // namespace kra_import

namespace kra_export {
std::string_view composite_op_name(BlendMode mode) {
    const auto i = static_cast<std::size_t>(mode);
    return i < kWriteNames.size() ? kWriteNames[i] : std::string_view("normal");
}
}  // namespace kra_export

}  // namespace mesk::kra
