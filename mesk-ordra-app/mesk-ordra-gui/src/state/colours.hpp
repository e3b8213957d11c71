#pragma once
// The primary and secondary colours, the recent colours, the live pick of the
// colour picker, the colour palette's view and the colour selector's target.

#include "messages/types.hpp"

#include <cstddef>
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
    // The colour palette: its view (0..2) and the unfolded recent colours.
    std::size_t color_palette_mode = 0;
    bool color_history_expanded = false;
    // What the colour selector popup edits (None: closed), with the layer
    // style kind its style targets use.
    std::pair<ColorPickerTarget, std::size_t> color_selector_target{ColorPickerTarget::None, 0};
};

}  // namespace mesk::ordra_gui::state
