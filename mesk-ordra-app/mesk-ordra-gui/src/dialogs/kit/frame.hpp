#pragma once
// What every dialog's view takes besides its own values: a copy of the
// palette and the offset the user dragged the card by. A dialog's Input
// starts with it, so the host fills it once for every dialog.

#include "theme/theme_palette.hpp"

namespace mesk::ordra_gui::dialogs {

struct Frame {
    ThemePalette palette;
    float dx = 0;
    float dy = 0;
};

}  // namespace mesk::ordra_gui::dialogs
