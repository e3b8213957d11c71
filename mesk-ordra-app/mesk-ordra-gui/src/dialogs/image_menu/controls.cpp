/*
 * Builds the small pieces the Image-menu dialogs are put together from, with their text sized
 * through the frame. The functions keep no state: they take the values to show and return an
 * element, and an edit comes back as the message built by the given make function.
 * size_dialog_card closes a finished body with the error line, a rule and the two buttons.
 */
#include "dialogs/image_menu/controls.hpp"

#include "dialogs/kit/kit.hpp"
#include "messages/dialogs.hpp"
#include "widgets/plain_slider.hpp"

#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/text_input.hpp>
#include <mesk/ui/wrap.hpp>

#include <algorithm>
#include <vector>

namespace mesk::ordra_gui::dialogs::image_menu {

namespace {
constexpr float kLineHeight = 1.3f;
}

ui::ValueSliderStyle dialog_slider_style(const Frame& frame) {
    ui::ValueSliderStyle s = plain_slider_style(frame.palette);
    s.text_size = frame.text(s.text_size);
    s.min_text_size = frame.text(s.min_text_size);
    // Uses the text size already scaled above, so it has to come after it. A text of 13 needs a
    // bar of at least 25; a larger text makes the bar grow instead of being cut off.
    s.height = std::max(s.height, s.text_size + 12.0f);
    return s;
}

ui::Element label(std::string_view text, const Frame& frame) {
    return ui::text(std::string(text)).size(frame.text(13.0f)).line_height(ui::LineHeight::relative(kLineHeight));
}

std::optional<ui::Element> error_line(const std::optional<std::string>& error, const Frame& frame) {
    if (!error) return std::nullopt;
    return ui::Element(ui::text(*error).size(frame.text(12.0f)).line_height(ui::LineHeight::relative(kLineHeight)));
}

ui::Element width_height_row(std::string width, std::string height, std::function<ui::Msg(std::string)> make_width,
                             std::function<ui::Msg(std::string)> make_height, const Frame& frame) {
    // In a narrow card the height goes under the width.
    return ui::wrap(
               ui::column(label("Width:", frame), number_field("Width", std::move(width), std::move(make_width)))
                   .spacing(4.0f),
               ui::column(label(" ", frame), ui::text("\u00d7").size(frame.text(12.0f))).spacing(4.0f),
               ui::column(label("Height:", frame), number_field("Height", std::move(height), std::move(make_height)))
                   .spacing(4.0f))
        .spacing(8.0f)
        .line_spacing(8.0f);
}

ui::Element size_dialog_card(const std::string& title, ui::Column body, const std::optional<std::string>& error,
                             ui::Msg apply, float width, const Frame& frame) {
    // Pushed before the rule and the buttons, so the error stands directly under the fields.
    if (auto line = error_line(error, frame)) body.push(std::move(*line));
    ui::Element column = std::move(body)
                             .push(ui::Rule::horizontal(1.0f))
                             .push(ui::row(dialog_secondary_button("Cancel", msg::CloseDialog{}, frame),
                                           dialog_primary_button("Apply", std::move(apply), frame))
                                       .spacing(12.0f))
                             .spacing(8.0f)
                             .width(ui::Length::fixed(frame.text(width)))
                             .padding(ui::Padding(16.0f));
    return dialog_frame(title, std::move(column), frame);
}

ui::Element number_field(std::string_view placeholder, std::string value, std::function<ui::Msg(std::string)> make) {
    // Nothing is parsed here: make gets the raw text, even when it is empty or not a number.
    return ui::text_input(std::string(placeholder), std::move(value))
        .width(ui::Length::fixed(120.0f))
        .on_input(std::move(make));
}

ui::PickList choice_list(std::span<const std::string_view> labels, std::size_t selected,
                         std::function<ui::Msg(std::size_t)> make) {
    // The list gets strings of its own, so the labels need not outlive this call.
    std::vector<std::string> options(labels.begin(), labels.end());
    std::optional<std::size_t> chosen;
    // With 4 labels, 3 selects the last one and 4 selects none.
    if (selected < options.size()) chosen = selected;
    return ui::PickList(std::move(options), chosen, std::move(make));
}

}  // namespace mesk::ordra_gui::dialogs::image_menu
