#include "dialogs/image_menu/controls.hpp"

#include "dialogs/kit/kit.hpp"
#include "messages/dialogs.hpp"

#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/text_input.hpp>

#include <vector>

namespace mesk::ordra_gui::dialogs::image_menu {

namespace {
constexpr float kLineHeight = 1.3f;
}

ui::Element label(std::string_view text) {
    return ui::text(std::string(text)).size(13.0f).line_height(ui::LineHeight::relative(kLineHeight));
}

std::optional<ui::Element> error_line(const std::optional<std::string>& error) {
    if (!error) return std::nullopt;
    return ui::Element(ui::text(*error).size(12.0f).line_height(ui::LineHeight::relative(kLineHeight)));
}

ui::Element width_height_row(std::string width, std::string height, std::function<ui::Msg(std::string)> make_width,
                             std::function<ui::Msg(std::string)> make_height) {
    return ui::row(ui::column(label("Width:"), number_field("Width", std::move(width), std::move(make_width)))
                       .spacing(4.0f),
                   ui::text("\u00d7").size(12.0f),
                   ui::column(label("Height:"), number_field("Height", std::move(height), std::move(make_height)))
                       .spacing(4.0f))
        .spacing(8.0f)
        .align_y(ui::Alignment::Center);
}

ui::Element size_dialog_card(const std::string& title, ui::Column body, const std::optional<std::string>& error,
                             ui::Msg apply, float width, const Frame& frame) {
    if (auto line = error_line(error)) std::move(body).push(std::move(*line));
    ui::Element column =
        std::move(body)
            .push(ui::Rule::horizontal(1.0f))
            .push(ui::row(dialog_secondary_button("Cancel", msg::CloseDialog{}, frame.palette),
                          dialog_primary_button("Apply", std::move(apply), frame.palette))
                      .spacing(12.0f))
            .spacing(8.0f)
            .width(ui::Length::fixed(width))
            .padding(ui::Padding(16.0f));
    return dialog_frame(title, std::move(column), frame.palette, frame.dx, frame.dy);
}

ui::Element number_field(std::string_view placeholder, std::string value, std::function<ui::Msg(std::string)> make) {
    return ui::text_input(std::string(placeholder), std::move(value))
        .width(ui::Length::fixed(120.0f))
        .on_input(std::move(make));
}

ui::PickList choice_list(std::span<const std::string_view> labels, std::size_t selected,
                         std::function<ui::Msg(std::size_t)> make) {
    std::vector<std::string> options(labels.begin(), labels.end());
    std::optional<std::size_t> chosen;
    if (selected < options.size()) chosen = selected;
    return ui::PickList(std::move(options), chosen, std::move(make));
}

}  // namespace mesk::ordra_gui::dialogs::image_menu
