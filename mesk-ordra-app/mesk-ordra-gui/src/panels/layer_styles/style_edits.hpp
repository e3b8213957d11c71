#pragma once
// The field changes of the layer-style messages on one style entry. A field
// the entry's kind lacks leaves it unchanged; values are stored as given.

#include <mesk/protocol/layer_effect.hpp>
#include <mesk/protocol/layer_style.hpp>

#include <array>
#include <cstdint>
#include <string_view>

namespace mesk::ordra_gui::layer_styles {

// "opacity" on a bevel sets both its highlight and shadow opacity.
void set_number(protocol::LayerStyle& entry, std::string_view field, float value);
// The blend mode; a bevel's highlight mode; Satin has none.
void set_blend_mode(protocol::LayerStyle& entry, std::string_view mode);
// The colour; a bevel's shadow colour when `bevel_shadow`, else its highlight
// colour; the gradient and pattern overlays have none.
void set_color(protocol::LayerStyle& entry, const std::array<std::uint8_t, 4>& color, bool bevel_shadow);
// A bevel's "style", "technique", "direction", "contour", "highlight_blend" or "shadow_blend".
void set_bevel_text(protocol::LayerStyle& entry, std::string_view field, std::string_view value);

// A stored effect is listed, and edited, as a style (`before`, its listed
// form, became `after`). This takes into the effect only the fields in which
// the two differ, converted to the effect's form, and keeps every value the
// style has no place for: gradient stops, contours, noise, pattern phase,
// the stroke's fill kind ... A style of another kind changes nothing.
void apply_style_changes(protocol::LayerEffect& effect, const protocol::LayerStyle& before,
                         const protocol::LayerStyle& after);

// Hue in degrees, saturation and lightness 0..1; alpha is ignored.
std::array<float, 3> color_to_hsl(const std::array<std::uint8_t, 4>& color);

}  // namespace mesk::ordra_gui::layer_styles
