#pragma once
// One-click retouching on an RGBA8 buffer: spot removal paints a disc with
// the average colour of the ring around it; red-eye removal pulls strongly
// red pixels toward the mean of their green and blue. Both work in place and
// tell whether any pixel changed.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace mesk::ordra_gui::red_eye_tool {

using Mask = std::optional<std::vector<std::uint8_t>>;

bool remove_spot(std::span<std::uint8_t> pixels, const Mask& mask, std::uint32_t width, std::uint32_t height,
                 float cx, float cy, float size, float strength);

bool remove_red_eye(std::span<std::uint8_t> pixels, const Mask& mask, std::uint32_t width, std::uint32_t height,
                    float cx, float cy, float size, float strength, float tolerance);

}  // namespace mesk::ordra_gui::red_eye_tool
