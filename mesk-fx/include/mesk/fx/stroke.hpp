#pragma once
// The stroke effect: a band of the stroke colour along the shape's edge,
// inside it, centred on it or outside it, measured with exact distances.

#include <cstdint>
#include <span>
#include <vector>

#include "mesk/protocol/color.hpp"
#include "mesk/protocol/effect_kinds.hpp"

namespace mesk::fx {

// Band width max(size, 1), measured from the shape's half-covered contour so
// that hard edges get the full width and anti-aliased curves a band of the
// same strength; a centred band reaches half the width to each side. The band
// ends in a one-pixel anti-aliased edge; its alpha is scaled by opacity.
std::vector<std::uint8_t> render_stroke_effect(std::span<const std::uint8_t> shape, std::uint32_t width,
                                               std::uint32_t height, float size, protocol::StrokePosition position,
                                               const protocol::Color& color, float opacity);

}  // namespace mesk::fx
