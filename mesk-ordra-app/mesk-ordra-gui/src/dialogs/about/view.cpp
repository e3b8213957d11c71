/*
 * Builds the About dialog as a centred column of name, version, credit line and an OK button that
 * sends msg::CloseDialog, then hands the column to dialog_frame().
 */
#include "dialogs/about/view.hpp"

#include "dialogs/kit/kit.hpp"
#include "messages/dialogs.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>

#include <fmt/format.h>

namespace mesk::ordra_gui::dialogs::about {

ui::Element view(const Input& in) {
    // The column's width goes through in.text() like the font sizes, so the lines keep their room
    // when the text size changes; spacing and padding are fixed.
    ui::Element content =
        ui::column(ui::text("MESK").size(in.text(20.0f)).font(ui::Font::monospace()),
                   ui::text(fmt::format("Version {}", in.version)).size(in.text(12.0f)), ui::Rule::horizontal(1.0f),
                   ui::text("Powered by ORDRA and the MESK engine.")
                       .size(in.text(14.0f))
                       .font(ui::Font::generic(ui::Font::Family::SansSerif)),
                   ui::Rule::horizontal(1.0f),
                   ui::button(ui::text("OK").size(in.text(12.0f)))
                       .padding(ui::Padding(8.0f, 16.0f, 8.0f, 16.0f))
                       .on_press(msg::CloseDialog{})
                       .style([accent = in.palette.accent](ui::ButtonStatus s) {
                           // The accent is captured by value, so the style callback does not
                           // depend on `in` outliving this call.
                           return dialog_primary_button_style(accent, s);
                       }))
            .spacing(8.0f)
            .width(ui::Length::fixed(in.text(320.0f)))
            .padding(ui::Padding(20.0f))
            .align_x(ui::Alignment::Center);
    return dialog_frame("About", std::move(content), in);
}

}  // namespace mesk::ordra_gui::dialogs::about
