#pragma once
// The open modal dialog, where it was dragged to, the document waiting to
// close once its unsaved changes are settled, and the New Image fields (kept
// between openings).

#include "dialogs/dialog_kind.hpp"

#include <mesk/ui/geometry.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace mesk::ordra_gui::state {

struct Dialogs {
    DialogKind open_dialog;
    std::optional<std::size_t> pending_close;
    // The open dialog's card, moved from its centred place by its title bar.
    ui::Vector dialog_offset;
    bool dialog_dragging = false;
    std::optional<ui::Point> dialog_drag_anchor;

    std::string new_image_name = "Untitled";
    std::uint32_t new_image_width = 800;
    std::uint32_t new_image_height = 600;
    bool new_image_transparent = true;
};

}  // namespace mesk::ordra_gui::state
