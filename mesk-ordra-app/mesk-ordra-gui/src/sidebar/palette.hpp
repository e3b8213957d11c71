#pragma once
// One group of the tool palette: its button (the group's remembered tool),
// the badge of a multi-tool group, the tooltip and, while open, the flyout
// listing the group's tools. The button styles live here too.

#include "sidebar/tool_groups.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/style.hpp>
#include <mesk/ui/widget.hpp>

#include <cstddef>
#include <optional>
#include <span>

namespace mesk::ordra_gui::sidebar {

// Cell and flyout sizes.
inline constexpr float kCellWidth = 34.0f;
inline constexpr float kCellHeight = 28.0f;
inline constexpr float kFlyoutWidth = 68.0f;

ui::Element tool_palette(const ToolGroup& group, std::size_t index, const protocol::Tool& current,
                         std::optional<std::size_t> flyout, std::span<const std::size_t> memory,
                         const ThemePalette& palette);

// The tool a group's button shows: the remembered position, else the first.
const protocol::Tool& shown_tool(const ToolGroup& group, std::size_t index, std::span<const std::size_t> memory);
// Whether the flyout of the group at `index` is open.
bool flyout_open(const ToolGroup& group, std::size_t index, std::optional<std::size_t> flyout);

ui::ButtonStyle group_button_style(const ThemePalette& palette, bool active, ui::ButtonStatus status);
ui::ButtonStyle flyout_badge_style(const ThemePalette& palette, ui::ButtonStatus status);
ui::ButtonStyle flyout_entry_style(const ThemePalette& palette, bool current, ui::ButtonStatus status);
ui::BoxStyle flyout_panel_style(const ThemePalette& palette);

}  // namespace mesk::ordra_gui::sidebar
