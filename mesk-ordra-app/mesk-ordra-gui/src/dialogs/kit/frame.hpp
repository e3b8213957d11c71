#pragma once
// What every dialog's view takes besides its own values: a copy of the
// palette, the offset the user dragged the card by and the interface text
// size. A dialog's Input starts with it, so the host fills it once for every
// dialog.

#include "theme/theme_palette.hpp"

namespace mesk::ordra_gui::dialogs {

struct Frame {
    ThemePalette palette;
    float dx = 0;
    float dy = 0;
    // The interface text size (14 by default) the dialog's texts follow.
    float text_size = 14.0f;

    // A text size made for the default interface text, at this one.
    float text(float default_size) const { return default_size * text_size / 14.0f; }
};

}  // namespace mesk::ordra_gui::dialogs
