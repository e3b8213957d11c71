/*
 * Stacks the question, a rule and the answer buttons in a titled frame; pressing a button only
 * sends a message, and no state changes here.
 */
#include "dialogs/save_check/view.hpp"

#include "dialogs/kit/kit.hpp"
#include "messages/dialogs.hpp"
#include "messages/image_dialogs.hpp"

#include <mesk/ui/flex.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/wrap.hpp>

#include <string>

namespace mesk::ordra_gui::dialogs::save_check {

ui::Element view(const Input& in) {
    // The sizes call `Frame::text` by its full name because Input's own field `text` hides it. The
    // width goes through it too, so the column follows the text size.
    ui::Element content =
        ui::column(ui::text(std::string(in.text)).size(in.Frame::text(12.0f)), ui::Rule::horizontal(1.0f),
                   ui::wrap(dialog_primary_button(std::string(in.go_on), msg::DialogConfirm{}, in),
                            dialog_secondary_button(std::string(in.save_as), msg::DialogAlternative{}, in),
                            dialog_secondary_button("Cancel", msg::CloseDialog{}, in))
                       .spacing(12.0f)
                       .line_spacing(8.0f))
            .spacing(8.0f)
            .width(ui::Length::fixed(in.Frame::text(420.0f)))
            .padding(ui::Padding(16.0f));
    return dialog_frame(std::string(in.title), std::move(content), in);
}

}  // namespace mesk::ordra_gui::dialogs::save_check
