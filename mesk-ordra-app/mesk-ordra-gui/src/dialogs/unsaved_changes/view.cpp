/*
 * Builds the prompt for one named document. Save and Discard send the general confirm and
 * alternative messages, which are answered according to the open dialog's kind, so they act as
 * labelled only while UnsavedChanges is that kind.
 */
#include "dialogs/unsaved_changes/view.hpp"

#include "dialogs/kit/kit.hpp"
#include "messages/dialogs.hpp"
#include "messages/image_dialogs.hpp"

#include <mesk/ui/flex.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/wrap.hpp>

#include <fmt/format.h>

namespace mesk::ordra_gui::dialogs::unsaved_changes {

ui::Element view(const Input& in) {
    // Formatting copies the name into a new string, so the element does not rely on the input's
    // string_view.
    ui::Element content = ui::column(ui::text(fmt::format("\"{}\" has unsaved changes.", in.name)).size(in.text(12.0f)),
                                     ui::Rule::horizontal(1.0f),
                                     ui::wrap(dialog_primary_button("Save", msg::DialogConfirm{}, in),
                                              dialog_secondary_button("Discard", msg::DialogAlternative{}, in),
                                              dialog_secondary_button("Cancel", msg::CloseDialog{}, in))
                                         .spacing(12.0f)
                                         .line_spacing(8.0f))
                              .spacing(8.0f)
                              .width(ui::Length::fixed(in.text(400.0f)))
                              .padding(ui::Padding(16.0f));
    return dialog_frame("Unsaved Changes", std::move(content), in);
}

}  // namespace mesk::ordra_gui::dialogs::unsaved_changes
