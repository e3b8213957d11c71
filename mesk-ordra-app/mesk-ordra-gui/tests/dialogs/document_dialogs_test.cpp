// About, Unsaved Changes and Open Documents: their views as data and as
// pictures, and how App hosts them.
#include "dialog_picture.hpp"
#include "../test_support.hpp"
#include "dialogs/about/view.hpp"
#include "dialogs/open_documents/view.hpp"
#include "dialogs/save_error/view.hpp"
#include "dialogs/hosting.hpp"
#include "dialogs/unsaved_changes/view.hpp"

#include <mesk/ui/inspect.hpp>

using namespace mesk::ordra_gui;
namespace ui = mesk::ui;

namespace {

const ThemePalette kPalette = ThemePalette::for_preset(std::uint8_t{0});

TEST(AboutDialog, ShowsNameVersionCreditAndAnOkThatCloses) {
    // The version string is supplied by the caller, so the full text can be compared without
    // depending on the real build.
    const ui::Element view = dialogs::about::view({{kPalette, 0, 0}, "3.0.0-alpha.1+build.32690"});
    EXPECT_EQ(ui::text_content(view),
              "About MESK Version 3.0.0-alpha.1+build.32690 Powered by ORDRA and the MESK engine. OK");
    ASSERT_TRUE(ui::find_button(view, "OK"));
    EXPECT_TRUE(ui::find_button(view, "OK")->message()->as<msg::CloseDialog>());
    test::write_dialog_picture(view, {800, 500}, "about");
    // The light palette draws the same dialog in its colours.
    test::write_dialog_picture(dialogs::about::view({{ThemePalette::for_preset(std::uint8_t{4}), 0, 0}, "3.0.0"}),
                               {800, 500}, "about-light");
}

TEST(UnsavedChangesDialog, NamesTheDocumentAndOffersSaveDiscardCancel) {
    // The quotes inside the name check that the title is placed between the dialog's own quotes as
    // it stands, with no escaping.
    const ui::Element view = dialogs::unsaved_changes::view({{kPalette, 0, 0}, "My \"best\" sketch"});
    EXPECT_EQ(ui::text_content(view),
              "Unsaved Changes \"My \"best\" sketch\" has unsaved changes. Save Discard Cancel");
    // Save and Discard send the general confirm and alternative messages, which the Save Error
    // dialog uses too. The message alone does not tell which dialog was answered.
    EXPECT_TRUE(ui::find_button(view, "Save")->message()->as<msg::DialogConfirm>());
    EXPECT_TRUE(ui::find_button(view, "Discard")->message()->as<msg::DialogAlternative>());
    EXPECT_TRUE(ui::find_button(view, "Cancel")->message()->as<msg::CloseDialog>());
    test::write_dialog_picture(view, {800, 500}, "unsaved-changes");
}

TEST(SaveErrorDialog, ShowsTargetErrorAndSuggestionWithItsThreeAnswers) {
    const ui::Element view = dialogs::save_error::view(
        {{kPalette, 0, 0}, "/art/locked/poster.psd", "Permission denied", "/home/me/poster_copy.psd"});
    EXPECT_EQ(ui::text_content(view),
              "Save Error Target path: /art/locked/poster.psd Error: Permission denied Suggested action: "
              "/home/me/poster_copy.psd Save to Suggested Path Try Again Close");
    EXPECT_TRUE(ui::find_button(view, "Save to Suggested Path")->message()->as<msg::DialogConfirm>());
    EXPECT_TRUE(ui::find_button(view, "Try Again")->message()->as<msg::DialogAlternative>());
    EXPECT_TRUE(ui::find_button(view, "Close")->message()->as<msg::CloseDialog>());
    test::write_dialog_picture(view, {800, 500}, "save-error");
}

TEST(SaveErrorDialog, AppShowsItOnlyWhileAFailureIsRecorded) {
    App app = test::boot();
    // Sets the kind directly, without a message, to reach the state where the dialog is open but
    // no failure is recorded. The layer must then be empty, and it appears once save_failure is
    // filled in.
    app.open_dialog = DialogKind::SaveError;
    EXPECT_FALSE(dialogs::dialog_layer(app));
    app.save_failure = SaveFailure{"Save", "/a/b.png", "disk full", "/home/b_copy.png"};
    auto layer = dialogs::dialog_layer(app);
    ASSERT_TRUE(layer);
    EXPECT_NE(ui::text_content(*layer).find("Error: disk full"), std::string::npos);
}

TEST(OpenDocumentsDialog, RowLabelsMarkTheActiveAndTheUnsaved) {
    struct Case {
        dialogs::open_documents::Entry entry;
        bool active;
        std::string want;
    };
    // A label is a two-character prefix, the title, and " *" when unsaved. The prefix is a dot and
    // a space for the active document and two spaces otherwise, so an inactive entry with an empty
    // title gives just the two spaces.
    for (const Case& c : {Case{{"A", false}, true, "\u25cf A"}, Case{{"B", true}, false, "  B *"},
                          Case{{"C", true}, true, "\u25cf C *"}, Case{{"", false}, false, "  "}})
        EXPECT_EQ(dialogs::open_documents::row_label(c.entry, c.active), c.want);
}

TEST(OpenDocumentsDialog, EachRowSelectsItsDocument) {
    const std::vector<dialogs::open_documents::Entry> entries{{"Sketch", false}, {"Poster", true}, {"Logo", false}};
    // The last value is the active index: 1 marks "Poster", which is also unsaved, so its label
    // has both the dot and the star.
    const ui::Element view = dialogs::open_documents::view({{kPalette, 0, 0}, entries, 1});
    const ui::Button* poster = ui::find_button(view, "\u25cf Poster *");
    ASSERT_TRUE(poster);
    EXPECT_EQ(poster->message()->as<msg::SwitchDocument>()->index, 1u);
    // The lookup needs the full label, including the two leading spaces of an inactive row. The
    // message carries the position in the list, here 2.
    EXPECT_EQ(ui::find_button(view, "  Logo")->message()->as<msg::SwitchDocument>()->index, 2u);
    EXPECT_TRUE(ui::find_button(view, "Close")->message()->as<msg::CloseDialog>());
    test::write_dialog_picture(view, {800, 500}, "open-documents");
}

TEST(DialogHosting, AppShowsTheOpenKindAboveTheCanvasAndNothingForOthers) {
    App app = test::boot();
    EXPECT_EQ(ui::find_button(app.view(), "OK"), nullptr);
    app.update(msg::OpenDialog{DialogKind::About});
    EXPECT_TRUE(ui::find_button(app.view(), "OK"));
    // Opens the next kind with no close in between, so the view must follow the latest kind asked
    // for.
    app.update(msg::OpenDialog{DialogKind::UnsavedChanges});
    EXPECT_NE(ui::text_content(app.view()).find("\"Untitled\" has unsaved changes."), std::string::npos);
    app.update(msg::OpenDialog{DialogKind::OpenDocuments});
    // No star is expected: showing the Unsaved Changes dialog did not mark the new document as
    // changed.
    EXPECT_TRUE(ui::find_button(app.view(), "\u25cf Untitled"));
    app.update(msg::CloseDialog{});
    // Close is a button of the Open Documents dialog shown last, so its absence shows that the
    // dialog has left the view.
    EXPECT_EQ(ui::find_button(app.view(), "Close"), nullptr);
}

}  // namespace
