// The Image Size dialog: what it shows, the proportion lock, the fields typed
// key by key, and Apply through App::update.
#include "../dialog_picture.hpp"
#include "../../ui_driver.hpp"
#include "fixture.hpp"

#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/event.hpp>
#include <mesk/ui/keyboard.hpp>
#include <mesk/ui/operation.hpp>
#include <mesk/ui/pick_list.hpp>
#include <mesk/ui/text_input.hpp>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;
namespace ui = mesk::ui;

namespace {

// Builds the dialog afresh from the app's present state, so the texts are what a user would see
// now. The order is that of the element tree: 0 is the width, 1 the height, 2 the resolution. The
// view is held in a local because the pointers from find_all point into it.
std::vector<std::string> field_texts(const App& app) {
    std::vector<std::string> out;
    const ui::Element view = dialog_of(app);
    for (const ui::TextInput* input : ui::find_all<ui::TextInput>(view)) out.push_back(input->value());
    return out;
}

TEST(ImageSizeDialog, OpensWithTheDocumentsValues) {
    App app = app_with_canvas(800, 600);
    // A text left in the shared dialog state: opening Image Size has to clear it, or the user
    // would see another dialog's failure.
    app.image_menu_dialogs.error = "left by another dialog";
    dialogs::image_menu::open_image_size(app);
    ASSERT_EQ(app.open_dialog, DialogKind::ImageResize);
    EXPECT_FALSE(app.image_menu_dialogs.error);
    const ui::Element view = dialog_of(app);
    EXPECT_EQ(field_texts(app), (std::vector<std::string>{"800", "600", "72.0"}));
    const auto lists = ui::find_all<ui::PickList>(view);
    ASSERT_EQ(lists.size(), 1u);
    ASSERT_TRUE(lists[0]->selected());
    EXPECT_EQ(lists[0]->options().at(*lists[0]->selected()), "Bicubic");
    const auto boxes = ui::find_all<ui::Checkbox>(view);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0]->is_checked());
    // The filter chosen last is kept by the next opening.
    app.update(lists[0]->message_for(3));
    app.update(msg::CloseDialog{});
    dialogs::image_menu::open_image_size(app);
    // Opening resets the error but not the filter. Entry 3 of the list is Lanczos3, and it must
    // outlast both the close and the new opening.
    EXPECT_EQ(app.image_menu_dialogs.image_size_resample, ResampleFilter::Lanczos3);
    write_dialog_picture(view, {900, 600}, "image-size");
}

// While the welcome card shows, each of the three openers has to return without touching
// open_dialog. One check after the three calls is enough, since a dialog opened by one of them
// would still be open here.
TEST(ImageSizeDialog, NothingOpensOverTheWelcomeCard) {
    App app = app_with_canvas(800, 600);
    app.show_welcome = true;
    dialogs::image_menu::open_image_size(app);
    dialogs::image_menu::open_canvas_size(app);
    dialogs::image_menu::open_trim(app);
    EXPECT_FALSE(app.open_dialog.is_open());
}

// The other side keeps the proportions to the nearest pixel, and a typed
// side of 1 never shows a side of 0.
TEST(ImageSizeDialog, ProportionLockRoundsWithTheAspectOfTheOpening) {
    struct Case {
        std::uint32_t canvas_w, canvas_h;
        bool width;  // edit the width (else the height)
        std::uint32_t value;
        std::uint32_t want_width;
        std::uint32_t want_height;
    };
    // The other side is value * other / edited, rounded to nearest: 401 * 600 / 800 = 300.75 gives
    // 301, and 1000 * 1080 / 1920 = 562.5 goes up to 563. Going back is not exact: 563 * 1920 /
    // 1080 = 1000.9 gives 1001. A 0 stays 0 on both sides. The last row needs a product wider than
    // 32 bits and more digits than a float holds: 4294967295 * 0.75 = 3221225471.25.
    const Case cases[] = {
        {800, 600, true, 401, 401, 301},
        {800, 600, false, 450, 600, 450},
        {800, 600, false, 300, 400, 300},
        {800, 600, true, 1, 1, 1},
        {800, 600, true, 1000, 1000, 750},
        {800, 600, true, 0, 0, 0},
        {1920, 1080, true, 1000, 1000, 563},
        {1920, 1080, false, 563, 1001, 563},
        {1000, 300, false, 30, 100, 30},
        {300, 1000, true, 100, 100, 333},
        {800, 600, true, 4294967295u, 4294967295u, 3221225471u},
    };
    for (const Case& c : cases) {
        App app = app_with_canvas(c.canvas_w, c.canvas_h);
        dialogs::image_menu::open_image_size(app);
        // One message is sent for each case; the other side has to follow from the lock, which is
        // on when the dialog opens.
        if (c.width) app.update(msg::SetImageSizeWidth{c.value});
        else app.update(msg::SetImageSizeHeight{c.value});
        EXPECT_EQ(app.image_size_width, c.want_width) << c.canvas_w << " " << c.value;
        EXPECT_EQ(app.image_size_height, c.want_height) << c.canvas_w << " " << c.value;
    }
    // Unlocked edits change one number; locking again recomputes nothing
    // until the next edit, which uses the ratio of the opening.
    App app = app_with_canvas(800, 600);
    dialogs::image_menu::open_image_size(app);
    app.update(msg::SetImageSizeConstrain{false});
    app.update(msg::SetImageSizeWidth{100});
    app.update(msg::SetImageSizeConstrain{true});
    EXPECT_EQ(app.image_size_height, 600u);
    // With the opening's 800 x 600, a height of 60 gives 60 * 800 / 600 = 80. The sides shown just
    // before, 100 x 600, would give 10, so this tells the two ratios apart.
    app.update(msg::SetImageSizeHeight{60});
    EXPECT_EQ(app.image_size_width, 80u);
}

TEST(ImageSizeDialog, ResolutionIsAtLeastOneAndShownWithOneDecimal) {
    App app = app_with_canvas(800, 600);
    dialogs::image_menu::open_image_size(app);
    // An emptied field must still yield a message, as value() throws on an empty optional. The
    // cleared text ends up as the lower limit, 1.
    app.update(ui::find_all<ui::TextInput>(dialog_of(app)).at(2)->message_for_input("").value());
    EXPECT_EQ(field_texts(app).at(2), "1.0");
    // NaN compares false with any number, so a limit written as a plain comparison can let it
    // through. The resolution must still read 1 afterwards.
    app.update(msg::SetImageSizeResolution{std::numeric_limits<float>::quiet_NaN()});
    EXPECT_EQ(app.image_menu_dialogs.image_size_resolution, 1.0f);
    // 96.25 is exact in binary, so it lies right between 96.2 and 96.3; the formatting rounds such
    // a tie to the even digit, 96.2.
    app.update(ui::find_all<ui::TextInput>(dialog_of(app)).at(2)->message_for_input("96.25").value());
    EXPECT_EQ(field_texts(app).at(2), "96.2");
}

TEST(ImageSizeDialog, ApplyResizesRecordsAndMarksTheDocument) {
    App app = app_with_canvas(800, 600);
    dialogs::image_menu::open_image_size(app);
    const std::size_t before = history_size(app);
    // The lock turns the width of 0 into a height of 0 too. The fields may hold 0 while the user
    // types; the lift to 1 comes with Apply, so both document sides end at 1.
    app.update(msg::SetImageSizeWidth{0});  // 0 x 0, applied as 1 x 1
    press(app, "Apply");
    EXPECT_FALSE(app.open_dialog.is_open());
    EXPECT_EQ(app.active_tab().engine.document.width, 1u);
    EXPECT_EQ(app.active_tab().engine.document.height, 1u);
    EXPECT_EQ(history_size(app), before + 1);
    EXPECT_EQ(last_entry(app), "Resize Image");
    EXPECT_TRUE(app.active_tab().unsaved());

    // The document's own size and resolution: closed, nothing recorded.
    App same = app_with_canvas(800, 600);
    dialogs::image_menu::open_image_size(same);
    const std::size_t same_before = history_size(same);
    press(same, "Apply");
    EXPECT_FALSE(same.open_dialog.is_open());
    EXPECT_EQ(history_size(same), same_before);
    EXPECT_FALSE(same.active_tab().unsaved());

    // Clearing the resolution applies 1 pixel per inch.
    App ppi = app_with_canvas(40, 30);
    dialogs::image_menu::open_image_size(ppi);
    // The size is left at 40 x 30, so the resolution alone is what makes this Apply differ from
    // the one above that records nothing.
    ppi.update(msg::SetImageSizeResolution{0.0f});
    press(ppi, "Apply");
    EXPECT_EQ(ppi.active_tab().engine.document.resolution_ppi, 1.0f);
}

TEST(ImageSizeDialog, RefusedSizesShowTheEnginesTextAndChangeNothing) {
    struct Case {
        std::uint32_t width, height;
        float resolution;
    };
    // 60000 x 60000 is 3.6 billion pixels, 14.4 GB at four bytes each. The second case has the
    // largest 32-bit sides, whose product must not wrap to something small. Infinity passes the
    // lower limit of 1, so the refusal has to come at Apply.
    for (const Case c : {Case{60000, 60000, 72.0f}, Case{4294967295u, 4294967295u, 72.0f},
                         Case{100, 100, std::numeric_limits<float>::infinity()}}) {
        App app = app_with_canvas(80, 60);
        dialogs::image_menu::open_image_size(app);
        // With the lock on, the height edit would rewrite the width just set: on this 80 x 60
        // canvas a height of 60000 makes the width 80000.
        app.update(msg::SetImageSizeConstrain{false});
        app.update(msg::SetImageSizeWidth{c.width});
        app.update(msg::SetImageSizeHeight{c.height});
        app.update(msg::SetImageSizeResolution{c.resolution});
        const std::size_t before = history_size(app);
        press(app, "Apply");
        EXPECT_EQ(app.open_dialog, DialogKind::ImageResize) << c.width;
        ASSERT_TRUE(app.image_menu_dialogs.error) << c.width;
        EXPECT_FALSE(app.image_menu_dialogs.error->empty());
        EXPECT_NE(ui::text_content(dialog_of(app)).find(*app.image_menu_dialogs.error), std::string::npos);
        EXPECT_EQ(app.active_tab().engine.document.width, 80u);
        EXPECT_EQ(history_size(app), before);
        EXPECT_FALSE(app.active_tab().unsaved());
        // The error stays while the user edits; the next opening clears it.
        app.update(msg::SetImageSizeWidth{10});
        EXPECT_TRUE(app.image_menu_dialogs.error);
    }
}

// Focuses the n-th text field and selects its text, as a click and Ctrl+A do.
struct SelectField final : ui::Operation {
    std::size_t target;
    // Focusable widgets and text inputs are counted apart, yet both are compared with the same
    // target. This works as long as the text fields up to the target come before any other
    // focusable widget in the dialog.
    std::size_t focusables = 0, inputs = 0;
    explicit SelectField(std::size_t n) : target(n) {}
    void focusable(ui::Focusable& state, const ui::WidgetId*) override {
        // The others lose their focus as well, so typed keys go to a single field.
        if (focusables++ == target) state.focus();
        else state.unfocus();
    }
    void text_input(ui::TextInputOps& state, const ui::WidgetId*) override {
        if (inputs++ == target) state.select_all();
    }
};

// Types `keys` into the field one key at a time as the window does: each
// message goes through App::update and the view is rebuilt from the state.
void type_into(App& app, std::size_t field, std::string_view keys) {
    UiDriver driver({1280, 800}, dialog_of(app));
    SelectField select(field);
    // Done once, before the first key: that key replaces the selected text and the later ones are
    // inserted at the cursor. Selecting again for each key would leave just the last character.
    driver.ui.operate(*driver.renderer, select);
    for (char c : keys) {
        const std::string text(1, c);
        driver.send(ui::keyboard::KeyPressed{ui::Key::from_character(text), {}, text, false});
        // The exchange empties the driver's queue before the updates run, so each message is
        // applied once and the next key starts with no leftovers.
        for (const ui::Msg& m : std::exchange(driver.messages, {})) app.update(m);
        driver.ui.rebuild(dialog_of(app), *driver.renderer);
    }
}

TEST(ImageSizeDialog, TypingKeyByKeyKeepsTheCursorAfterEachCharacter) {
    App app = app_with_canvas(800, 600);
    dialogs::image_menu::open_image_size(app);
    // The field is reformatted after each key: "3" shows as "3.0", then "30.0", then "300.0". The
    // cursor must stay behind the typed digit; if it jumped to the end, the second key would make
    // "3.00" and the value would stay 3.
    type_into(app, 2, "300");
    EXPECT_EQ(app.image_menu_dialogs.image_size_resolution, 300.0f);
    EXPECT_EQ(field_texts(app).at(2), "300.0");
    type_into(app, 0, "1920");
    EXPECT_EQ(app.image_size_width, 1920u);
    EXPECT_EQ(app.image_size_height, 1440u);
    EXPECT_EQ(field_texts(app).at(0), "1920");
}

}  // namespace

// The selection outline on the canvas follows the resampled mask, and Undo
// and Redo take it back and forth (it stayed on the old square).
TEST(ImageSizeDialog, TheSelectionOutlineFollowsTheResampledMask) {
    App app = app_with_canvas(100, 60);
    select_square(app);
    using Bounds = std::optional<mesk::ordra_canvas_core::DirtyRect>;
    const Bounds square = app.active_tab().selection_bounds;
    ASSERT_EQ(square, (Bounds{{10, 10, 20, 20}}));
    dialogs::image_menu::open_image_size(app);
    // Nearest neighbour keeps the mask's edge hard, so the doubled square can be counted exactly.
    app.image_menu_dialogs.image_size_resample = ResampleFilter::NearestNeighbor;
    app.update(msg::SetImageSizeWidth{200});
    press(app, "Apply");
    ASSERT_EQ(app.active_tab().engine.document.width, 200u);
    // The bounds are two corners, the second one exclusive: 10..20 doubles to 20..40 on each axis,
    // which is 20 x 20 = 400 selected pixels.
    EXPECT_EQ(selected_count(app), 400u);
    EXPECT_EQ(app.active_tab().selection_bounds, (Bounds{{20, 20, 40, 40}}));
    app.update(msg::Undo{});
    EXPECT_EQ(app.active_tab().selection_bounds, square);
    app.update(msg::Redo{});
    EXPECT_EQ(app.active_tab().selection_bounds, (Bounds{{20, 20, 40, 40}}));
}
