#pragma once
// A coloured text (an effect's own colour, say) on a surface of the theme.

#include <mesk/ui/color.hpp>

namespace mesk::ordra_gui {

// `text` made lighter or darker, keeping its hue, just as far as it takes
// to read (kReadableContrast) on `surface`; unchanged when it already reads.
ui::Color readable_on(ui::Color text, ui::Color surface);

// An opaque `surface` with `tint` laid over it at `amount` (0..1): a row or
// tab marked in the accent.
ui::Color tinted(ui::Color surface, ui::Color tint, float amount);

}  // namespace mesk::ordra_gui
