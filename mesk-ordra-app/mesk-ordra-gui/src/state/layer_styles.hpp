#pragma once
// The Layer Style dialog: the kind its editor shows (kept between openings)
// and, while it is open, the layer's style lists as they were at opening so
// that Cancel can put them back. The layer-style colour picker's fields live
// with the other colour pickers (state/colours.hpp).

#include <mesk/engine_api/layer_style_lists.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace mesk::ordra_gui {

struct LayerStyleSnapshot {
    engine_api::LayerStyleLists lists;
    // The document (DocumentTab::serial) and the layer (0: none was active).
    std::uint64_t document_serial = 0;
    std::uint64_t layer_id = 0;
    // Whether the document held a change outside its history at opening.
    bool was_unrecorded = false;
    // An edit message arrived while the dialog was open.
    bool changed = false;
};

namespace state {

struct LayerStyles {
    std::optional<LayerStyleSnapshot> layer_style_snapshot;
    std::size_t selected_style_kind = 0;
};

}  // namespace state
}  // namespace mesk::ordra_gui
