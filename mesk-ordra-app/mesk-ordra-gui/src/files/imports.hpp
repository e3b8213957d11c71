#pragma once
// Starting a file operation from a menu command: the operation becomes the
// one waiting for its open dialog, whose answer (msg::FileDialogResult) runs
// it. Refused (no task) while another dialog waits.

#include "app/fwd.hpp"
#include "state/files.hpp"

#include <mesk/ui/task.hpp>

namespace mesk::ordra_gui::files {

// kind: ImportImage, ImportSvg, ImportBrushes or SkyPicture.
ui::Task begin_file_op(App& app, PendingFileOp::Kind kind);

}  // namespace mesk::ordra_gui::files
