#pragma once
// The Layers panel: a header acting on the active layer (mask banner, blend
// mode, opacity, lock, layer style), the layer tree top of the stack first
// with its thumbnails, and the action toolbar.
//
// The view runs after every message. It reads only its Input, which the
// panel content builds from the active document (panels/layers/update.cpp):
// the cached rows and pictures, and the few live facts it shows (adjustment
// kinds, the active layer's enabled styles). It measures no text and makes
// no pictures.

#include "panels/layers/state.hpp"
#include "panels/layers/thumbnail_cache.hpp"
#include "settings/ui_metrics.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/protocol/effect_kinds.hpp>
#include <mesk/protocol/layer_info.hpp>
#include <mesk/ui/fwd.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mesk::ordra_gui::panels::layers {

// Text sizes and the interface font: the interface size for row names and
// the banner, the panel size for the banner heading, the small size for
// adjustment labels and the "Mask" fallback.
using Metrics = UiMetrics;

struct Input {
    // Cached rows in stored postorder and the active layer's id (0 when the
    // active index is out of range).
    std::span<const protocol::LayerInfo> rows;
    std::uint64_t active_layer_id = 0;
    // Painting goes to the active layer's mask.
    bool editing_mask = false;
    // Layer and mask pictures by layer id; a row without a mask entry has no
    // mask (or no layer record any more).
    const LayerThumbnails* thumbnails = nullptr;
    const MaskThumbnails* mask_thumbnails = nullptr;
    // The adjustment label of each row flagged as an adjustment layer whose
    // adjustment is known ("Curves", "Gradient", "HSL", "B/C").
    std::vector<std::pair<std::uint64_t, std::string_view>> adjustment_labels;
    // The enabled styles of the active layer, in its list order.
    std::vector<protocol::EffectKind> active_styles;
    bool active_has_mask = false;
    ThemePalette palette;
    Metrics metrics;
};

ui::Element view(const State& state, const Input& input);

// The name as a row shows it: line breaks as spaces, and past 26 characters
// the first 25 and "…".
std::string display_name(std::string_view name);
// The 28 blend modes as the pick list names them.
std::span<const std::string_view> blend_mode_labels();

}  // namespace mesk::ordra_gui::panels::layers
