/*
 * Defines the document and file dialog requests together with the structs that bring an outcome
 * back as data. Results hold an optional path or a path-or-error value, so the handler of the
 * Files variant can branch on failure without an exception.
 */
#pragma once
// Messages of one handler group: file dialogs and documents (handled in files/update.cpp).

#include "messages/common.hpp"
#include <expected>
#include <filesystem>

namespace mesk::ordra_gui {

namespace msg {

struct ShowOpenDialog { MESK_MESSAGE(372, ShowOpenDialog); };
struct SaveAs { MESK_MESSAGE(373, SaveAs); };
struct ShowExportDialog { MESK_MESSAGE(374, ShowExportDialog); };
struct FileDialogResult {
    MESK_MESSAGE(376, FileDialogResult);
    // No path and an empty path are different states, so test the optional before reading it. The
    // default is no path.
    std::optional<std::filesystem::path> path;
};
struct NewDocument {
    MESK_MESSAGE(397, NewDocument);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
struct SwitchDocument {
    MESK_MESSAGE(398, SwitchDocument);
    std::size_t index = 0;
};
struct CloseDocument {
    MESK_MESSAGE(399, CloseDocument);
    std::size_t index = 0;
};
struct RequestOpen { MESK_MESSAGE(400, RequestOpen); };
struct OpenFile {
    MESK_MESSAGE(401, OpenFile);
    // Default construction gives the success state with an empty path, not an error.
    std::expected<std::filesystem::path, std::string> result;
};
struct Save { MESK_MESSAGE(402, Save); };

}  // namespace msg

namespace group {
using Files = std::variant<msg::ShowOpenDialog, msg::SaveAs, msg::ShowExportDialog, msg::FileDialogResult, msg::NewDocument, msg::SwitchDocument, msg::CloseDocument, msg::RequestOpen, msg::OpenFile, msg::Save>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::Files& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
