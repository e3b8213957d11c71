#pragma once
// The open modal dialog, the document waiting to close once its unsaved
// changes are settled, and the New Image fields (kept between openings). The
// card's drag offset lives with the settings slice (state/settings.hpp).

#include "dialogs/dialog_kind.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace mesk::ordra_gui::state {

struct Dialogs {
    DialogKind open_dialog;
    std::optional<std::size_t> pending_close;

    std::string new_image_name = "Untitled";
    std::uint32_t new_image_width = 800;
    std::uint32_t new_image_height = 600;
    bool new_image_transparent = true;
};

}  // namespace mesk::ordra_gui::state
