#include "dialogs/image_size/view.hpp"

#include "dialogs/image_menu/controls.hpp"
#include "dialogs/kit/kit.hpp"
#include "messages/dialogs.hpp"
#include "messages/image_dialogs.hpp"
#include "widget_messages/converters.hpp"

#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>

#include <fmt/format.h>

namespace mesk::ordra_gui::dialogs::image_size {

std::string resolution_text(float resolution) { return fmt::format("{:.1f}", resolution); }

ui::Element view(const Input& in) {
    using image_menu::label;
    using image_menu::number_field;
    ui::Element size_row =
        ui::row(ui::column(label("Width:"), number_field("Width", std::to_string(in.width),
                                                         widget_messages::image_size_width_message))
                    .spacing(4.0f),
                ui::text("\u00d7").size(12.0f),
                ui::column(label("Height:"), number_field("Height", std::to_string(in.height),
                                                          widget_messages::image_size_height_message))
                    .spacing(4.0f))
            .spacing(8.0f)
            .align_y(ui::Alignment::Center);
    ui::Element resample = image_menu::choice_list(kResampleFilterLabels, static_cast<std::size_t>(in.resample),
                                                   [](std::size_t i) -> ui::Msg {
                                                       return msg::SetImageDialogField{
                                                           ImageDialogField{ImageDialogFieldIndex::ImageSizeResample, static_cast<std::uint8_t>(i)}};
                                                   });
    ui::Element resolution_row =
        ui::row(ui::column(label("Resolution (ppi):"),
                           number_field("Resolution", resolution_text(in.resolution),
                                        widget_messages::image_size_resolution_message))
                    .spacing(4.0f),
                ui::column(label("Resample:"), std::move(resample)).spacing(4.0f))
            .spacing(12.0f);
    ui::Column body = ui::column(std::move(size_row), std::move(resolution_row),
                                 ui::checkbox("Constrain proportions", in.constrain).on_toggle([](bool on) {
                                     return msg::SetImageSizeConstrain{on};
                                 }));
    if (auto error = image_menu::error_line(in.error)) std::move(body).push(std::move(*error));
    ui::Element column =
        std::move(body)
            .push(ui::Rule::horizontal(1.0f))
            .push(ui::row(dialog_secondary_button("Cancel", msg::CloseDialog{}, in.palette),
                          dialog_primary_button("Apply", msg::ApplyImageSize{}, in.palette))
                      .spacing(12.0f))
            .spacing(8.0f)
            .width(ui::Length::fixed(410.0f))
            .padding(ui::Padding(16.0f));
    return dialog_frame("Image Size", std::move(column), in.palette, in.dx, in.dy);
}

}  // namespace mesk::ordra_gui::dialogs::image_size
