#pragma once
// Work on the active document that runs off the window's thread once the
// document is large: the work reads the document in place while it takes no
// edits, and what it hands back is put in on the window's thread, in the
// document it was started for, wherever that tab is then. Cancel drops the
// result unread, so the document stays exactly as it was.

#include <mesk/ui/fwd.hpp>

#include <functional>
#include <string>

namespace mesk::ordra_gui {

class App;
struct DocumentTab;

namespace tasks {

// Puts the work's result in; runs on the window's thread.
using PutIn = std::function<ui::Task(App&, DocumentTab&)>;
// The work itself; it owns what it returns.
using DocumentWork = std::function<PutIn()>;

// Runs `work` as a task that holds the active document.
ui::Task run_on_active_document(App& app, std::string label, DocumentWork work);

}  // namespace tasks
}  // namespace mesk::ordra_gui
