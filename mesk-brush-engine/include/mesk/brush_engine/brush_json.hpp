#pragma once
// The JSON form of tips and presets, as the settings file and custom brush
// lists store them: a tip is an object of its 33 keys in field order (every
// key required when reading), the style as its variant name and the bitmap
// as an array of integers; a preset is an object of its ten keys.

#include <array>
#include <string_view>

#include "mesk/brush_engine/brush_style.hpp"
#include "mesk/support/json.hpp"

namespace mesk::brush_engine {

inline constexpr std::array<std::string_view, kBrushStyleCount> kBrushStyleVariantNames = {
    "Round",  "Square", "HardRound", "SoftRound", "Star",   "Noise",   "Texture",  "Spray",     "Pencil",
    "Pen",    "Calligraphy", "Oil",  "Charcoal",  "Leaf",   "Rock",    "Meadow",   "Wood",      "Watercolor",
    "Marker", "Sketch", "Hatch",     "Glow",      "Airbrush", "Crayon", "WetPaint", "InkPen",   "Clouds",
    "Dirt",   "Tree",   "Bristle",   "Mixer",     "Blender", "Bitmap", "Hairy",    "Smudge",    "PaletteKnife",
    "DryBrush", "RoundFan", "FlatBrush",
};

}  // namespace mesk::brush_engine

template <>
struct mesk::json::Record<mesk::brush_engine::BrushTip> {
    static const RecordForm<mesk::brush_engine::BrushTip>& form();
};

template <>
struct mesk::json::Record<mesk::brush_engine::BrushPreset> {
    static const RecordForm<mesk::brush_engine::BrushPreset>& form();
};
