#pragma once
// The tool sidebar at the window's left edge: the tool palette, a separator,
// the colour well (foreground and background swatches, swap), the reset
// button and the expand/collapse button. 72 px wide expanded (two groups a
// row), 36 collapsed (one a row).

#include "messages/types.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/protocol/tool.hpp>
#include <mesk/ui/button.hpp>
#include <mesk/ui/style.hpp>
#include <mesk/ui/widget.hpp>

#include <cstddef>
#include <optional>
#include <span>

namespace mesk::ordra_gui {
struct UiMetrics;
}

namespace mesk::ordra_gui::sidebar {

struct Input {
    protocol::Tool current_tool;
    PackedColor primary_color = 0;
    PackedColor secondary_color = 0;
    std::optional<std::size_t> tool_flyout;
    std::span<const std::size_t> tool_group_memory;
    bool expanded = true;
};

ui::Element view(const Input& input, const ThemePalette& palette, const UiMetrics& metrics);

ui::BoxStyle swatch_style(const ThemePalette& palette, PackedColor color);
ui::ButtonStyle swap_button_style(const ThemePalette& palette, ui::ButtonStatus status);

}  // namespace mesk::ordra_gui::sidebar
