#pragma once
// The primary and secondary colours, the recent colours, the live pick of the
// colour picker, the colour palette's view and the colour selector's target.

#include "messages/types.hpp"

#include <array>
#include <cstddef>
#include <string>
#include <optional>
#include <utility>
#include <vector>

namespace mesk::ordra_gui::state {

struct Colours {
    PackedColor primary_color = pack_rgba(0, 0, 0, 255);
    PackedColor secondary_color = pack_rgba(255, 255, 255, 255);
    std::vector<PackedColor> recent_colors;  // newest first
    bool colors_dirty = false;
    // A live pick (the colour picker being dragged) defers recents and the file.
    bool color_pick_live = false;
    std::optional<PackedColor> color_pick_pending;
    // The colour palette: its view (0 Wheel, 1 HSL, 2 Grid) and the unfolded
    // recent colours.
    std::size_t color_palette_mode = 1;
    bool color_history_expanded = false;
    // The palette's hex field while it is being typed in, with the primary
    // colour it was typed against: shown until that colour changes elsewhere,
    // so a half-typed value is not replaced by the colour's digits.
    struct HexDraft {
        std::string text;
        PackedColor primary = 0;
    };
    std::optional<HexDraft> palette_hex_draft;
    // What the colour selector popup edits (None: closed), with the layer
    // style kind its style targets use.
    std::pair<ColorPickerTarget, std::size_t> color_selector_target{ColorPickerTarget::None, 0};
    // The colour it edits, its hex field's text and its tab (0 RGB, 1 Wheel,
    // 2 HSL, 3 Grid); the tab survives closing.
    Rgba8 color_selector_color{0, 0, 0, 255};
    std::string color_selector_hex = "000000FF";
    std::size_t color_selector_mode = 1;
    // The layer-style colour picker: open, the style kind it edits, whether a
    // bevel's shadow colour rather than its highlight, and the hue (degrees),
    // saturation and lightness it shows.
    bool style_color_picker_open = false;
    std::size_t style_color_kind = 0;
    bool style_color_for_shadow = false;
    std::array<float, 3> style_color_hsl{0, 0, 0};
};

}  // namespace mesk::ordra_gui::state
