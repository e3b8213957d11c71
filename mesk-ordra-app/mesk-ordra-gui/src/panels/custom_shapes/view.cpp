/*
 * Turns the panel's input into widgets and keeps nothing between calls. An empty library gives a
 * centred message naming the folder; otherwise a header, the folder line and a scrolling grid are
 * stacked. The grid is built in a callback once its width is known, which sets the column count
 * and so how the entries are cut into rows. Texts and tiles are multiplied by the input's scale,
 * while gaps, paddings and borders stay fixed.
 */
#include "panels/custom_shapes/view.hpp"

#include "messages/colours.hpp"
#include "messages/tool_choice.hpp"
#include "panels/panel_style.hpp"
#include "widgets/tooltips.hpp"

#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/font.hpp>
#include <mesk/ui/image.hpp>
#include <mesk/ui/shrink_responsive.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace mesk::ordra_gui::panels::custom_shapes {

namespace {

constexpr float kTileHeight = 70.0f;

ui::Text label(std::string text, float size) {
    return ui::text(std::move(text))
        .size(size)
        .line_height(ui::LineHeight::relative(1.3f))
        .font(ui::Font::generic(ui::Font::Family::SansSerif));
}

// The styled box inside draws the tile's background, border and shadow; the button around it adds
// only the press and the fixed height. The tile sends its entry's index, the same value the
// selection is compared with, and not its place in the grid.
ui::Element tile(const Entry& e, bool selected, const ThemePalette& p, float scale) {
    ui::Element thumb = ui::container(ui::svg(ui::SvgHandle::from_memory(e.svg))
                                          .width(ui::Length::fixed(36.0f * scale))
                                          .height(ui::Length::fixed(36.0f * scale))
                                          .tint(p.text))
                            .width(ui::Length::fill())
                            .align_x(ui::Alignment::Center);
    ui::Element name = ui::container(elided(label(tile_label(e.key), 13.0f * scale).color(p.text), p))
                           .width(ui::Length::fill())
                           .align_x(ui::Alignment::Center);
    ui::Element box = ui::container(ui::column(std::move(thumb), std::move(name)).spacing(2.0f))
                          .width(ui::Length::fill())
                          .padding(ui::Padding(4.0f))
                          .style(tile_style(p, selected));
    ui::Button b(std::move(box));
    b.width(ui::Length::fill())
        .height(ui::Length::fixed(kTileHeight * scale))
        .padding(ui::Padding(0.0f))
        .style(plain_button_style)
        .on_press(msg::SelectTool{protocol::Tool::custom(e.index)});
    return b;
}

}  // namespace

std::size_t column_count(float width, float scale) {
    const float n = std::floor((width + 3.0f) / (63.0f * scale));
    std::size_t count = 0;
    // The test is negated because any comparison with a NaN is false. Casting a NaN, a negative or
    // a too large float to an unsigned integer is undefined, so these cases are settled before the
    // cast.
    if (!(n >= 0.0f)) count = 0;  // negative or not a number
    else if (n >= static_cast<float>(std::numeric_limits<std::size_t>::max())) count = std::numeric_limits<std::size_t>::max();
    else count = static_cast<std::size_t>(n);
    // shape_grid steps through the entries by this count, so a zero would keep its loop from
    // ending. A width of 40 gives 43 / 63, which rounds down to 0 and becomes 1 here.
    return std::max<std::size_t>(count, 1);
}

std::string tile_label(const std::string& key) {
    std::string out = key;
    std::ranges::replace(out, '_', ' ');
    return out;
}

// Only the background follows the status; any status other than hovered or pressed takes the
// panel's own background.
ui::ButtonStyle refresh_button_style(const ThemePalette& p, ui::ButtonStatus status) {
    ui::ButtonStyle s;
    switch (status) {
        case ui::ButtonStatus::Hovered: s.background = p.hover_bg; break;
        case ui::ButtonStatus::Pressed: s.background = p.pressed_bg; break;
        default: s.background = p.panel_bg; break;
    }
    s.text_color = p.text;
    s.border = ui::Border{p.border, 1.0f, ui::Radius(4)};
    return s;
}

ui::BoxStyle tile_style(const ThemePalette& p, bool selected) {
    ui::BoxStyle s;
    s.background = selected ? p.pressed_bg : raised_surface(p);
    // An unselected tile has a faint edge: translucent white on a light theme, the text colour at
    // 0.11 opacity on a dark one.
    ui::Color border = selected ? p.accent
                                : (p.is_light ? ui::Color::rgba(1.0f, 1.0f, 1.0f, 0.45f)
                                              : ui::Color::rgba(p.text.r, p.text.g, p.text.b, 0.11f));
    s.border = ui::Border{border, 1.0f, ui::Radius(5)};
    s.shadow = ui::Shadow{ui::Color::rgba(0, 0, 0, p.is_light ? 0.18f : 0.38f), {0, 2}, selected ? 6.0f : 4.0f};
    return s;
}

// The status is ignored, so a tile looks the same hovered or pressed. The black text colour does
// not show in a tile, whose name and thumbnail set their own colour.
ui::ButtonStyle plain_button_style(ui::ButtonStatus) {
    ui::ButtonStyle s;
    s.text_color = ui::Color::Black;
    s.border = ui::Border{ui::Color::Transparent, 0.0f, ui::Radius(0)};
    return s;
}

// Seven entries in 3 columns give rows of 3, 3 and 1, the last followed by two empty cells. No
// entries give an empty column.
ui::Element shape_grid(const std::vector<Entry>& entries, std::optional<std::uint32_t> selected,
                       const ThemePalette& palette, float width, float scale) {
    const std::size_t n = column_count(width, scale);
    ui::Column grid;
    grid.spacing(3.0f).width(ui::Length::fill());
    for (std::size_t start = 0; start < entries.size(); start += n) {
        // The smaller of n and the entries left is taken before adding, so that start plus a huge
        // n cannot wrap around.
        const std::size_t end = std::min(entries.size(), start + std::min(n, entries.size() - start));
        ui::Row row;
        row.spacing(3.0f);
        for (std::size_t i = start; i < end; ++i)
            row.push(tile(entries[i], selected && *selected == entries[i].index, palette, scale));
        // The empty cells fill like tiles do, so the tiles of a short row keep their column's
        // width instead of stretching. At the largest possible count the padding is skipped, as
        // the loop would practically never finish.
        for (std::size_t k = end - start; k < n && n != std::numeric_limits<std::size_t>::max(); ++k)
            row.push(ui::Space(ui::Length::fill(), ui::Length::shrink()));
        grid.push(std::move(row));
    }
    return grid;
}

ui::Element view(const State&, const Input& in) {
    const ThemePalette& p = in.palette;
    const float s = in.scale;
    if (in.entries.empty()) {
        // Centred by spaces that give way rather than by alignment: in a pane
        // lower than the text, a centred text would start above the pane.
        ui::Element message =
            ui::column(label("No custom shapes found", 14.0f * s), label("Place SVG files in:", 12.0f * s),
                       label(in.folder, 12.0f * s).color(p.text_secondary).wrapping(ui::Wrapping::WordOrGlyph))
                .spacing(4.0f)
                .align_x(ui::Alignment::Center);
        return ui::container(ui::column(ui::vertical_space(), ui::container(std::move(message)).width(ui::Length::fill()).align_x(ui::Alignment::Center),
                                        ui::vertical_space()))
            .width(ui::Length::fill())
            .height(ui::Length::fill())
            .style(panel_card_style(p));
    }
    ui::Button refresh(label("Refresh", 13.0f * s).color(p.text));
    // The palette is copied into the callback, which may run after the input is gone.
    refresh.padding(ui::Padding(2.0f, 6.0f))
        .style([p](ui::ButtonStatus s) { return refresh_button_style(p, s); })
        .on_press(msg::RefreshCustomShapes{});
    // The stretching space between the title and the button pushes Refresh to the right edge.
    ui::Element header =
        ui::row(elided(label("Custom Shapes", 15.0f * s), p), ui::horizontal_space(), std::move(refresh))
            .spacing(4.0f)
            .align_y(ui::Alignment::Center);
    // The width is known only at layout, so the grid is built then and again when the callback is
    // next called. It owns copies of the entries, selection and palette, since the input is only a
    // reference.
    ui::ShrinkResponsive grid([entries = in.entries, selected = in.selected, p, s](ui::Size size) {
        return shape_grid(entries, selected, p, size.width, s);
    });
    // The list keeps at least a row of tiles' height at the default text,
    // less as the texts above it grow, however little room the pane leaves;
    // the pane scrolls the rest.
    ui::Element grid_area = ui::scrollable(ui::container(std::move(grid)).width(ui::Length::fill()))
                                .width(ui::Length::fill())
                                .height(ui::Length::fill())
                                .min_height(kTileHeight / s);
    // One line for the folder, however long its path: wrapped, a long path
    // took the rows of the list.
    return ui::container(ui::column(std::move(header), elided(label(in.folder, 12.0f * s).color(p.text_secondary), p),
                                    std::move(grid_area))
                             .spacing(4.0f))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .padding(ui::Padding(4.0f))
        .style(panel_card_style(p));
}

}  // namespace mesk::ordra_gui::panels::custom_shapes
