#pragma once
// The Image-menu dialogs: their shared record, and the Image Size and Canvas
// Size entries that each opening takes from the document.

#include "dialogs/image_menu/state.hpp"

#include <cstdint>
#include <utility>

namespace mesk::ordra_gui::state {

struct ImageDialogs {
    ImageMenuDialogState image_menu_dialogs;
    std::uint32_t image_size_width = 0;
    std::uint32_t image_size_height = 0;
    // Width / height of the document when Image Size opened; the proportion
    // lock keeps to it while the dialog is open.
    float image_size_aspect = 0.0f;
    bool image_size_constrain = true;
    // Absolute size, or the change of size in relative mode.
    std::int32_t canvas_size_width = 0;
    std::int32_t canvas_size_height = 0;
    // (row, column), each 0..2: where the old image sits on the new canvas.
    std::pair<std::uint64_t, std::uint64_t> canvas_size_anchor{1, 1};
};

}  // namespace mesk::ordra_gui::state
