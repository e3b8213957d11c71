#pragma once
// The controls the Image-menu dialogs share: labels, number fields, pick
// lists over a choice's labels, the error line and the card of the two size
// dialogs. Pure view helpers.

#include "dialogs/kit/frame.hpp"

#include <mesk/ui/flex.hpp>
#include <mesk/ui/message.hpp>
#include <mesk/ui/pick_list.hpp>
#include <mesk/ui/widget.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mesk::ordra_gui::dialogs::image_menu {

// A label of size 13 in the default text style.
ui::Element label(std::string_view text);
// The error of the last failed Apply: a text of size 12, or nothing.
std::optional<ui::Element> error_line(const std::optional<std::string>& error);
// A 120-pixel text field showing `value`; every edit sends make(text).
ui::Element number_field(std::string_view placeholder, std::string value, std::function<ui::Msg(std::string)> make);
// A pick list over `labels` with `selected` chosen (none when out of range);
// choosing entry i sends make(i).
ui::PickList choice_list(std::span<const std::string_view> labels, std::size_t selected,
                         std::function<ui::Msg(std::size_t)> make);

// Image Size's and Canvas Size's "Width:" and "Height:" fields side by side,
// "×" between them; each edit sends its make(text).
ui::Element width_height_row(std::string width, std::string height, std::function<ui::Msg(std::string)> make_width,
                             std::function<ui::Msg(std::string)> make_height);
// Image Size's and Canvas Size's card, `width` wide: `body` with the error
// line under it, a rule, then Cancel and Apply (which sends `apply`).
ui::Element size_dialog_card(const std::string& title, ui::Column body, const std::optional<std::string>& error,
                             ui::Msg apply, float width, const Frame& frame);

}  // namespace mesk::ordra_gui::dialogs::image_menu
