#pragma once
// Running a parsed drawing script on the active document, as the Script
// panel and the AI Script Generator both do.

#include <mesk/script/script_command.hpp>

#include <expected>
#include <span>
#include <string>

namespace mesk::ordra_gui {

class App;

namespace panels::script {

// Runs the commands on the active document's engine, then marks that
// document unsaved (whatever the commands changed) and has its canvas and
// panels refreshed after the message. A run that stopped at a limit gives
// the executor's "the script stopped: {}" text; what ran before it stays.
std::expected<void, std::string> run_on_active_document(App& app,
                                                        std::span<const mesk::script::ScriptCommand> commands);

}  // namespace panels::script
}  // namespace mesk::ordra_gui
