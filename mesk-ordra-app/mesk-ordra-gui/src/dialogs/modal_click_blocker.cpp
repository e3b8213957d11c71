/*
 * Wraps an empty text, stretched to fill both ways, in a mouse area whose presses send
 * msg::Ignored, which its handler answers by only finishing the update.
 */
#include "dialogs/modal_click_blocker.hpp"

#include "messages/preferences.hpp"

#include <mesk/ui/container.hpp>
#include <mesk/ui/mouse_area.hpp>
#include <mesk/ui/text.hpp>

namespace mesk::ordra_gui {

ui::Element modal_click_blocker() {
    ui::BoxStyle transparent;
    transparent.background = ui::Color::Transparent;
    return ui::mouse_area(ui::container(ui::text("")).width(ui::Length::fill()).height(ui::Length::fill()).style(transparent))
        .on_press(msg::Ignored{})
        .on_right_press(msg::Ignored{});
}

}  // namespace mesk::ordra_gui
