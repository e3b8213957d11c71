/*
 * Builds a clickable palette whose colours are computed from the row and column numbers rather
 * than stored. The grid builder walks the rows, asks for each cell's RGB, compares it with the
 * current colour and wraps the result in a mouse area. Nothing is changed here: a press sends a
 * message, and the next build of the view shows its effect through the colour passed in.
 */
#include "panels/color_picker/grid.hpp"

#include "panels/color_picker/hsl.hpp"
#include "panels/color_picker/styles.hpp"
#include "messages/colour_picker.hpp"
#include "messages/colours.hpp"

#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/mouse_area.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/stack.hpp>
#include <mesk/ui/text.hpp>

#include <algorithm>
#include <cmath>

namespace mesk::ordra_gui::color_picker {

namespace {

// The lightness formula and the 36 degree hue step are both worked out for ten rows and ten
// columns, so a change here needs both adjusted.
constexpr int kSide = 10;

// Falls in a straight line from 0.95 at row 0 to 0.15 at row 9: the last row gives (80 * 9 / -9 +
// 95) / 100 = 0.15. Pure white and pure black are therefore never reached.
float row_lightness(int row) { return ((80.0f * static_cast<float>(row)) / -9.0f + 95.0f) / 100.0f; }

ui::Element cell(Rgba8 color, bool selected, bool in_selector) {
    ui::Element swatch = ui::container(ui::Space(ui::Length::fixed(16), ui::Length::fixed(16)))
                             .width(ui::Length::fixed(16))
                             .height(ui::Length::fixed(16))
                             .style(grid_cell_style(color, selected));
    if (selected) {
        ui::BoxStyle dot;
        dot.background = contrast_color(color);
        dot.border.radius = 2;
        ui::Element mark = ui::container(ui::Space(ui::Length::fixed(4), ui::Length::fixed(4))).style(dot);
        ui::Element centred = ui::container(std::move(mark))
                                  .width(ui::Length::fixed(16))
                                  .height(ui::Length::fixed(16))
                                  .center();
        // The dot lies on a second 16 x 16 layer, so marking a cell does not change its size or
        // shift its neighbours.
        swatch = ui::stack(std::move(swatch), std::move(centred));
    }
    const PackedColor packed = pack_rgba(color[0], color[1], color[2], color[3]);
    // Inside the selector a pick goes out as a ColorSelector message carrying the byte colour;
    // elsewhere it sets the primary or secondary colour directly, in packed form.
    if (in_selector)
        return ui::mouse_area(std::move(swatch))
            .on_press(msg::ColorSelectorPick{color})
            .on_right_press(msg::ColorSelectorSetSecondary{color})
            .interaction(ui::Interaction::Pointer);
    return ui::mouse_area(std::move(swatch))
        .on_press(msg::SetPrimaryColor{packed})
        .on_right_press(msg::SetSecondaryColor{packed})
        .interaction(ui::Interaction::Pointer);
}

}  // namespace

std::array<std::uint8_t, 3> grid_cell_rgb(int row, int column) {
    const float l = row_lightness(row);
    if (column == 0) {
        // The cast cuts the fraction off, while hsl_to_rgb rounds. Row 1 gives 0.8611 * 255 =
        // 219.58 and so 219, not 220.
        const auto grey = static_cast<std::uint8_t>(std::clamp(l * 255.0f, 0.0f, 255.0f));
        return {grey, grey, grey};
    }
    return hsl_to_rgb(36.0f * static_cast<float>(column), 0.85f, l);
}

ui::Color contrast_color(Rgba8 c) {
    const float y = 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
    return y > 128.0f ? ui::Color::rgb(0, 0, 0) : ui::Color::rgb(1, 1, 1);
}

ui::Element color_grid(Rgba8 color, bool in_selector) {
    ui::Column rows = ui::column().spacing(2.0f).align_x(ui::Alignment::Center);
    for (int r = 0; r < kSide; ++r) {
        ui::Row cells = ui::row().spacing(2.0f).align_y(ui::Alignment::Center);
        for (int c = 0; c < kSide; ++c) {
            const auto rgb = grid_cell_rgb(r, c);
            // Alpha is left out of the comparison, so a half transparent colour still marks its
            // cell.
            const bool selected = rgb[0] == color[0] && rgb[1] == color[1] && rgb[2] == color[2];
            cells.push(cell({rgb[0], rgb[1], rgb[2], color[3]}, selected, in_selector));
        }
        rows.push(std::move(cells));
    }
    ui::BoxStyle frame;
    frame.border = {ui::Color::rgb(0.35f, 0.35f, 0.35f), 1.0f, ui::Radius(4.0f)};
    return ui::column(ui::text("Palette").size(13.0f).font(ui::Font{}).line_height(ui::LineHeight::relative(1.3f)),
                      ui::container(std::move(rows)).padding(ui::Padding(4.0f)).style(frame))
        .spacing(4.0f);
}

}  // namespace mesk::ordra_gui::color_picker
