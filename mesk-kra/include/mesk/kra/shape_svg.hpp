#pragma once
// Vector and text layers written as the SVG content of a KRA shape layer.

#include "mesk/protocol/layer_data.hpp"
#include "mesk/protocol/vector_shape.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace mesk::kra::kra_export {

// Lines, rects, circles and free paths as their SVG elements; every other
// kind as a path of its outline, so nothing drawn is lost. The SVG's size is
// in points at the resolution the document declares (below 1 or not finite:
// 72), so that readers placing shapes by that size put them on the pixels.
std::string shapes_to_svg(std::span<const protocol::VectorShape> shapes, std::uint32_t width, std::uint32_t height,
                          float resolution_ppi = 72.0f);
// A text layer's SVG. SVG places text by its first baseline and the editor by
// the top of its text: `ascent` is the distance between the two (see
// text::text_ascent). The text is marked as Krita's current text version, so
// Krita reads its size as written.
std::string text_layer_svg(const protocol::layer_data::Text& text, std::uint32_t width, std::uint32_t height,
                           float resolution_ppi = 72.0f, float ascent = 0.0f);

}  // namespace mesk::kra::kra_export
