/*
 * Builds the widgets of one tool group from the state passed in and keeps none of its own.
 * tool_palette is the entry: shown_tool picks the button's tool, and flyout_open decides between a
 * bare cell and a cell with flyout_panel under it. Presses leave as messages carrying a tool or a
 * group index, and a change shows once the caller builds again with new state. The style lambdas
 * hold their own copy of the theme palette, so they don't depend on the caller's reference.
 */
#include "sidebar/palette.hpp"

#include "assets/assets.hpp"
#include "messages/tool_choice.hpp"
#include "widgets/bordered_box.hpp"
#include "widgets/tooltips.hpp"

#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/image.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/stack.hpp>
#include <mesk/ui/text.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mesk::ordra_gui::sidebar {

using protocol::Tool;
using ui::ButtonStatus;
using ui::Length;

namespace {

// The button icon and the 12 wide badge fill a cell's width: 22 + 12 = 34.
constexpr float kIcon = 22.0f;

// Same tool; a custom shape also needs the same shape index.
bool same_tool(const Tool& a, const Tool& b) {
    return a.kind == b.kind && (a.kind != protocol::ToolKind::CustomShape || a.custom_shape == b.custom_shape);
}

ui::Element icon(const Tool& tool, ui::Color tint, float box_w, float box_h) {
    return ui::container(ui::svg(embedded_asset(tool_icon_path(tool.kind)))
                             .width(Length::fixed(kIcon))
                             .height(Length::fixed(kIcon))
                             .tint(tint))
        .width(Length::fixed(box_w))
        .height(Length::fixed(box_h))
        .center();
}

// Lays the group's tools out two to a row, in the order of group.tools: twelve tools make six
// rows, three make a full row and a half one. Two entries, the gap and the padding take 32 + 1 +
// 32 + 2 = 67 of the 68 available.
ui::Element flyout_panel(const ToolGroup& group, const Tool& current, const ThemePalette& palette) {
    ui::Column rows = ui::column().spacing(1.0f);
    std::optional<ui::Row> row;
    for (const Tool& tool : group.tools) {
        const bool is_current = same_tool(tool, current);
        auto entry = ui::button(icon(tool, is_current ? palette.window_bg : palette.text, 32.0f, 28.0f))
                         .padding(0.0f)
                         .width(Length::fixed(32.0f))
                         .height(Length::fixed(28.0f))
                         .style([palette, is_current](ButtonStatus s) { return flyout_entry_style(palette, is_current, s); })
                         .on_press(msg::SelectTool{tool});
        const std::string_view letter = tool_hint_letter(tool.kind);
        std::string tip = letter.empty() ? std::string(tool_label(tool.kind))
                                         : fmt::format("{} ({})", tool_label(tool.kind), letter);
        ui::Element wrapped = with_tooltip(std::move(entry), std::move(tip), ui::TooltipPosition::Right, palette);
        // The row is made only when an entry needs it, so an even count leaves no empty row
        // behind.
        if (!row) row = ui::row().spacing(1.0f).align_y(ui::Alignment::Start);
        row->push(std::move(wrapped));
        if (row->child_elements().size() == 2) {
            rows.push(std::move(*row));
            row.reset();
        }
    }
    if (row) rows.push(std::move(*row));
    return ui::container(std::move(rows))
        .width(Length::fixed(kFlyoutWidth))
        .padding(1.0f)
        .style(flyout_panel_style(palette));
}

}  // namespace

// Both lookups fall back to position 0, so a memory that is empty, short or out of range still
// gives a tool: with {0, 0, 0, 1}, index 3 gives the second tool and index 4 the first. The group
// must hold at least one tool, and the result refers into its span rather than to a copy.
const Tool& shown_tool(const ToolGroup& group, std::size_t index, std::span<const std::size_t> memory) {
    const std::size_t p = index < memory.size() ? memory[index] : 0;
    return p < group.tools.size() ? group.tools[p] : group.tools.front();
}

// An empty flyout compares unequal to every index. The size test comes on top, so a group of one
// tool stays closed even when flyout names it.
bool flyout_open(const ToolGroup& group, std::size_t index, std::optional<std::size_t> flyout) {
    return group.tools.size() >= 2 && flyout == index;
}

ui::Element tool_palette(const ToolGroup& group, std::size_t index, const Tool& current,
                         std::optional<std::size_t> flyout, std::span<const std::size_t> memory,
                         const ThemePalette& palette) {
    // The whole group is searched, not just the shown tool, so the button is marked even while the
    // memory points at another tool of the group.
    const bool active = std::ranges::any_of(group.tools, [&](const Tool& t) { return same_tool(t, current); });
    const Tool& shown = shown_tool(group, index, memory);

    ui::Element button =
        ui::button(icon(shown, active ? palette.window_bg : palette.text, kIcon, kIcon))
            .padding(0.0f)
            .style([palette, active](ButtonStatus s) { return group_button_style(palette, active, s); })
            .on_press(msg::SelectToolGroup{shown, index});

    ui::Element badge = ui::Space(Length::fixed(0.0f), Length::shrink());
    if (group.tools.size() >= 2) {
        auto badge_button = ui::button(ui::text("▸").size(12.0f).line_height(ui::LineHeight::relative(1.3f)).color(palette.text))
                                .padding(0.0f)
                                .width(Length::fixed(12.0f))
                                .height(Length::fixed(14.0f))
                                .style([palette](ButtonStatus s) { return flyout_badge_style(palette, s); })
                                .on_press(msg::ToggleToolFlyout{index});
        badge = with_tooltip(std::move(badge_button), fmt::format("Open {} sub-tools", group.label),
                             ui::TooltipPosition::Right, palette);
    }
    // The padding puts the badge in the cell's bottom right corner: 14 + 14 = 28 down and 22 + 12
    // = 34 across.
    ui::Stack cell = ui::stack(std::move(button),
                               ui::container(std::move(badge)).padding(ui::Padding(14.0f, 0.0f, 0.0f, 22.0f)))
                         .width(Length::fixed(kCellWidth))
                         .height(Length::fixed(kCellHeight));

    if (!flyout_open(group, index, flyout)) return tooltip_label(std::move(cell), std::string(group.label), palette);

    // The head takes the panel's width, not the cell's 34, so both parts of the column line up.
    ui::Element head = ui::container(tooltip_label(std::move(cell), fmt::format("{} (sub-tools open)", group.label), palette))
                           .width(Length::fixed(kFlyoutWidth));
    return ui::container(ui::column(std::move(head), flyout_panel(group, current, palette)).spacing(1.0f))
        .width(Length::fixed(kFlyoutWidth));
}

ui::ButtonStyle group_button_style(const ThemePalette& p, bool active, ButtonStatus status) {
    ui::ButtonStyle s;
    if (active) {
        s.background = status == ButtonStatus::Active ? p.accent : p.accent_alt;
        s.text_color = p.window_bg;
    } else {
        // The icon is tinted in tool_palette by active alone, so only the background and
        // text_color follow the status.
        switch (status) {
            case ButtonStatus::Hovered: s.background = p.hover_bg; break;
            case ButtonStatus::Pressed: s.background = p.accent_alt; break;
            default: s.background = ui::Color::Transparent; break;
        }
        s.text_color = status == ButtonStatus::Pressed ? p.window_bg : p.text;
    }
    return s;
}

// The status is ignored, so the badge looks the same hovered or pressed.
ui::ButtonStyle flyout_badge_style(const ThemePalette& p, ButtonStatus) {
    ui::ButtonStyle s;
    s.background = p.window_bg.with_alpha(0.82f);
    s.text_color = p.text;
    return s;
}

// Only hovering changes an entry; a pressed one looks as it does at rest.
ui::ButtonStyle flyout_entry_style(const ThemePalette& p, bool current, ButtonStatus status) {
    const bool hovered = status == ButtonStatus::Hovered;
    ui::ButtonStyle s;
    s.text_color = p.text;
    if (current) {
        s.background = hovered ? p.accent_alt : p.accent;
        s.border = {p.accent, 1.0f, 0.0f};
    } else {
        s.background = hovered ? p.hover_bg : p.pressed_bg;
        s.border = {p.border, 0.0f, 0.0f};
    }
    return s;
}

ui::BoxStyle flyout_panel_style(const ThemePalette& p) {
    ui::BoxStyle s = bordered_box(p.pressed_bg, p.accent);
    s.shadow = {ui::Color::rgba(0.0f, 0.0f, 0.0f, 0.4f), {1.0f, 0.0f}, 5.0f};
    return s;
}

}  // namespace mesk::ordra_gui::sidebar
