#pragma once
// Plain views for the parts of the window whose own views are built
// elsewhere and have not landed yet: the bars are strips of their real size
// in the palette's colours, dialogs and popups are boxes with their title.
// Each is replaced by the real view as that lands.

#include "dialogs/dialog_kind.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/ui/widget.hpp>

#include <string_view>

namespace mesk::ordra_gui::view_root {

// A strip across the window, `height` px high.
ui::Element interim_bar(const ThemePalette& palette, float height);
// A strip down the window, `width` px wide.
ui::Element interim_side_bar(const ThemePalette& palette, float width);
// A modal dialog: the click blocker and a centred box with the dialog's
// title and a "Close" button.
ui::Element interim_dialog(const ThemePalette& palette, DialogKind::Kind kind);
// A box with a title whose top-left corner is at (x, y) in window pixels;
// `width` and `height` of 0 fit the title.
ui::Element interim_box(const ThemePalette& palette, std::string_view title, float x, float y, float width = 0,
                        float height = 0);

// The title the dialog of a kind shows.
std::string_view dialog_title(DialogKind::Kind kind);

}  // namespace mesk::ordra_gui::view_root
