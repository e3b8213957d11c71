#include "dialogs/canvas_size/view.hpp"

#include "dialogs/image_menu/controls.hpp"
#include "dialogs/kit/kit.hpp"
#include "messages/dialogs.hpp"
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
                        const ThemePalette& p) {
    const ui::Color accent = p.accent, control_bg = p.hover_bg, border = p.border, fg = p.text;
    return ui::button(ui::text(std::string(text)).size(12.0f).line_height(ui::LineHeight::relative(1.3f)))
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
    for (std::uint64_t r = 0; r < 3; ++r) {
        ui::Row cells;
        cells.spacing(2.0f);
        for (std::uint64_t c = 0; c < 3; ++c)
            cells.push(anchor_cell(kAnchorLabels[r][c], r, c, in.anchor_row == r && in.anchor_column == c, in.palette));
        grid.push(std::move(cells));
    }
    return grid;
}

}  // namespace

ui::Element view(const Input& in) {
    using image_menu::label;
    using image_menu::number_field;
    ui::Element size_row =
        ui::row(ui::column(label("Width:"), number_field("Width", std::to_string(in.width),
                                                         widget_messages::canvas_size_width_message))
                    .spacing(4.0f),
                ui::text("\u00d7").size(12.0f),
                ui::column(label("Height:"), number_field("Height", std::to_string(in.height),
                                                          widget_messages::canvas_size_height_message))
                    .spacing(4.0f))
            .spacing(8.0f)
            .align_y(ui::Alignment::Center);
    ui::Column body = ui::column(std::move(size_row),
                                 ui::checkbox("Relative size", in.relative).on_toggle([](bool on) {
                                     return msg::SetImageDialogField{ImageDialogField{ImageDialogFieldIndex::CanvasSizeRelative, on}};
                                 }),
                                 label("Anchor:"), anchor_grid(in));
    if (auto error = image_menu::error_line(in.error)) std::move(body).push(std::move(*error));
    ui::Element column =
        std::move(body)
            .push(ui::Rule::horizontal(1.0f))
            .push(ui::row(dialog_secondary_button("Cancel", msg::CloseDialog{}, in.palette),
                          dialog_primary_button("Apply", msg::ApplyCanvasSize{}, in.palette))
                      .spacing(12.0f))
            .spacing(8.0f)
            .width(ui::Length::fixed(360.0f))
            .padding(ui::Padding(16.0f));
    return dialog_frame("Canvas Size", std::move(column), in.palette, in.dx, in.dy);
}

}  // namespace mesk::ordra_gui::dialogs::canvas_size
