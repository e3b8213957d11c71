/*
 * Turns an Input snapshot into the sidebar's widget tree, keeping no state between calls. view
 * sets a palette area that takes the spare height above parts that keep their own, and
 * palette_column arranges what tool_palette returns for each group. Presses leave as messages, so
 * a new colour, flyout or width shows when view runs again with a changed Input. Colours arrive
 * packed in one integer and are unpacked in two ways, as floats for drawing and as bytes for the
 * colour selector.
 */
#include "sidebar/view.hpp"

#include "messages/colour_picker.hpp"
#include "messages/colours.hpp"
#include "messages/viewer.hpp"
#include "settings/ui_metrics.hpp"
#include "sidebar/palette.hpp"
#include "widgets/bordered_box.hpp"
#include "widgets/tooltips.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/mouse_area.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/stack.hpp>
#include <mesk/ui/text.hpp>

namespace mesk::ordra_gui::sidebar {

using ui::ButtonStatus;
using ui::Length;

namespace {

// Red is the lowest byte and alpha the highest: 0xFF0000FF gives red 1, green 0, blue 0 and alpha
// 1, an opaque red. The function bytes must keep the same order.
ui::Color unpack(PackedColor c) {
    return ui::Color::rgba(static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                           static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>(c >> 24) / 255.0f);
}

// Each cast keeps the low eight bits of what the shift leaves, so 0x80FF4020 gives {32, 64, 255,
// 128}.
Rgba8 bytes(PackedColor c) {
    return {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c >> 16),
            static_cast<std::uint8_t>(c >> 24)};
}

msg::OpenColorSelector open_selector(ColorPickerTarget target, PackedColor color) {
    return msg::OpenColorSelector{target, 0, bytes(color)};
}

// Hovered: background colour 2; otherwise none. The label keeps its own colour.
ui::ButtonStyle hover_style(const ThemePalette& p, ButtonStatus status) {
    ui::ButtonStyle s;
    if (status == ButtonStatus::Hovered) {
        s.background = p.hover_bg;
        s.text_color = p.text;
    } else {
        s.text_color = p.text_secondary;
    }
    return s;
}

ui::Text small_label(std::string text, ui::Color color) {
    return ui::text(std::move(text)).size(10.0f).line_height(ui::LineHeight::relative(1.3f)).color(color);
}

// Pairs the groups while expanded and gives each a row of its own while collapsed. A group with an
// open flyout also stands alone, which first ends the row being filled: with group 3 open the rows
// are 0 and 1, then 2, then 3 with its flyout, then 4 and 5, and so on to 20 alone.
ui::Element palette_column(const Input& in, const ThemePalette& palette) {
    const auto& groups = tool_groups();
    ui::Column column = ui::column().spacing(1.0f);
    std::optional<ui::Row> row;
    // The reset matters even after the move: the optional would otherwise still count as holding a
    // row, and the next group would be pushed into the moved-from one.
    auto flush = [&] {
        if (row) column.push(std::move(*row));
        row.reset();
    };
    for (std::size_t g = 0; g < groups.size(); ++g) {
        ui::Element element =
            tool_palette(groups[g], g, in.current_tool, in.tool_flyout, in.tool_group_memory, palette);
        if (!in.expanded || flyout_open(groups[g], g, in.tool_flyout)) {
            // Pushing the waiting row first keeps the groups in index order.
            flush();
            column.push(std::move(element));
            continue;
        }
        if (!row) row = ui::row().spacing(1.0f).align_y(ui::Alignment::Start);
        row->push(std::move(element));
        // Two cells and the gap take 34 + 1 + 34 = 69 of the 72 available.
        if (row->child_elements().size() == 2) flush();
    }
    flush();
    return column;
}

ui::Element swatch(const ThemePalette& palette, PackedColor color) {
    return ui::container(ui::text(""))
        .width(Length::fixed(24.0f))
        .height(Length::fixed(24.0f))
        .style(swatch_style(palette, color));
}

}  // namespace

ui::BoxStyle swatch_style(const ThemePalette& palette, PackedColor color) {
    return bordered_box(unpack(color), palette.border, 2.0f, 2.0f);
}

ui::ButtonStyle swap_button_style(const ThemePalette& p, ButtonStatus status) {
    ui::ButtonStyle s;
    s.text_color = p.text;
    if (status == ButtonStatus::Hovered) s.background = p.hover_bg;
    return s;
}

ui::Element view(const Input& in, const ThemePalette& palette, const UiMetrics& metrics) {
    // These must agree with the widths set_expanded stores for the dock, or the strip and the
    // space left for it would differ.
    const float width = in.expanded ? 72.0f : 36.0f;
    // The list still scrolls; only its bar is kept out of sight, whatever the status.
    const auto transparent_scroll = [](ui::ScrollableStatus, bool) {
        ui::ScrollableStyle s;
        s.scroller = ui::Color::Transparent;
        s.scroller_border = {ui::Color::Transparent, 0.0f, 0.0f};
        return s;
    };
    // Filling the height makes the palette give way in a low window, so the parts below stay in
    // view.
    ui::Element palette_area =
        ui::scrollable(ui::container(palette_column(in, palette)).padding(ui::Padding(2.0f, 0.0f, 2.0f, 0.0f)))
            .height(Length::fill())
            .style(transparent_scroll);

    ui::BoxStyle rule_style;
    rule_style.background = palette.divider;
    ui::Element separator =
        ui::container(ui::text("").height(Length::fixed(1.0f))).width(Length::fill()).style(rule_style);

    // Target and colour go together: the right press names the background, so it carries
    // secondary_color, not this swatch's own.
    ui::Element foreground = with_tooltip_large(
        ui::mouse_area(swatch(palette, in.primary_color))
            .on_press(open_selector(ColorPickerTarget::Foreground, in.primary_color))
            .on_right_press(open_selector(ColorPickerTarget::Background, in.secondary_color)),
        "Foreground color - click to edit, right-click for background", palette);
    ui::Element background = with_tooltip_large(
        ui::mouse_area(swatch(palette, in.secondary_color))
            .on_press(open_selector(ColorPickerTarget::Background, in.secondary_color))
            .on_right_press(open_selector(ColorPickerTarget::Background, in.secondary_color)),
        "Background color - click to edit", palette);
    ui::Element swap = with_tooltip_str(ui::button(small_label("⇄", palette.text))
                                            .padding(1.0f)
                                            .style([palette](ButtonStatus s) { return swap_button_style(palette, s); })
                                            .on_press(msg::SwapColors{}),
                                        "Swap foreground/background colors", ui::TooltipPosition::Right, palette,
                                        metrics);
    // The 24 wide swatches overlap: the background one starts 8 across and 10 down, so it ends at
    // 8 + 24 = 32, just the width a collapsed strip leaves inside the padding (36 - 2 - 2). The
    // swap button starts at 21, over the foreground's right edge.
    ui::Element well = ui::container(ui::stack(ui::container(std::move(background)).padding(ui::Padding(10.0f, 0.0f, 0.0f, 8.0f)),
                                               std::move(foreground),
                                               ui::container(std::move(swap)).padding(ui::Padding(0.0f, 0.0f, 0.0f, 21.0f))))
                           .width(Length::fixed(width))
                           .height(Length::fixed(40.0f))
                           .padding(ui::Padding(4.0f, 2.0f, 4.0f, 2.0f));

    ui::Element reset = ui::container(with_tooltip_str(ui::button(small_label("D", palette.text_secondary))
                                                           .padding(ui::Padding(1.0f, 3.0f, 1.0f, 3.0f))
                                                           .style([palette](ButtonStatus s) { return hover_style(palette, s); })
                                                           .on_press(msg::ResetColors{}),
                                                       "Reset foreground/background colors", ui::TooltipPosition::Right,
                                                       palette, metrics))
                            .padding(ui::Padding(2.0f, 4.0f, 2.0f, 4.0f));

    // The message names no wanted state, so its handler has to work that out from the current one.
    ui::Element toggle = ui::container(ui::button(small_label(in.expanded ? "◀" : "▶", palette.text_secondary))
                                           .width(Length::fixed(width))
                                           .padding(2.0f)
                                           .style([palette](ButtonStatus s) { return hover_style(palette, s); })
                                           .on_press(msg::ToggleSidebar{}))
                             .padding(ui::Padding(2.0f, 0.0f, 2.0f, 0.0f));

    const ui::BoxStyle strip_style = bordered_box(palette.panel_bg, palette.divider);
    return ui::container(ui::column(std::move(palette_area), std::move(separator), std::move(well), std::move(reset),
                                    std::move(toggle))
                             .width(Length::fixed(width))
                             .spacing(0.0f))
        .height(Length::fill())
        .style(strip_style);
}

}  // namespace mesk::ordra_gui::sidebar
