/*
 * Builds the Image Size card from one Input value and keeps nothing between draws. Numbers go into
 * the fields as text, while edits, the chosen filter and the lock leave as messages, so the code
 * here changes no value itself. Input is itself a Frame, so the same `in` also brings the palette,
 * drag offset and text size to the helpers.
 */
#include "dialogs/image_size/view.hpp"

#include "dialogs/image_menu/controls.hpp"
#include "dialogs/kit/kit.hpp"
#include "messages/image_dialogs.hpp"
#include "widget_messages/converters.hpp"

#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/wrap.hpp>

#include <fmt/format.h>

namespace mesk::ordra_gui::dialogs::image_size {

// Rounds for display only: 72 shows as "72.0" and 118.11 as "118.1".
std::string resolution_text(float resolution) { return fmt::format("{:.1f}", resolution); }

ui::Element view(const Input& in) {
    using image_menu::label;
    using image_menu::number_field;
    ui::Element size_row = image_menu::width_height_row(std::to_string(in.width), std::to_string(in.height),
                                                        widget_messages::image_size_width_message,
                                                        widget_messages::image_size_height_message, in);
    // The filter's enum value serves as a position in the label list, and a picked position goes
    // back as a number, so the labels have to stay in the enum's order.
    ui::Element resample = image_menu::choice_list(kResampleFilterLabels, static_cast<std::size_t>(in.resample),
                                                   [](std::size_t i) -> ui::Msg {
                                                       return msg::SetImageDialogField{
                                                           ImageDialogField{ImageDialogFieldIndex::ImageSizeResample, static_cast<std::uint8_t>(i)}};
                                                   });
    // Each label is paired with its control in a column of its own, so wrapping in a narrow card
    // moves the pair together.
    ui::Element resolution_row = ui::wrap(ui::column(label("Resolution (ppi):", in),
                                                     number_field("Resolution", resolution_text(in.resolution),
                                                                  widget_messages::image_size_resolution_message))
                                              .spacing(4.0f),
                                          ui::column(label("Resample:", in), std::move(resample)).spacing(4.0f))
                                     .spacing(12.0f)
                                     .line_spacing(8.0f);
    ui::Column body = ui::column(std::move(size_row), std::move(resolution_row),
                                 ui::checkbox("Constrain proportions", in.constrain).on_toggle([](bool on) {
                                     return msg::SetImageSizeConstrain{on};
                                 }));
    // Apply is sent with no sizes filled in, so its handler has to take them from elsewhere.
    return image_menu::size_dialog_card("Image Size", std::move(body), in.error, msg::ApplyImageSize{}, 410.0f, in);
}

}  // namespace mesk::ordra_gui::dialogs::image_size
