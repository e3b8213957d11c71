#pragma once
// The command palette's list under the title bar's search field: one row per
// match (label over its menu's title, the shortcut beside it), the
// highlighted row marked, "No matching actions" when nothing matches, over a
// catcher that closes the palette on a press outside the list.

#include "menus/palette_search.hpp"
#include "settings/ui_metrics.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/widget.hpp>

#include <cstddef>
#include <span>

namespace mesk::ordra_gui::command_palette {

inline constexpr float kWidth = 285.0f;
inline constexpr float kRowHeight = 38.0f;
inline constexpr std::size_t kVisibleRows = 12;

// Palette colour 14 when highlighted or hovered, colour 13 otherwise; text in
// colour 15, no border.
ui::ButtonStyle row_style(const ThemePalette& palette, bool highlighted, ui::ButtonStatus status);

// 38 per row (12 rows at most) plus the 2 px border, or 40 for the empty
// list; within max(window_height - title_bar_height - 8, 80).
float list_height(std::size_t matches, float window_height, float title_bar_height);

// The row drawn highlighted: the highlight clamped to the last match.
std::size_t shown_highlight(std::size_t highlight, std::size_t matches);

ui::Element view(std::span<const PaletteEntry> matches, std::size_t highlight, const ThemePalette& palette,
                 const UiMetrics& metrics, float window_height, float left);

}  // namespace mesk::ordra_gui::command_palette
