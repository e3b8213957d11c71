#pragma once
// The live filter of the Filters panel (its kind, its parameters and the
// preview switch) and the one layer whose own pixels wait while a preview
// shows filtered ones in their place.

#include "dialogs/filter_dialog_kind.hpp"

#include <nlohmann/json_fwd.hpp>

#include "mesk/support/pixel_bytes.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mesk::ordra_gui {

// The pixels of one layer (by tab index and layer id) from before a preview.
struct LayerPreviewStash {
    PixelBytes pixels;
    std::size_t document = 0;
    std::uint64_t layer_id = 0;
};

namespace state {

struct LiveFilters {
    FilterDialogKind selected_filter = FilterDialogKind::None;
    // A JSON object of the selected filter's parameters; none stands for the
    // empty object (kept behind a pointer so this header stays light).
    std::shared_ptr<nlohmann::json> filter_params;
    bool filter_preview_on = false;
    // A parameter changed while the preview is on; the next refresh of the
    // live preview filters the stashed pixels again.
    bool filter_preview_pending = false;
    std::map<std::string, bool> filter_groups_expanded;
    std::optional<LayerPreviewStash> layer_preview_stash;
};

}  // namespace state
}  // namespace mesk::ordra_gui
