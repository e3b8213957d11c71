#pragma once
// The open modal dialog, and the document waiting to close once its unsaved
// changes are settled.

#include "dialogs/dialog_kind.hpp"

#include <cstddef>
#include <optional>

namespace mesk::ordra_gui::state {

struct Dialogs {
    DialogKind open_dialog;
    std::optional<std::size_t> pending_close;
};

}  // namespace mesk::ordra_gui::state
