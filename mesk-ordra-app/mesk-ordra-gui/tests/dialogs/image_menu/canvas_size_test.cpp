// The Canvas Size dialog: what it shows, relative mode, the anchor placement
// and the refused sizes, through App::update.
#include "../dialog_picture.hpp"
#include "fixture.hpp"
#include "theme/shared_theme.hpp"

#include <mesk/support/large_buffer.hpp>
#include <mesk/support/memory.hpp>
#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/text_input.hpp>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;
namespace ui = mesk::ui;

namespace {

// Matched in full against the dialog's error in the table of refused sizes below.
constexpr const char* kTooSmall = "Final canvas dimensions must be at least 1 x 1 pixels";

std::vector<std::string> field_texts(const App& app) {
    std::vector<std::string> out;
    // The tree is kept in a local because find_all hands out pointers into it, which must not
    // outlive it.
    const ui::Element view = dialog_of(app);
    for (const ui::TextInput* input : ui::find_all<ui::TextInput>(view)) out.push_back(input->value());
    return out;
}

// The anchor cell drawn with the accent fill.
std::string highlighted_cell(const App& app, ui::Color accent) {
    // Matches are appended rather than returned at once, so two highlighted cells would give a
    // text such as "MCBR" and none gives an empty one; either fails the comparison with a single
    // label.
    std::string found;
    const ui::Element view = dialog_of(app);
    for (const ui::Button* b : ui::find_all<ui::Button>(view)) {
        const std::string label = ui::text_content(b->child_elements()[0]);
        // The anchor cells are told from the other buttons by their two-letter labels.
        if (label.size() == 2 && b->style_for(ui::ButtonStatus::Active).background == std::optional(accent)) found += label;
    }
    return found;
}

TEST(CanvasSizeDialog, OpensWithTheDocumentSizeAndTheCentreAnchor) {
    App app = app_with_canvas(800, 600);
    // Leftovers of an earlier use are planted first: another anchor, relative mode and an error.
    // Opening has to replace all three, which a fresh app could not show.
    app.canvas_size_anchor = {2, 0};
    app.image_menu_dialogs.canvas_size_relative = true;
    app.image_menu_dialogs.error = "old";
    dialogs::image_menu::open_canvas_size(app);
    ASSERT_EQ(app.open_dialog, DialogKind::CanvasSize);
    EXPECT_EQ(field_texts(app), (std::vector<std::string>{"800", "600"}));
    const ui::Element view = dialog_of(app);
    const auto boxes = ui::find_all<ui::Checkbox>(view);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes[0]->is_checked());
    const ui::Color accent = current_theme_palette(app.theme).accent;
    EXPECT_EQ(highlighted_cell(app, accent), "MC");
    EXPECT_FALSE(app.image_menu_dialogs.error);
    // A press on a cell sends its row and column.
    press(app, "BR");
    EXPECT_EQ(app.canvas_size_anchor, (std::pair<std::uint64_t, std::uint64_t>{2, 2}));
    EXPECT_EQ(highlighted_cell(app, accent), "BR");
    // This tree was built before BR was pressed, so the picture shows the dialog as it opened.
    write_dialog_picture(view, {900, 600}, "canvas-size");
}

TEST(CanvasSizeDialog, RelativeSwitchSetsZerosOrTheDocumentSize) {
    App app = app_with_canvas(800, 600);
    dialogs::image_menu::open_canvas_size(app);
    // Text that is not a whole number sets the field to 0; it neither keeps 800 nor takes the
    // leading 12. The temporary tree lives until the end of the statement, so the pointer into it
    // stays valid.
    app.update(ui::find_all<ui::TextInput>(dialog_of(app)).at(0)->message_for_input("12a").value());
    EXPECT_EQ(field_texts(app).at(0), "0");
    app.update(ui::find_all<ui::Checkbox>(dialog_of(app)).at(0)->toggle_message().value());
    EXPECT_TRUE(app.image_menu_dialogs.canvas_size_relative);
    EXPECT_EQ(field_texts(app), (std::vector<std::string>{"0", "0"}));
    // The relative width of -5 is dropped when the mode is switched off: the field returns to 800,
    // not to 795.
    app.update(msg::SetCanvasSizeWidth{-5});
    app.update(msg::SetImageDialogField{ImageDialogField{ImageDialogFieldIndex::CanvasSizeRelative, false}});
    EXPECT_EQ(field_texts(app), (std::vector<std::string>{"800", "600"}));
}

// The old image's top-left corner on the new canvas, read back from where a
// marked pixel landed.
TEST(CanvasSizeDialog, AnchorsPlaceTheOldImage) {
    struct Case {
        std::uint32_t from_w, from_h;
        std::int32_t to_w, to_h;
        std::uint64_t row, column;
        std::int64_t want_x, want_y;
    };
    // The offset is the size difference times the anchor's share: none for index 0, half for 1,
    // all for 2. From 100 to 200 that gives 0, 50 and 100. From 200 to 101 the half is -49.5 and
    // must come out as -50, so plain integer truncation, giving -49, would fail.
    const Case cases[] = {
        {100, 100, 200, 200, 1, 1, 50, 50}, {100, 100, 200, 200, 2, 2, 100, 100}, {100, 100, 200, 200, 0, 0, 0, 0},
        {200, 100, 101, 100, 1, 1, -50, 0}, {800, 600, 1000, 600, 1, 1, 100, 0},    {800, 600, 1000, 600, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        App app = app_with_canvas(c.from_w, c.from_h);
        // The fixture's pixel (x, y) is (x, y, 100, 255): a pixel far enough
        // inside survives every case and tells where it went.
        const std::uint32_t mark_x = 60, mark_y = 20;
        dialogs::image_menu::open_canvas_size(app);
        app.update(msg::SetCanvasSizeWidth{c.to_w});
        app.update(msg::SetCanvasSizeHeight{c.to_h});
        app.update(msg::SetCanvasSizeAnchor{c.row, c.column});
        press(app, "Apply");
        EXPECT_FALSE(app.open_dialog.is_open());
        const auto& doc = app.active_tab().engine.document;
        ASSERT_EQ(doc.width, std::uint32_t(c.to_w));
        // The sum is signed 64-bit before the cast, so the shrinking case gives 60 - 50 = 10
        // instead of wrapping.
        const auto p = pixel(layer_pixels(app), doc.width, std::uint32_t(mark_x + c.want_x),
                             std::uint32_t(mark_y + c.want_y));
        // Red and green hold the pixel's old coordinates, so both matching proves that the marked
        // pixel itself landed here.
        EXPECT_EQ(p[0], mark_x) << c.to_w << " " << c.row << c.column;
        EXPECT_EQ(p[1], mark_y) << c.to_w << " " << c.row << c.column;
        EXPECT_EQ(last_entry(app), "Resize Canvas");
        EXPECT_TRUE(app.active_tab().unsaved());
    }
}

TEST(CanvasSizeDialog, RelativeLimitsAndRefusedSizes) {
    struct Case {
        bool relative;
        std::int32_t w, h;
        const char* error;  // none: applied
        std::uint32_t want_w;
    };
    // Relative sizes are added to 800 x 600: -800 leaves a width of 0 and is refused, -799 leaves
    // 1 and is applied. The last row's width sums to 2147484447, past the signed 32-bit range, and
    // must be refused rather than wrap. An empty error text stands for whatever non-empty message
    // comes back.
    const Case cases[] = {
        {true, -800, 0, kTooSmall, 800},
        {true, -799, 0, nullptr, 1},
        {false, 0, 600, kTooSmall, 800},
        {false, -1, 600, kTooSmall, 800},
        // The engine refuses an area it cannot hold with its own text.
        {false, 2147483647, 2147483647, "", 800},
        {true, 2147483647, 2147483647, "", 800},
    };
    for (const Case& c : cases) {
        App app = app_with_canvas(800, 600);
        dialogs::image_menu::open_canvas_size(app);
        // The mode goes first because switching it rewrites both fields, which would undo a width
        // and height set earlier.
        app.update(msg::SetImageDialogField{ImageDialogField{ImageDialogFieldIndex::CanvasSizeRelative, c.relative}});
        app.update(msg::SetCanvasSizeWidth{c.w});
        app.update(msg::SetCanvasSizeHeight{c.h});
        const std::size_t before = history_size(app);
        press(app, "Apply");
        EXPECT_EQ(app.active_tab().engine.document.width, c.want_w) << c.w;
        if (!c.error) {
            EXPECT_FALSE(app.open_dialog.is_open());
            continue;
        }
        // A refusal keeps the dialog open with its error shown, and leaves the document, its
        // history and its unsaved mark as they were.
        EXPECT_EQ(app.open_dialog, DialogKind::CanvasSize) << c.w;
        ASSERT_TRUE(app.image_menu_dialogs.error) << c.w;
        if (*c.error) EXPECT_EQ(*app.image_menu_dialogs.error, c.error);
        else EXPECT_FALSE(app.image_menu_dialogs.error->empty());
        EXPECT_NE(ui::text_content(dialog_of(app)).find(*app.image_menu_dialogs.error), std::string::npos);
        EXPECT_EQ(history_size(app), before);
        EXPECT_FALSE(app.active_tab().unsaved());
    }
}

// Every layer gets a buffer of the new canvas, written whole even where it
// is empty: a size past the memory budget is refused with its sizes before
// anything is made, and the undo steps stay.
TEST(CanvasSizeDialog, ASizePastTheMemoryBudgetIsRefusedWithItsSizes) {
    App app = app_with_canvas(3000, 2000);
    // More layers raise the need, as each gets its own buffer of the new size.
    for (int i = 0; i < 3; ++i) app.update(msg::AddLayer{});
    dialogs::image_menu::open_canvas_size(app);
    app.update(msg::SetCanvasSizeWidth{4000});
    app.update(msg::SetCanvasSizeHeight{3000});
    const std::size_t before = history_size(app);
    // Adding layers may already have marked the document, so the state is compared with this value
    // instead of with false.
    const bool unsaved = app.active_tab().unsaved();
    auto& account = mesk::memory::Account::process();
    const std::uint64_t limit = account.limit();
    // Runs before the limit is set, since the limit is worked out from the resident memory at that
    // moment.
    mesk::large_buffer::trim();
    // Leaves 32 MiB, or 33554432 bytes, of headroom. At four bytes a pixel a single 4000 x 3000
    // layer takes 48000000 bytes, so the resize cannot fit.
    account.set_limit(mesk::memory::resident_bytes() + (32ULL << 20));
    press(app, "Apply");
    // The limit belongs to the whole process. It is put back before the first assertion, since a
    // failing ASSERT returns at once and would leave the low limit to later tests.
    account.set_limit(limit);
    EXPECT_EQ(app.open_dialog, DialogKind::CanvasSize);
    ASSERT_TRUE(app.image_menu_dialogs.error);
    EXPECT_TRUE(app.image_menu_dialogs.error->starts_with("The layers of 4000 × 3000 pixels need"))
        << *app.image_menu_dialogs.error;
    EXPECT_EQ(app.active_tab().engine.document.width, 3000u);
    EXPECT_EQ(history_size(app), before);
    EXPECT_EQ(app.active_tab().unsaved(), unsaved);
}

TEST(CanvasSizeDialog, TheCurrentSizeClosesWithoutAnEntry) {
    App app = app_with_canvas(800, 600);
    dialogs::image_menu::open_canvas_size(app);
    const std::size_t before = history_size(app);
    // The fields still hold the 800 x 600 they opened with, so Apply has nothing to change: it
    // closes the dialog without an undo step or an unsaved mark.
    press(app, "Apply");
    EXPECT_FALSE(app.open_dialog.is_open());
    EXPECT_EQ(history_size(app), before);
    EXPECT_FALSE(app.active_tab().unsaved());
}

}  // namespace
