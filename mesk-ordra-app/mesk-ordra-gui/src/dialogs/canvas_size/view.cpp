/*
 * Builds the Canvas Size card from an Input: the size fields, the relative checkbox, the anchor
 * grid and the error text. The controls keep no state of their own; they send messages, and the
 * card shows what the next Input holds. Sizes are not checked here.
 */
#include "dialogs/canvas_size/view.hpp"

#include "dialogs/image_menu/controls.hpp"
#include "dialogs/kit/kit.hpp"
#include "messages/image_dialogs.hpp"
#include "widget_messages/converters.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>

namespace mesk::ordra_gui::dialogs::canvas_size {

namespace {

ui::Element anchor_cell(std::string_view text, std::uint64_t row, std::uint64_t column, bool chosen,
                        const Frame& frame) {
    const ThemePalette& p = frame.palette;
    // Copied out because the style function runs after this call returns; it captures these
    // colours by value and must not refer to `frame`.
    const ui::Color accent = p.accent, control_bg = p.hover_bg, border = p.border, fg = p.text;
    return ui::button(ui::text(std::string(text)).size(frame.text(12.0f)).line_height(ui::LineHeight::relative(1.3f)))
        .padding(ui::Padding(4.0f, 6.0f, 4.0f, 6.0f))
        .on_press(msg::SetCanvasSizeAnchor{row, column})
        .style([=](ui::ButtonStatus s) {
            return chosen ? dialog_primary_button_style(accent, s)
                          : dialog_secondary_button_style(control_bg, border, fg, s);
        });
}

ui::Element anchor_grid(const Input& in) {
    ui::Column grid;
    grid.spacing(2.0f);
    // Rows and columns use the numbering of CanvasSizeRequest, so row 0, column 2 is the top right
    // cell. Exactly one cell is marked as long as both anchors are 0 to 2.
    for (std::uint64_t r = 0; r < 3; ++r) {
        ui::Row cells;
        cells.spacing(2.0f);
        for (std::uint64_t c = 0; c < 3; ++c)
            cells.push(anchor_cell(kAnchorLabels[r][c], r, c, in.anchor_row == r && in.anchor_column == c, in));
        grid.push(std::move(cells));
    }
    return grid;
}

}  // namespace

ui::Element view(const Input& in) {
    using image_menu::label;
    ui::Element size_row = image_menu::width_height_row(std::to_string(in.width), std::to_string(in.height),
                                                        widget_messages::canvas_size_width_message,
                                                        widget_messages::canvas_size_height_message, in);
    ui::Column body = ui::column(std::move(size_row), ui::checkbox("Relative size", in.relative).on_toggle([](bool on) {
        return msg::SetImageDialogField{ImageDialogField{ImageDialogFieldIndex::CanvasSizeRelative, on}};
    }),
                                 label("Anchor:", in), anchor_grid(in));
    return image_menu::size_dialog_card("Canvas Size", std::move(body), in.error, msg::ApplyCanvasSize{}, 360.0f, in);
}

}  // namespace mesk::ordra_gui::dialogs::canvas_size
