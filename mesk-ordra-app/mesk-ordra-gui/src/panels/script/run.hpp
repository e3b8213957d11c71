#pragma once
// Running a parsed drawing script on the active document, as the Script
// panel and the AI Script Generator both do: off the window's thread, on a
// copy of the document's layers, with its progress and Cancel. The document
// takes no edits meanwhile; what the run made comes back as one "Run
// Script" step (undone at once), and a cancelled run leaves the document
// exactly as it was.

#include <mesk/script/script_command.hpp>
#include <mesk/ui/fwd.hpp>

#include <expected>
#include <functional>
#include <string>
#include <vector>

namespace mesk::ordra_gui {

class App;

namespace panels::script {

// What the caller shows once the run's result is in the document: nothing,
// or the executor's "the script stopped: {}" text (what ran before it stays).
using ScriptDone = std::function<void(App&, const std::expected<void, std::string>&)>;

ui::Task start_on_active_document(App& app, std::vector<mesk::script::ScriptCommand> commands, ScriptDone done);

}  // namespace panels::script
}  // namespace mesk::ordra_gui
