#pragma once
// The steps a person takes that several roads share: a picture to start
// with, a stroke on it, a menu command through the title bar's search, the
// Unsaved Changes prompt. Each step waits until the window shows that it
// happened.

#include "harness.hpp"

#include <mesk/io/rgba_image.hpp>
#include <mesk/native/native_document.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mesk::end_to_end {

inline constexpr Rgb kRed{220, 30, 30};
inline constexpr Rgb kBlue{30, 60, 220};
// The default theme's accent (primary buttons, the active tab's outline).
inline constexpr Rgb kAccent{74, 158, 255};

// The running test's name, for its folder.
std::string test_name();

// Starts with `file` (written by `write` into the home) on the command line.
Mesk::Options file_run(std::string file, std::function<void(const std::filesystem::path&)> write);
// Starts with a w x h picture of one colour, "picture.png".
Mesk::Options picture_run(Rgb colour, std::uint32_t w = 400, std::uint32_t h = 300);

// A native document of one w x h raster layer of that colour ("Background",
// id 1, active), the canvas its size.
native::NativeDocument plain_document(Rgb colour, std::uint32_t w, std::uint32_t h);
// Writes `document` as a native file, with its first layer as the preview.
void write_document(const native::NativeDocument& document, const std::filesystem::path& path);
// The bytes of a file; empty when there is none.
std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path);

// Where the canvas shows a picture of that colour (its whole extent).
Box find_picture(Mesk& mesk, Rgb colour);
// A black stroke across the middle of `picture` (the start tool is the
// brush); waits until the canvas shows it.
void paint_stroke(Mesk& mesk, const Box& picture);

// The window once two looks in a row agree on `area` (a hover or a blink
// has ended).
Picture settled(Mesk& mesk, const Box& area);

// A menu command by its name, through the title bar's search box.
void run_command(Mesk& mesk, std::string_view name);

// The command search answers a click (while work runs, say): its list opens,
// and Escape closes it.
void search_answers(Mesk& mesk);

// The Unsaved Changes prompt: its buttons.
struct UnsavedPrompt {
    Box save;
    Point discard;
    Point cancel;
};
UnsavedPrompt wait_unsaved_prompt(Mesk& mesk);
void wait_prompt_gone(Mesk& mesk);
// The prompts that ask before a save replaces a file have the same three
// buttons: the one that goes on (in the accent colour), Save As and Cancel.
inline UnsavedPrompt wait_save_prompt(Mesk& mesk) { return wait_unsaved_prompt(mesk); }

// The New Image dialog's Create button (the primary button of a dialog in
// the middle of the window), or none while no such dialog is shown.
std::optional<Box> new_image_create_button(const Picture& picture);

// Warning text in the status bar (a failure the window reports).
bool status_warning_shown(const Picture& picture);

// Running work shows in the status bar: its name, a progress bar and a
// Cancel button.
bool progress_shown(const Picture& picture);
// That Cancel button, or none while no work shows.
std::optional<Box> progress_cancel_button(const Picture& picture);
// Checks that the work's progress still shows, then waits for its Cancel
// button and clicks it.
void cancel_by_progress_button(Mesk& mesk);

// The log filter under which the program writes down each message its status
// bar shows and each task it has seen end (status_said, save_in_place).
inline constexpr const char* kWindowLog = "error,mesk_ordra_gui::status=debug,mesk_ordra_gui::app=info";
// Whether the status bar has shown `text` (the program started with kWindowLog).
bool status_said(const Mesk& mesk, std::string_view text);
// The same start, under kWindowLog.
Mesk::Options logged(Mesk::Options options);

// Ctrl+S in place, answering the question whether to flatten layers into a
// picture with Save Flattened when it comes; waits until `file` is written
// again and the save has ended in the window (the program started with
// kWindowLog).
void save_in_place(Mesk& mesk, const std::filesystem::path& file);

// save_in_place, then the file's pixels (8-bit RGBA).
io::RgbaImage save_and_read(Mesk& mesk, const std::filesystem::path& file);
// save_in_place of a native file, then the document it holds.
native::NativeDocument save_and_read_document(Mesk& mesk, const std::filesystem::path& file);

// Picks the Text tool with its key (the pointer resting on the canvas's
// corner) and waits until Tool Settings shows it.
void pick_text_tool(Mesk& mesk);
// Save As to the native `file` through the file dialog, then the texts of
// the document's text layers as read back from it.
std::vector<std::string> texts_saved_as(Mesk& mesk, const std::filesystem::path& file);

}  // namespace mesk::end_to_end
