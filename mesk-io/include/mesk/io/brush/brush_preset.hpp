#pragma once
// The brush records that brush files are read into: the brush engine's own.

#include "mesk/brush_engine/brush_style.hpp"

namespace mesk::io {

using BrushStyle = brush_engine::BrushStyle;
using BrushTip = brush_engine::BrushTip;
using BrushPreset = brush_engine::BrushPreset;

}  // namespace mesk::io
