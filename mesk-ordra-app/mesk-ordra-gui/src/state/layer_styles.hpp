#pragma once
// The Layer Style dialog: the kind its editor shows (kept between openings)
// and, while it is open, the layer's style lists as they were at opening so
// that Cancel can put them back; the layer-style colour picker's target and
// HSL values.

#include <mesk/engine_api/layer_style_lists.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace mesk::ordra_gui {

struct LayerStyleSnapshot {
    engine_api::LayerStyleLists lists;
    // The document (DocumentTab::serial) and the layer (0: none was active).
    std::uint64_t document_serial = 0;
    std::uint64_t layer_id = 0;
    bool was_unsaved = false;
    // An edit message arrived while the dialog was open.
    bool changed = false;
};

namespace state {

struct LayerStyles {
    std::optional<LayerStyleSnapshot> layer_style_snapshot;
    std::size_t selected_style_kind = 0;
    // The colour picker edits the bevel's shadow colour rather than its highlight.
    bool style_color_for_shadow = false;
    // Hue (degrees), saturation and lightness (0..1) of the picked style colour.
    std::array<float, 3> style_color_hsl{};
};

}  // namespace state
}  // namespace mesk::ordra_gui
