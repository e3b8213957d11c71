#pragma once
// The brushes the editor ships with, in five catalogues, each in its fixed order.

#include <optional>
#include <string>
#include <vector>

#include "mesk/brush_engine/brush_style.hpp"

namespace mesk::brush_engine {

std::vector<BrushPreset> builtin_digital_presets();
std::vector<BrushPreset> builtin_dry_media_presets();
std::vector<BrushPreset> builtin_ink_presets();
std::vector<BrushPreset> builtin_paint_presets();
std::vector<BrushPreset> builtin_watercolor_presets();

// The preset a brush chosen by its style alone starts from: the first
// built-in preset of that style, in the order the Brushes panel lists them
// (watercolour, dry media, ink, paint, digital). The Oil Smudge, which has no
// preset of its own, smears oil paint and starts as the first oil brush.
std::optional<BrushPreset> style_preset(BrushStyle style);

// Category "Inking Instruments", flow follows pressure.
BrushPreset ink_preset(std::string id, std::string name, BrushTip tip, bool pressure_size, bool pressure_opacity);
// Size and flow follow pressure.
BrushPreset paint_preset(std::string id, std::string name, std::string category, BrushTip tip, bool pressure_opacity);

}  // namespace mesk::brush_engine
