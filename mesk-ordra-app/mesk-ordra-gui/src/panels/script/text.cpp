// Messages of the Script panel's text: every edit action goes to the editor
// content, and the script that Run Script parses becomes the editor's text.
#include "app/handlers.hpp"
#include "messages/script_text.hpp"

namespace mesk::ordra_gui::handlers {

namespace {

ui::Task script_text(App& app, msg::ScriptEditorAction& m) {
    app.script_editor.perform(m.action);
    // The error stays visible while the user edits.
    app.script_text = app.script_editor.text();
    return app.finish_update();
}

ui::Task script_text(App& app, msg::SetScriptText& m) {
    // Replaces what Run Script parses; the editor keeps showing its text.
    app.script_text = std::move(m.text);
    return app.finish_update();
}

}  // namespace

ui::Task handle(App& app, group::ScriptText& m) {
    return std::visit([&](auto& message) { return script_text(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
