#pragma once
// Traces a selection mask into one closed point path, which the Stroke
// command paints along.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace mesk::ordra_gui::selection {

// The pixels of the outline in walking order, closed by repeating the first
// point; empty when the mask (width x height bytes, non-zero = set) has no
// boundary or does not match its size. The walk starts at the first boundary
// pixel in row-major order and always steps to the nearest set pixel not yet
// visited (Chebyshev distance; ties go to the upper row, then the left
// column), until as many points as boundary pixels are taken; it may pass
// through interior pixels.
std::vector<std::pair<float, float>> mask_outline_paths(std::span<const std::uint8_t> mask, std::uint32_t width,
                                                        std::uint32_t height);

}  // namespace mesk::ordra_gui::selection
