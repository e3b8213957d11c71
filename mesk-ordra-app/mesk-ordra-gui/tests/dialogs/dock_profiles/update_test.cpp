// The Dock Layout Profiles dialog's view: the list, the applied mark, the
// rename field, Save Current only for a name that is not blank; and the
// window stacking the dialog while it is open.
#include "dialogs/dialog_picture.hpp"
#include "test_support.hpp"
#include "ui_driver.hpp"
#include "dialogs/dock_profiles/view.hpp"
#include "messages/dock_profiles.hpp"
#include "messages/rename.hpp"

#include <mesk/ui/inspect.hpp>
#include <mesk/ui/text_input.hpp>

using namespace mesk::ordra_gui;
namespace ui = mesk::ui;

namespace {

const ThemePalette kPalette = ThemePalette::for_preset(std::uint8_t{0});

// Collects the text of every button's first child, in the order the buttons are found in the tree.
// Comparing the whole list pins the order and also shows that no other button exists. It reads
// child 0 without a check, so each button in the view must have content.
std::vector<std::string> labels(const ui::Element& view) {
    std::vector<std::string> out;
    for (const ui::Button* b : ui::find_all<ui::Button>(view)) out.push_back(ui::text_content(b->child_elements()[0]));
    return out;
}

TEST(DockProfilesDialog, AnEmptyListSaysSo) {
    dialogs::dock_profiles::Input in;
    in.palette = kPalette;
    const ui::Element view = dialogs::dock_profiles::view(in);
    EXPECT_NE(ui::text_content(view).find("No saved profiles yet."), std::string::npos);
    EXPECT_EQ(labels(view), (std::vector<std::string>{"Save Current", "Close"}));
    // No name has been typed, so the button stays in the list of labels but is disabled.
    EXPECT_FALSE(ui::find_button(view, "Save Current")->is_enabled());
    EXPECT_TRUE(ui::find_button(view, "Close")->message()->as<msg::CloseDockProfiles>());
    test::write_dialog_picture(view, {800, 560}, "dock-profiles-empty");
}

TEST(DockProfilesDialog, RowsCarryTheirNameAndEveryRowOfTheAppliedNameIsMarked) {
    // Two equal names and one that differs only in case: both "Studio" rows must be marked, while
    // "studio" must keep its plain Apply.
    const std::vector<std::string> names{"Studio", "studio", "Studio"};
    dialogs::dock_profiles::Input in;
    in.names = names;
    in.applied = "Studio";
    in.new_name = "Paint";
    in.palette = kPalette;
    const ui::Element view = dialogs::dock_profiles::view(in);
    // Each row contributes three buttons (apply, rename, delete), so row r starts at index 3 * r.
    // The indexes 3, 4 and 5 used below are therefore the buttons of the second row, "studio".
    EXPECT_EQ(labels(view), (std::vector<std::string>{"\u2713 Applied", "\u270E", "\u2715", "Apply", "\u270E", "\u2715",
                                                      "\u2713 Applied", "\u270E", "\u2715", "Save Current", "Close"}));
    const auto buttons = ui::find_all<ui::Button>(view);
    // The marked button still applies; names are compared exactly.
    EXPECT_EQ(buttons[0]->message()->as<msg::ApplyDockProfile>()->name, "Studio");
    EXPECT_EQ(buttons[3]->message()->as<msg::ApplyDockProfile>()->name, "studio");
    EXPECT_EQ(buttons[4]->message()->as<msg::StartDockProfileRename>()->name, "studio");
    EXPECT_EQ(buttons[5]->message()->as<msg::DeleteDockProfile>()->name, "studio");
    test::write_dialog_picture(view, {800, 560}, "dock-profiles");
}

TEST(DockProfilesDialog, SaveCurrentSendsTheTrimmedNameOnlyWhenItIsNotBlank) {
    struct Case {
        std::string typed;
        // Holds the name the save message must carry; nullopt means the button must be disabled.
        std::optional<std::string> sent;
    };
    // Blank covers more than ASCII spaces: U+3000, the ideographic space, followed by a tab also
    // disables saving. Only the ends are trimmed, so the space inside "My Layout" stays.
    for (const Case& c : {Case{"", std::nullopt}, Case{"   ", std::nullopt}, Case{"\u3000\t", std::nullopt},
                          Case{"  Studio  ", "Studio"}, Case{"My Layout", "My Layout"}}) {
        SCOPED_TRACE(c.typed);
        dialogs::dock_profiles::Input in;
        in.new_name = c.typed;
        in.palette = kPalette;
        const ui::Element view = dialogs::dock_profiles::view(in);
        const ui::Button* save = ui::find_button(view, "Save Current");
        ASSERT_NE(save, nullptr);
        // Stops the case when the enabled state is wrong, because the message is read below only
        // on the strength of a name being expected.
        ASSERT_EQ(save->is_enabled(), c.sent.has_value());
        if (c.sent) {
            EXPECT_EQ(save->message()->as<msg::SaveDockProfile>()->name, *c.sent);
        }
        const auto fields = ui::find_all<ui::TextInput>(view);
        ASSERT_EQ(fields.size(), 1u);
        // The field shows the text exactly as typed, and the edit message below carries " x " with
        // its spaces. Trimming happens only in the name that Save Current sends; trimming while
        // editing would swallow a space typed between two words.
        EXPECT_EQ(fields[0]->value(), c.typed);
        const auto edit = fields[0]->message_for_input(" x ");
        ASSERT_TRUE(edit && edit->as<msg::SetNewDockProfileName>());
        EXPECT_EQ(edit->as<msg::SetNewDockProfileName>()->text, " x ");
        EXPECT_FALSE(fields[0]->submit_message());  // Enter does nothing
    }
}

TEST(DockProfilesDialog, TheRowBeingRenamedShowsAFieldThatConfirmsOnEnter) {
    const std::vector<std::string> names{"A", "B"};
    dialogs::dock_profiles::Input in;
    in.names = names;
    // The rename is addressed by row index, so 1 turns the row "B" into a field, while its text
    // comes from rename_text and not from the list.
    in.renaming = 1;
    in.rename_text = "B2";
    in.palette = kPalette;
    const ui::Element view = dialogs::dock_profiles::view(in);
    const auto fields = ui::find_all<ui::TextInput>(view);
    // One field belongs to the row being renamed and the other takes the name for Save Current.
    // The row comes first in the tree, so fields[0] is the rename field.
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0]->value(), "B2");
    ASSERT_TRUE(fields[0]->submit_message());
    EXPECT_TRUE(fields[0]->submit_message()->as<msg::ConfirmDockProfileRename>());
    const auto edit = fields[0]->message_for_input("B3");
    ASSERT_TRUE(edit && edit->as<msg::SetDockProfileRenameText>());
    EXPECT_TRUE(ui::find_button(view, "Cancel")->message()->as<msg::CancelDockProfileRename>());
    // Row "A" keeps its three buttons, while the renamed row has just Apply and Cancel in place of
    // apply, rename and delete.
    EXPECT_EQ(labels(view), (std::vector<std::string>{"Apply", "\u270E", "\u2715", "Apply", "Cancel", "Save Current", "Close"}));
    test::write_dialog_picture(view, {800, 560}, "dock-profiles-rename");
}

// The window stacks the profiles dialog while it is open and the Rename
// Layer dialog while a rename runs, whatever else is open.
TEST(DockProfilesDialog, TheWindowShowsItAndTheRenameLayerDialogWhileTheyAreOpen) {
    App app = test::boot();
    EXPECT_EQ(ui::text_content(app.view()).find("Dock Layout Profiles"), std::string::npos);
    app.update(msg::OpenDockProfiles{});
    EXPECT_NE(ui::text_content(app.view()).find("Dock Layout Profiles"), std::string::npos);
    app.update(msg::CloseDockProfiles{});
    EXPECT_EQ(ui::text_content(app.view()).find("Dock Layout Profiles"), std::string::npos);

    const std::uint64_t layer = app.active_tab().layer_rows.front().id;
    app.update(msg::LayerRenameStart{layer});
    // The rename state must exist before the view is built, since the dialog's presence is then
    // read from that view.
    ASSERT_TRUE(app.layer_rename);
    const ui::Element view = app.view();
    EXPECT_NE(ui::text_content(view).find("Rename Layer"), std::string::npos);
    app.update(msg::LayerRenameCancel{});
    EXPECT_EQ(ui::text_content(app.view()).find("Rename Layer"), std::string::npos);
}

// Starting a rename hands the keyboard to its field with the name selected:
// after the start's task runs on the window, typed text replaces the name.
// Both the profile rename and the Rename Layer dialog.
TEST(DockProfilesDialog, ARenameFieldTakesTheKeyboardWhenTheRenameStarts) {
    App app = test::boot();
    // Runs a started task against a fresh driver and returns the messages that one typed "x"
    // produces. The update passed as the argument has already run when the body starts, so
    // app.view() here contains the new rename field.
    auto typed_after = [&](const ui::Task& started) {
        test::UiDriver d({1280, 800}, app.view());
        // Carries out only the task's widget operations, which act on the built interface; entries
        // of other kinds are skipped.
        for (const auto& entry : started.entries())
            if (const auto* op = std::get_if<ui::Task::WidgetOperation>(&entry.action)) {
                auto operation = op->make();
                d.ui.operate(*d.renderer, *operation);
            }
        // Drops whatever the operations produced, so that the result holds only messages caused by
        // the key press.
        d.messages.clear();
        d.send(ui::keyboard::KeyPressed{ui::Key::from_character("x"), {}, "x", false});
        return std::exchange(d.messages, {});
    };
    const std::uint64_t layer = app.active_tab().layer_rows.front().id;
    const auto layer_keys = typed_after(app.update(msg::LayerRenameStart{layer}));
    const auto* input = test::UiDriver::first<msg::LayerRenameInput>(layer_keys);
    ASSERT_NE(input, nullptr);
    // Exactly "x" proves both halves: without keyboard focus no input message would arrive, and
    // without the selection the old name would still be part of the text.
    EXPECT_EQ(input->text, "x");
    // Ends the layer rename so that its dialog is gone before the profile rename is tried.
    app.update(msg::LayerRenameCancel{});

    // Order matters: the profile has to exist for a row to be renamed, and the dialog has to be
    // open for that row's field to appear in the view.
    app.update(msg::SaveDockProfile{"Studio"});
    app.update(msg::OpenDockProfiles{});
    const auto profile_keys = typed_after(app.update(msg::StartDockProfileRename{"Studio"}));
    const auto* text = test::UiDriver::first<msg::SetDockProfileRenameText>(profile_keys);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "x");
}

}  // namespace
