#pragma once
// The status bar's message line: what the application tells the user after
// a file road, an import or a failure.

#include <chrono>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace mesk::ordra_gui {

class App;

// Shows `text` for `lasts`, in the warning colour when `warning` is set; it
// replaces the message shown before.
void show_status(App& app, std::string text, std::chrono::seconds lasts, bool warning);
// A command that failed: `text` as a warning for 10 seconds.
void show_failure(App& app, std::string text);
// The engine made no new layer (it answered id 0).
inline constexpr std::string_view kNoNewLayerText =
    "No layer was added: the document has no layer id left to give or no room for another layer";
// "Could not open {file name}: {why}", as a warning.
void show_open_failure(App& app, const std::filesystem::path& path, std::string_view why);
std::string open_failure_text(const std::filesystem::path& path, std::string_view why);
// "Opened {file name}, but not all of it could be read: {warning}; ..." (the
// first three, then how many more).
std::string open_warning_text(const std::filesystem::path& path, std::span<const std::string> warnings);
// A file opened with parts it could not read: the text above as a warning,
// left up for 30 seconds.
void show_open_warnings(App& app, const std::filesystem::path& path, std::span<const std::string> warnings);

}  // namespace mesk::ordra_gui
