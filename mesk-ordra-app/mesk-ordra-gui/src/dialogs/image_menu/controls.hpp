#pragma once
// The controls the Image-menu dialogs share: labels, number fields, pick
// lists over a choice's labels, the error line and the card of the two size
// dialogs. Pure view helpers.

#include "dialogs/kit/frame.hpp"
#include "messages/history.hpp"

#include <mesk/ui/flex.hpp>
#include <mesk/ui/message.hpp>
#include <mesk/ui/pick_list.hpp>
#include <mesk/ui/value_slider.hpp>
#include <mesk/ui/widget.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace mesk::ordra_gui::dialogs::image_menu {

// A label of size 13 at the default interface text size, in the default
// text style.
ui::Element label(std::string_view text, const Frame& frame);
// The error of the last failed Apply: a text of size 12 at the default
// interface text size, or nothing.
std::optional<ui::Element> error_line(const std::optional<std::string>& error, const Frame& frame);
// A 120-pixel text field showing `value`; every edit sends make(text).
ui::Element number_field(std::string_view placeholder, std::string value, std::function<ui::Msg(std::string)> make);
// A pick list over `labels` with `selected` chosen (none when out of range);
// choosing entry i sends make(i).
ui::PickList choice_list(std::span<const std::string_view> labels, std::size_t selected,
                         std::function<ui::Msg(std::size_t)> make);

// A slider in the theme's colours with its text at the frame's text size
// (13 at the default) and its bar holding it.
ui::ValueSliderStyle dialog_slider_style(const Frame& frame);
template <class F>
ui::Element dialog_slider(std::string label, float value, std::pair<float, float> range, float step, std::string unit,
                          std::uint16_t decimals, const Frame& frame, F on_change) {
    return ui::ValueSlider(std::move(label), value, range, step, std::move(unit), decimals, dialog_slider_style(frame),
                           std::move(on_change))
        .on_release(msg::SliderReleased{});
}

// Image Size's and Canvas Size's "Width:" and "Height:" fields side by side,
// "×" between them; each edit sends its make(text).
ui::Element width_height_row(std::string width, std::string height, std::function<ui::Msg(std::string)> make_width,
                             std::function<ui::Msg(std::string)> make_height, const Frame& frame);
// Image Size's and Canvas Size's card, `width` wide at the default interface
// text size and widening with it: `body` with the error
// line under it, a rule, then Cancel and Apply (which sends `apply`).
ui::Element size_dialog_card(const std::string& title, ui::Column body, const std::optional<std::string>& error,
                             ui::Msg apply, float width, const Frame& frame);

}  // namespace mesk::ordra_gui::dialogs::image_menu
