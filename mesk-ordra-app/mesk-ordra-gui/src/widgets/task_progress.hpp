#pragma once
// The progress of running work as the status bar and the held document's
// canvas show it: what runs, a bar filled to its fraction, and Cancel.

#include "theme/theme_palette.hpp"

#include <mesk/ui/font.hpp>
#include <mesk/ui/fwd.hpp>

#include <cstdint>
#include <string_view>

namespace mesk::ordra_gui {

struct TaskProgress {
    std::string_view label;  // "Opening photo.webp"
    float fraction = 0;      // 0 to 1
    bool cancelling = false;
};

// What the status bar's row and the canvas's card show of a fraction (the
// percentage and the filled part of either bar): two fractions of the same
// step look the same.
std::uint32_t progress_step(float fraction);

// A bar `width` pixels wide filled to the fraction.
ui::Element progress_bar(float fraction, float width, float height, const ThemePalette& palette);
// The label, the bar and Cancel (pressed: msg::CancelTask for the shown
// task), in one row, for the status bar, its texts in `font` at `text_size`.
ui::Element task_progress_row(const TaskProgress& task, const ThemePalette& palette, const ui::Font& font,
                              float text_size);
// The same as a card over the held document's canvas.
ui::Element task_progress_card(const TaskProgress& task, const ThemePalette& palette);

}  // namespace mesk::ordra_gui
