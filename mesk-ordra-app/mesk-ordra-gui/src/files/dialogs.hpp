#pragma once
// The file dialogs: Open, Save As, Export, the three imports and the sky
// picture of Sky Replacement. Each
// task yields one msg::FileDialogResult.

#include <mesk/ui/file_dialog.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mesk::ordra_gui::files {

ui::FileDialogRequest open_dialog_request();
ui::FileDialogRequest import_image_dialog_request();
ui::FileDialogRequest import_svg_dialog_request();
ui::FileDialogRequest import_brushes_dialog_request();
// The picture Sky Replacement puts in place of the sky.
ui::FileDialogRequest sky_picture_dialog_request();
ui::FileDialogRequest export_dialog_request();
// The document's own format first (by its lower-case extension; "MESK
// Native" for anything unknown), then the other eleven formats, then "All
// Supported Types".
ui::FileDialogRequest save_as_dialog_request(std::string_view extension, std::string file_name,
                                             std::optional<std::filesystem::path> folder);

// The task that shows `request` and answers with msg::FileDialogResult.
ui::Task dialog_task(ui::FileDialogRequest request);

}  // namespace mesk::ordra_gui::files
