#pragma once
// Saving a document off the window's thread: the layers are brought up to
// date on the window's thread, then the file is written on a worker while
// the document takes no edits. The unsaved mark clears only once the file
// is in place; a failure opens the Save Error dialog; Cancel before the
// file is in place leaves the old file and the unsaved mark as they were.
// Whether to save, and where, is decided before this is called.

#include <mesk/ui/fwd.hpp>

#include <filesystem>
#include <string>

namespace mesk::ordra_gui {

class App;

namespace files {

// Saves the active document to `path` by its extension. `operation` names
// the road in the Save Error dialog ("Save", "Save As"). `then_close`: the
// close that asked for this save goes on once the file is written (the
// document waiting in pending_close, else the next unsaved one, else the
// window).
ui::Task start_save(App& app, std::filesystem::path path, std::string operation, bool then_close = false);

}  // namespace files
}  // namespace mesk::ordra_gui
