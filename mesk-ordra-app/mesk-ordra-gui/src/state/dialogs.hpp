#pragma once
// The open modal dialog, and the document waiting to close once its unsaved
// changes are settled.

#include "dialogs/dialog_kind.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace mesk::ordra_gui {

// A layer rename in progress: the text of the "Layer name" field, the layer,
// and the document it was started in (DocumentTab::serial), which keeps it
// even when another document becomes active.
struct LayerRename {
    std::string text;
    std::uint64_t layer_id = 0;
    std::uint64_t document_serial = 0;
};

}  // namespace mesk::ordra_gui

namespace mesk::ordra_gui::state {

struct Dialogs {
    DialogKind open_dialog;
    std::optional<std::size_t> pending_close;
    std::optional<LayerRename> layer_rename;
};

}  // namespace mesk::ordra_gui::state
