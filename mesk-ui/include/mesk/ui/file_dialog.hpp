#pragma once
// A file dialog as a task: the runtime shows the platform's dialog for
// opening or saving one file without blocking the event loop, and answers
// with exactly one message (the chosen path, or none when the user closed the
// dialog without choosing). Headless runtimes answer from a script
// (Runtime::set_file_dialog_script), and tests can read a task's request and
// answer it themselves (file_dialog_request, answer_file_dialog).

#include <mesk/ui/task.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mesk::ui {

// One file-type choice: its name and its extensions (lower case, no dot).
struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
    friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

enum class FileDialogKind : std::uint8_t { OpenFile, SaveFile };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::OpenFile;
    // None: the platform's own title.
    std::optional<std::string> title;
    // In the order shown; the first is selected when the dialog opens.
    std::vector<FileFilter> filters;
    // The name proposed in the name field and the folder shown first.
    std::optional<std::string> file_name;
    std::optional<std::filesystem::path> folder;
};

// The chosen file exactly as the platform gives it, or none.
struct FileDialogAnswer {
    std::optional<std::filesystem::path> path;
};

// Shows the dialog described by `request`; `to_message` turns the answer
// into the one message the task yields.
template <class F>
Task file_dialog(FileDialogRequest request, F to_message) {
    return Task::file_dialog(std::make_shared<const FileDialogRequest>(std::move(request)),
                             [f = std::move(to_message)](const FileDialogAnswer& answer) mutable {
                                 return Msg(f(answer.path));
                             });
}

// The first file dialog step of a task, or null when it has none.
const FileDialogRequest* file_dialog_request(const Task& task);
// The message the task's first file dialog step yields for `path` (none
// when the task has no file dialog step).
std::optional<Msg> answer_file_dialog(const Task& task, std::optional<std::filesystem::path> path);

// The Qt name filter of one file-type choice: "PNG (*.png)".
std::string qt_name_filter(const FileFilter& filter);

}  // namespace mesk::ui
