#pragma once
// Automatic tone, colour and contrast: the settings come from the clipped
// histograms of the counted pixels (alpha not 0 and, with a mask, selected).
// Only counted pixels are rewritten; the result says whether a byte changed.

#include "mesk/filter/image.hpp"

#include <nlohmann/json_fwd.hpp>

#include <expected>
#include <string>

namespace mesk::filter {

// {"clip_percent": real, default 0.5, 0..49}: stretches red, green and blue
// each between its own clipped extremes.
std::expected<bool, std::string> auto_tone(Image image, const nlohmann::json& params, Mask mask);

// {"clip_percent"; "max_gain": real, default 2, 1..4}: scales each channel
// towards the mean of the channel medians, then stretches by luminance.
std::expected<bool, std::string> auto_color(Image image, const nlohmann::json& params, Mask mask);

// {"clip_percent"}: stretches all channels together by the clipped luminance.
std::expected<bool, std::string> auto_contrast(Image image, const nlohmann::json& params, Mask mask);

}  // namespace mesk::filter
