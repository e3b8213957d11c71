#pragma once
// Per-pixel tone and colour adjustments. Each rewrites the RGBA8 buffer in
// place, one 4-byte pixel at a time (the size is not used); the alpha byte is
// neither read nor written except by "extract_channel". Parameters follow the
// filter parameter convention: absent or mistyped keys take their defaults.

#include "mesk/filter/image.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <vector>

namespace mesk::filter {

// Tone.
void levels(Image image, const nlohmann::json& params);
void exposure(Image image, const nlohmann::json& params);
void gamma_correction(Image image, const nlohmann::json& params);
void posterize(Image image, const nlohmann::json& params);
void threshold(Image image, const nlohmann::json& params);
void invert(Image image);
void grayscale(Image image);

// Hue, saturation and vibrance.
void hue_saturation(Image image, const nlohmann::json& params);
void vibrance(Image image, const nlohmann::json& params);

// Channel mixing and selective colour.
void channel_mixer(Image image, const nlohmann::json& params);
void black_and_white(Image image, const nlohmann::json& params);
void extract_channel(Image image, const nlohmann::json& params);
void selective_color(Image image, const nlohmann::json& params);

// The colour and tone ranges of selective colour, numbered as their keys.
enum class ColorRange : std::uint8_t {
    Reds = 0,
    Yellows = 1,
    Greens = 2,
    Cyans = 3,
    Blues = 4,
    Magentas = 5,
    Whites = 6,
    Neutrals = 7,
    Blacks = 8,
};

// The ranges a colour (channels in 0..1) belongs to: its maximum range, its
// minimum range, then Whites, Blacks and Neutrals where they apply.
std::vector<ColorRange> selective_color_ranges(float r, float g, float b);

// Brightness and contrast, by tone curves (default) or by straight lines
// ("use_classic"). Served under "brightness_contrast" and "brightness_contrast_ps".
void brightness_contrast(Image image, const nlohmann::json& params);

}  // namespace mesk::filter
