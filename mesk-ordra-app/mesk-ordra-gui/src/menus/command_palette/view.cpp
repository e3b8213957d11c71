/*
 * Builds the palette's drop-down as layered elements. view turns the matches into rows, asks
 * list_height how tall the panel may be, stacks the scrolling rows over a bordered box, and puts
 * the placed panel over a press catcher. Pressing a row sends RunMenuItem with that entry's
 * command, and the catcher carries ClosePalette. Nothing is kept between calls: matches,
 * highlight, colours and window height all come in as arguments.
 */
#include "menus/command_palette/view.hpp"

#include "messages/menus.hpp"
#include "menus/view.hpp"

#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/stack.hpp>
#include <mesk/ui/text.hpp>

#include <algorithm>
#include <string>

namespace mesk::ordra_gui::command_palette {

namespace {

constexpr ui::Length kFill = ui::Length::fill();
constexpr ui::Padding kCellPadding{4.0f, 7.0f, 4.0f, 7.0f};

ui::Text palette_text(const std::string& text, float size, ui::Color color, const UiMetrics& m) {
    return ui::text(text).font(m.font).size(size).line_height(ui::LineHeight::relative(1.3f)).color(color);
}

// Match rows and the empty message share this cell, so both are kRowHeight tall, the figure
// list_height multiplies by.
ui::Container cell(ui::Element content) {
    return ui::container(std::move(content))
        .width(kFill)
        .height(ui::Length::fixed(kRowHeight))
        .padding(kCellPadding)
        .align_y(ui::Alignment::Center);
}

ui::Element match_row(const PaletteEntry& entry, bool highlighted, const ThemePalette& p, const UiMetrics& m) {
    ui::Element names = ui::column(palette_text(entry.label, m.ui_text_size, p.list_text, m),
                                   palette_text(entry.menu, m.small_text_size, p.list_text_secondary, m))
                            .spacing(0.0f);
    ui::Element line = ui::row(std::move(names), palette_text(entry.shortcut, m.small_text_size, p.list_text_secondary, m))
                           .spacing(8.0f)
                           .height(kFill)
                           .align_y(ui::Alignment::Center);
    // The style callback holds its own copy of the palette, as it can run after this call's
    // reference has gone.
    return ui::button(cell(std::move(line)))
        .padding(ui::Padding(0.0f))
        .width(kFill)
        .on_press(msg::RunMenuItem{entry.command})
        .style([p, highlighted](ui::ButtonStatus status) { return row_style(p, highlighted, status); });
}

}  // namespace

ui::ButtonStyle row_style(const ThemePalette& p, bool highlighted, ui::ButtonStatus status) {
    ui::ButtonStyle style;
    style.background = highlighted || status == ui::ButtonStatus::Hovered ? p.list_highlight : p.list_bg;
    style.text_color = p.list_text;
    return style;
}

float list_height(std::size_t matches, float window_height, float title_bar_height) {
    // Five matches want 5 * 38 + 2 = 192; 30 matches count as 12 and want 458, the rest being
    // reached by scrolling.
    const float wanted =
        matches == 0 ? 40.0f : static_cast<float>(std::min(matches, kVisibleRows)) * kRowHeight + 2.0f;
    // With a window 400 high and a bar of 30 the cap is 362, so 458 becomes 362. The floor of 80
    // applies to the cap, not to the result: an empty list stays at 40.
    return std::min(wanted, std::max(window_height - title_bar_height - 8.0f, 80.0f));
}

std::size_t shown_highlight(std::size_t highlight, std::size_t matches) {
    // Zero is handled first because matches - 1 would wrap around in an unsigned count. A
    // highlight of 7 over 3 matches gives row 2.
    return matches == 0 ? 0 : std::min(highlight, matches - 1);
}

ui::Element view(std::span<const PaletteEntry> matches, std::size_t highlight, const ThemePalette& p,
                 const UiMetrics& m, float window_height, float left) {
    ui::Column rows = ui::column().spacing(0.0f).width(kFill);
    if (matches.empty()) {
        rows.push(cell(palette_text("No matching actions", m.ui_text_size, p.list_text_secondary, m)));
    } else {
        const std::size_t shown = shown_highlight(highlight, matches.size());
        for (std::size_t i = 0; i < matches.size(); ++i) rows.push(match_row(matches[i], i == shown, p, m));
    }
    const float height = list_height(matches.size(), window_height, m.bar_height);
    ui::Element list = ui::scrollable(std::move(rows))
                           .width(ui::Length::fixed(kWidth))
                           .height(ui::Length::fixed(height))
                           .bar_width(10.0f)
                           .bar_margin(0.0f)
                           .scroller_width(10.0f);
    ui::Element box = ui::container(ui::Space(kFill, kFill))
                          .width(ui::Length::fixed(kWidth))
                          .height(ui::Length::fixed(height))
                          .style(menus::popup_panel_style(p.list_bg, p.border));
    ui::Element panel =
        ui::stack(std::move(box), std::move(list)).width(ui::Length::fixed(kWidth)).height(ui::Length::fixed(height));
    ui::Element placed = ui::container(std::move(panel))
                             .width(kFill)
                             .height(kFill)
                             .padding(ui::Padding(m.bar_height, 0.0f, 0.0f, left));
    // Later children lie on top, so the catcher goes in first; after the panel it would cover the
    // rows and take their presses.
    return ui::stack(menus::click_catcher(msg::ClosePalette{}, m.bar_height), std::move(placed))
        .width(kFill)
        .height(kFill);
}

}  // namespace mesk::ordra_gui::command_palette
