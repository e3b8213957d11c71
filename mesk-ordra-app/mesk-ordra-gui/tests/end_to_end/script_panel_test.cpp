// The Script panel in the window: a script typed into its editor paints the
// picture when run, one undo takes the whole run back, a faulty script
// shows its line and changes nothing, and a run held long shows its
// progress while the window answers, and cancels back to the picture as it
// was. The run is kept long by the program's test hook: it waits while the
// file MESK_TASK_HOLD names exists.
#include "roads.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace mesk::end_to_end {
namespace {

// Where the Script panel's controls sit with fresh settings: it opens under
// the Layers panel; maximised it fills the dock area.
constexpr Point kMaximiseScript{1228, 563};
// Docked under the Layers panel: its editor and Run button.
constexpr Point kDockedEditor{1170, 670};
constexpr Point kDockedRun{1095, 749};
// The Layers panel above it, and the colour of its chosen row.
constexpr Box kLayersPane{1044, 292, 226, 252};
constexpr Rgb kChosenRow{45, 60, 78};
constexpr Point kRestoreScript{1228, 72};
constexpr Point kScriptEditor{600, 250};
constexpr Point kRunScript{124, 413};
// The tool bar's Undo and Redo.
constexpr Point kUndo{104, 43};
constexpr Point kRedo{133, 43};
// The error section under the run row, and the editor's line numbers.
constexpr Box kErrorSection{74, 430, 600, 40};
constexpr Box kGutter{76, 118, 32, 280};

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kPainted{30, 60, 220};
// The red of an error's text and of the marked line's number.
constexpr Rgb kErrorRed{219, 61, 61};

bool red(Rgb c) { return near(c, kErrorRed, 12); }

std::size_t painted(const Picture& p) {
    return p.count(layout::kCanvasArea, [](Rgb c) { return near(c, kPainted, 6); });
}

bool chosen_row_shown(const Picture& p) {
    return p.count(kLayersPane, [](Rgb c) { return near(c, kChosenRow, 4); }) > 3000;
}

// Opens the Script panel from the command search, under the Layers panel.
void open_docked_script_panel(Mesk& mesk) {
    const Picture before = mesk.capture();
    const Box right_column{1040, 480, 240, 280};
    run_command(mesk, "Script");
    mesk.wait_picture([&](const Picture& p) { return !same_pixels(p, before, right_column); }, "the Script panel");
}

// Opens the Script panel and maximises it.
void open_script_panel(Mesk& mesk) {
    open_docked_script_panel(mesk);
    mesk.click(kMaximiseScript);
    mesk.wait_picture([](const Picture& p) { return p.count(layout::kCanvasArea, [](Rgb c) { return c == kWhite; }) < 100; },
                      "the Script panel over the dock");
}

// Replaces the text of the editor at `editor` by `lines`.
void write_script(Mesk& mesk, std::initializer_list<std::string_view> lines, Point editor = kScriptEditor) {
    mesk.click(editor);
    mesk.key("a", kControl);
    bool first = true;
    for (std::string_view line : lines) {
        if (!first) mesk.key("Return");
        first = false;
        mesk.type(line);
    }
}

void restore_dock(Mesk& mesk) {
    mesk.click(kRestoreScript);
    find_picture(mesk, kWhite);
}

Mesk::Options white_run() {
    Mesk::Options options = picture_run(kWhite, 400, 300);
    options.environment.push_back("MESK_TASK_HOLD=hold");
    options.log = "mesk_ordra_gui::app=info";
    return options;
}

TEST(EndToEndScriptPanel, ARunPaintsAsOneStepAndAFaultyScriptNamesItsLine) {
    Display display;
    Mesk mesk(display, test_name(), white_run());
    find_picture(mesk, kWhite);
    open_script_panel(mesk);
    write_script(mesk, {"layer Paint", "color #1E3CDC", "rect 40,40 400,300", "circle 600,450"});
    mesk.click(kRunScript);
    restore_dock(mesk);
    mesk.wait_picture([](const Picture& p) { return painted(p) > 180 * 130; }, "the script's rectangle");

    // One undo takes the whole run back (the layer and both shapes); redo
    // brings it again.
    mesk.click(kUndo);
    mesk.wait_picture([](const Picture& p) { return painted(p) == 0; }, "the picture as it was");
    mesk.click(kRedo);
    mesk.wait_picture([](const Picture& p) { return painted(p) > 180 * 130; }, "the run again");
    const Picture run = mesk.capture();

    // A fault on the second line: the panel says so and marks the line;
    // nothing of the script runs.
    mesk.click(kMaximiseScript);
    write_script(mesk, {"layer Wrong", "rect 10,10 oops,20", "rect 0,0 800,600"});
    mesk.click(kRunScript);
    mesk.wait_picture([](const Picture& p) { return p.count(kErrorSection, red) > 30 && p.count(kGutter, red) > 10; },
                      "the error and its line");
    restore_dock(mesk);
    EXPECT_TRUE(same_pixels(mesk.capture(), run, layout::kCanvasArea));
}

// Opened into the default window the Script panel leaves the Layers panel
// its rows, and its own Run button shows and runs the script without
// scrolling or maximising. It used to squeeze the Layers panel to 120 px,
// where it showed no rows, and Run was under the fold.
TEST(EndToEndScriptPanel, DockedUnderTheLayersItsRunButtonWorksAndTheRowsStay) {
    Display display;
    Mesk mesk(display, test_name(), white_run());
    find_picture(mesk, kWhite);
    open_docked_script_panel(mesk);
    mesk.wait_picture(chosen_row_shown, "the chosen layer row beside the Script panel");
    write_script(mesk, {"layer Paint", "color #1E3CDC", "rect 40,40 400,300"}, kDockedEditor);
    mesk.click(kDockedRun);
    mesk.wait_picture([](const Picture& p) { return painted(p) > 170 * 120; }, "the script's rectangle");
    // The new layer is chosen, and its row shows above the Script panel.
    EXPECT_TRUE(chosen_row_shown(mesk.capture()));
}

TEST(EndToEndScriptPanel, ALongRunShowsItsProgressAndCancelLeavesThePicture) {
    Display display;
    Mesk mesk(display, test_name(), white_run());
    find_picture(mesk, kWhite);
    open_script_panel(mesk);
    write_script(mesk, {"layer Paint", "color #1E3CDC", "rect 40,40 400,300"});
    std::ofstream(mesk.home() / "hold") << "hold";
    mesk.click(kRunScript);
    mesk.wait_picture(progress_shown, "the run's progress in the status bar");
    // The window answers a click meanwhile.
    search_answers(mesk);
    EXPECT_TRUE(progress_shown(mesk.capture()));
    // Escape cancels the run, wherever the keyboard focus is.
    mesk.key("Escape");
    mesk.wait_picture([](const Picture& p) { return !progress_shown(p); }, "the progress to go");
    EXPECT_TRUE(wait_for([&] { return mesk.log().find("cancelled") != std::string::npos; })) << mesk.log();
    std::filesystem::remove(mesk.home() / "hold");
    restore_dock(mesk);
    EXPECT_EQ(painted(mesk.capture()), 0u);
    EXPECT_TRUE(mesk.running());
}

// A run held long, ended by the Cancel button of its progress: the document
// is as it was, with no layer added and nothing painted, and has nothing to
// save, so closing asks nothing.
TEST(EndToEndScriptPanel, ALongRunCancelledByItsButtonLeavesTheDocumentAsItWas) {
    Display display;
    Mesk mesk(display, test_name(), white_run());
    find_picture(mesk, kWhite);
    open_docked_script_panel(mesk);
    const Picture before = mesk.wait_picture(chosen_row_shown, "the chosen layer row beside the Script panel");
    write_script(mesk, {"layer Paint", "color #1E3CDC", "rect 40,40 400,300"}, kDockedEditor);
    std::ofstream(mesk.home() / "hold") << "hold";
    mesk.click(kDockedRun);
    mesk.wait_picture(progress_shown, "the run's progress in the status bar");
    search_answers(mesk);
    // The Escape that closed the command list left the work running.
    cancel_by_progress_button(mesk);
    mesk.move({layout::kCanvasArea.x + 20, layout::kCanvasArea.y + layout::kCanvasArea.height - 20});
    mesk.wait_picture([](const Picture& p) { return !progress_shown(p); }, "the progress to go");
    EXPECT_TRUE(wait_for([&] { return mesk.log().find("cancelled") != std::string::npos; })) << mesk.log();
    // Let go, the run brings nothing more.
    std::filesystem::remove(mesk.home() / "hold");
    search_answers(mesk);
    const Picture after = mesk.capture();
    EXPECT_EQ(painted(after), 0u);
    EXPECT_TRUE(same_pixels(after, before, kLayersPane))
        << "the Layers panel changed; window kept in " << mesk.keep_picture("after-cancel");
    mesk.click(layout::kCloseButton);
    EXPECT_EQ(mesk.wait_exit(), 0) << "closing asked about a change";
}

}  // namespace
}  // namespace mesk::end_to_end
