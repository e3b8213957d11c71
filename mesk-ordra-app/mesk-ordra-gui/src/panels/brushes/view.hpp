#pragma once
// The Brushes & Tips panel: the category header with its list, the preview
// of the current tool brush and the scrolling grid of tiles.
//
// A pure function of a narrow Input that panels/brushes/input.cpp builds from
// App; it keeps nothing between builds but the preview caches.

#include "panels/brushes/grid.hpp"
#include "panels/brushes/preview.hpp"

#include <mesk/ui/fwd.hpp>

#include <memory>

namespace mesk::ordra_gui::panels::brushes {

struct Input {
    LiveBrush brush;
    BrushCategory category = BrushCategory::AllBrushes;
    bool list_open = false;
    std::vector<brush_engine::BrushPreset> custom_presets;
    std::optional<brush_engine::BrushPreset> selected_preset;
    PackedColor primary = pack_rgba(0, 0, 0, 255);
    ThemePalette palette;
    UiMetrics metrics;
};

// The grey behind every preview: palette colour 1 darkened, its luminance
// held within a band (0.55..0.8 light, 0.12..0.22 dark).
PackedColor preview_background(const ThemePalette& palette);
ui::Element view(Input input);

}  // namespace mesk::ordra_gui::panels::brushes
