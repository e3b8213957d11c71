/*
 * Builds the Levels dialog from its Input alone: a scrolling parameter form, the Preview checkbox
 * and the row of buttons, stacked in a frame of fixed size. No state changes here; each control
 * carries a message for a handler to act on.
 */
#include "dialogs/levels/view.hpp"

#include "dialogs/kit/kit.hpp"
#include "filter_params/form.hpp"
#include "messages/dialogs.hpp"
#include "messages/live_filters.hpp"

#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>

#include <nlohmann/json.hpp>

namespace mesk::ordra_gui::dialogs::levels {

ui::Element view(const Input& in) {
    const ThemePalette& p = in.palette;
    // Stands in when params is null, so the form gets an empty object to read; static, so it
    // outlives the call.
    static const nlohmann::json kEmpty = nlohmann::json::object();
    ui::Element buttons = reset_cancel_apply(msg::ResetFilterParams{}, msg::ApplyFilter{}, in.can_apply, in);
    // The scroll area and its container share one height, so a longer form scrolls instead of
    // pushing the buttons out of the frame.
    ui::Element form =
        ui::container(ui::scrollable(filter_params::form(FilterDialogKind::Levels, in.params ? *in.params : kEmpty, p,
                                                         in.text_size))
                          .height(ui::Length::fixed(in.text(190.0f))))
            .width(ui::Length::fill())
            .height(ui::Length::fixed(in.text(190.0f)));
    ui::Element column =
        ui::column(std::move(form), ui::Rule::horizontal(1.0f),
                   ui::checkbox("Preview", in.preview).size(in.text(12.0f)).spacing(8.0f).on_toggle([](bool on) {
                       return msg::SetFilterPreview{on};
                   }),
                   std::move(buttons))
            .spacing(8.0f)
            .padding(ui::Padding(16.0f))
            .width(ui::Length::fixed(in.text(430.0f)));
    return dialog_fixed_frame("Levels", std::move(column), in.text(430.0f), in.text(340.0f), in);
}

}  // namespace mesk::ordra_gui::dialogs::levels
