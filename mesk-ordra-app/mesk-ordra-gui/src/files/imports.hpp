#pragma once
// Starting a file operation from a menu command: the operation becomes the
// one waiting for its open dialog, whose answer (msg::FileDialogResult) runs
// it. Refused (no task) while another dialog waits.

#include "app/fwd.hpp"
#include "state/files.hpp"

#include <mesk/ui/task.hpp>

#include <optional>
#include <string>

namespace mesk::ordra_gui::files {

// kind: ImportImage, ImportSvg, ImportBrushes or SkyPicture.
ui::Task begin_file_op(App& app, PendingFileOp::Kind kind);

// The Save As dialog for the active document, proposing its own format or
// `extension`; `close_after_save`: the document closes once saved.
ui::Task show_save_as(App& app, bool close_after_save, std::optional<std::string> extension);

}  // namespace mesk::ordra_gui::files
