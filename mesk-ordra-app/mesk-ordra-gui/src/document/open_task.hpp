#pragma once
// Opening a file off the window's thread: the file is read and its tab made
// (layers tiled, composite taken, panel caches built) on a worker, and the
// tab joins the window when it is ready. Cancel drops it unseen.

#include <mesk/ui/fwd.hpp>

#include <filesystem>
#include <functional>
#include <string>

namespace mesk::ordra_gui {

class App;

namespace files {

// What the window does with a failure of the open: by default the status
// bar's "Could not open {file}: {why}".
using OpenFailed = std::function<void(App&, const std::filesystem::path&, const std::string&)>;
// What the window does besides showing the new tab.
using Opened = std::function<void(App&)>;

// Starts opening `path` as a task; the new tab becomes the active one.
// `into_start_document`: the tab takes the place of the untouched
// "Untitled" document the program started with (a file of the command line).
ui::Task start_open(App& app, std::filesystem::path path, bool into_start_document = false,
                    OpenFailed failed = {}, Opened opened = {});

}  // namespace files
}  // namespace mesk::ordra_gui
