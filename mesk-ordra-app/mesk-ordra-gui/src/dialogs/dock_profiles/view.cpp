/*
 * Lays out the Dock Layout Profiles dialog from its Input: one row per saved profile, then the
 * field for a new name with its Save button, then Close. Nothing is changed here; buttons and
 * fields send messages, and typed text comes back through the Input when the view is next built.
 * Rows name their profile in messages by its name, while the rename in progress is known by its
 * index.
 */
#include "dialogs/dock_profiles/view.hpp"

#include "dialogs/kit/kit.hpp"
#include "messages/dock_profiles.hpp"

#include <mesk/support/text.hpp>
#include <mesk/ui/button.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/text_input.hpp>

#include <utility>

namespace mesk::ordra_gui::dialogs::dock_profiles {

namespace {

constexpr ui::Length kFill = ui::Length::fill();

// A text in the toolkit's sans-serif font; the names and the row symbols
// keep the window's font instead.
ui::Text sans(std::string content, float size) {
    return ui::text(std::move(content))
        .size(size)
        .line_height(ui::LineHeight::relative(1.3f))
        .font(ui::Font::generic(ui::Font::Family::SansSerif));
}

ui::Text plain(std::string content, float size) {
    return ui::text(std::move(content)).size(size).line_height(ui::LineHeight::relative(1.3f));
}

// The index must be within in.names. It picks the name and also tells whether this is the row
// being renamed.
ui::Element profile_row(const Input& in, std::size_t index) {
    const std::string& name = in.names[index];
    // Compared by name, so when nothing has been applied no row is marked.
    const bool applied = in.applied && *in.applied == name;
    // The button keeps its message even when it reads as applied: pressing it again rebuilds the
    // dock with the profile's panels, which undoes changes made to the dock since.
    ui::Element apply = ui::button(sans(applied ? "\u2713 Applied" : "Apply", in.text(13.0f)))
                            .padding(ui::Padding(4.0f, 10.0f, 4.0f, 10.0f))
                            .on_press(msg::ApplyDockProfile{name});
    // Makes the row's small buttons, which differ only in label and message.
    auto small = [&in](std::string label, ui::Msg message) -> ui::Element {
        return ui::button(plain(std::move(label), in.text(11.0f)))
            .padding(ui::Padding(4.0f, 8.0f, 4.0f, 8.0f))
            .on_press(std::move(message));
    };
    // An empty optional equals no index, so without a rename all rows take the plain form below.
    if (in.renaming == index) {
        // The stored name is the placeholder and shows once the field is emptied. Each edit is
        // sent to App, and Enter confirms with the text stored there, which is why the confirm
        // message carries no name. The id lets the handler that starts a rename select this field.
        ui::Element field = ui::text_input(name, std::string(in.rename_text))
                                .id(ui::WidgetId(std::string(kRenameFieldId)))
                                .width(kFill)
                                .on_input([](std::string text) { return msg::SetDockProfileRenameText{std::move(text)}; })
                                .on_submit(msg::ConfirmDockProfileRename{});
        // During a rename the row offers Cancel in place of the rename and delete buttons; Apply
        // stays.
        return ui::row(std::move(apply), std::move(field), small("Cancel", msg::CancelDockProfileRename{}))
            .spacing(8.0f)
            .align_y(ui::Alignment::Center);
    }
    // The name takes all the width left over, which pushes the two small buttons to the row's
    // right end and lines them up from row to row.
    return ui::row(std::move(apply), plain(name, in.text(12.0f)).width(kFill),
                   small("\u270E", msg::StartDockProfileRename{name}), small("\u2715", msg::DeleteDockProfile{name}))
        .spacing(8.0f)
        .align_y(ui::Alignment::Center);
}

}  // namespace

ui::Element view(const Input& in) {
    ui::Column list = ui::column().spacing(4.0f);
    if (in.names.empty()) list.push(sans("No saved profiles yet.", in.text(12.0f)));
    for (std::size_t i = 0; i < in.names.size(); ++i) list.push(profile_row(in, i));

    // The trimmed copy decides whether Save can be pressed and is what gets sent; the field keeps
    // the text as typed. The save handler trims once more, by its own list of Unicode white space.
    const std::string trimmed(text::trim(in.new_name));
    ui::Button save = ui::button(sans("Save Current", in.text(13.0f))).padding(ui::Padding(6.0f, 12.0f, 6.0f, 12.0f));
    // A blank name leaves the button without a message, so pressing it sends nothing.
    if (!trimmed.empty()) save.on_press(msg::SaveDockProfile{trimmed});

    ui::Element content =
        // The profiles take the height they need and give way in a low
        // window, so the field and Close stay in view.
        ui::column(
            yielding_body(std::move(list)), ui::Rule::horizontal(1.0f), sans("New profile name:", in.text(13.0f)),
            ui::row(ui::text_input("My Layout", std::string(in.new_name)).width(kFill).on_input([](std::string text) {
                return msg::SetNewDockProfileName{std::move(text)};
            }),
                    std::move(save))
                .spacing(8.0f)
                .width(kFill),
            ui::Rule::horizontal(1.0f),
            ui::row(ui::button(sans("Close", in.text(13.0f)))
                        .padding(ui::Padding(6.0f, 12.0f, 6.0f, 12.0f))
                        .on_press(msg::CloseDockProfiles{}))
                .width(kFill))
            .spacing(8.0f)
            .padding(ui::Padding(16.0f))
            .width(ui::Length::fixed(in.text(420.0f)));
    return dialog_frame("Dock Layout Profiles", std::move(content), in);
}

}  // namespace mesk::ordra_gui::dialogs::dock_profiles
