#pragma once
// Vector and text layers written as the SVG content of a KRA shape layer.

#include "mesk/protocol/layer_data.hpp"
#include "mesk/protocol/text_metrics.hpp"
#include "mesk/protocol/vector_shape.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace mesk::kra::kra_export {

// Lines, rects, circles and free paths as their SVG elements, a line's arrow
// ends and the arrow kind's head as markers (as Krita keeps a line's ends),
// a cylinder as the group of pieces it is drawn with; every other kind as a
// path of its outline, so nothing drawn is lost. The SVG's size is
// in points at the resolution the document declares (below 1 or not finite:
// 72), so that readers placing shapes by that size put them on the pixels.
std::string shapes_to_svg(std::span<const protocol::VectorShape> shapes, std::uint32_t width, std::uint32_t height,
                          float resolution_ppi = 72.0f);
// A text layer's SVG. SVG places text by its baselines and the editor by the
// top of its text: `metrics` gives the first baseline's distance from the top
// and the distance between lines (see text::text_metrics). The text is marked
// as Krita's current text version, so Krita reads its size as written. Lines
// are positioned tspans, vertical text and rotation effects turn the text as
// the editor draws them, and what SVG cannot show (the orientation, the
// effects, a justified alignment, spaces and breaks SVG would change) travels
// in an element of our own that other programs pass over.
std::string text_layer_svg(const protocol::layer_data::Text& text, std::uint32_t width, std::uint32_t height,
                           float resolution_ppi = 72.0f, const protocol::TextMetrics& metrics = {});

}  // namespace mesk::kra::kra_export
