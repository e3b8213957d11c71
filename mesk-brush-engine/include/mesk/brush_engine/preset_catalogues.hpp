#pragma once
// The brushes the editor ships with, in five catalogues, each in its fixed order.

#include <string>
#include <vector>

#include "mesk/brush_engine/brush_style.hpp"

namespace mesk::brush_engine {

std::vector<BrushPreset> builtin_digital_presets();
std::vector<BrushPreset> builtin_dry_media_presets();
std::vector<BrushPreset> builtin_ink_presets();
std::vector<BrushPreset> builtin_paint_presets();
std::vector<BrushPreset> builtin_watercolor_presets();

// Category "Inking Instruments", flow follows pressure.
BrushPreset ink_preset(std::string id, std::string name, BrushTip tip, bool pressure_size, bool pressure_opacity);
// Size and flow follow pressure.
BrushPreset paint_preset(std::string id, std::string name, std::string category, BrushTip tip, bool pressure_opacity);

}  // namespace mesk::brush_engine
