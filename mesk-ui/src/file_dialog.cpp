/*
 * Finds the file dialog request in a task, turns the chosen path into the message the task wants,
 * and writes filters in Qt's form. Request and answer both take the first dialog entry, so they
 * belong together.
 */
#include <mesk/ui/file_dialog.hpp>

namespace mesk::ui {

const FileDialogRequest* file_dialog_request(const Task& task) {
    for (const auto& entry : task.entries())
        if (const auto* dialog = std::get_if<Task::FileDialog>(&entry.action)) return dialog->request.get();
    return nullptr;
}

std::optional<Msg> answer_file_dialog(const Task& task, std::optional<std::filesystem::path> path) {
    for (const auto& entry : task.entries())
        if (const auto* dialog = std::get_if<Task::FileDialog>(&entry.action))
            return dialog->to_message(FileDialogAnswer{std::move(path)});
    return std::nullopt;
}

// "Images" with png and jpg gives "Images (*.png *.jpg)"; without extensions, "Images (*)".
std::string qt_name_filter(const FileFilter& filter) {
    std::string patterns;
    for (const auto& ext : filter.extensions) {
        if (!patterns.empty()) patterns += ' ';
        patterns += "*." + ext;
    }
    if (patterns.empty()) patterns = "*";
    return filter.name + " (" + patterns + ")";
}

}  // namespace mesk::ui
