// Messages of the drawing scripts: Run Script and Clear of the Script panel
// here; the AI Script Generator's messages go to its own folder.
#include "app/handlers.hpp"
#include "document/document_tab.hpp"
#include "messages/scripts.hpp"
#include "panels/ai_script/update.hpp"
#include "panels/script/run.hpp"
#include "panels/script/view.hpp"
#include "settings/app_settings.hpp"

#include <mesk/script/executor.hpp>
#include <mesk/script/parser.hpp>

namespace mesk::ordra_gui {

std::expected<void, std::string> panels::script::run_on_active_document(
    App& app, std::span<const mesk::script::ScriptCommand> commands) {
    DocumentTab& tab = app.active_tab();
    auto ran = mesk::script::executor::execute_script(tab.engine, commands);
    tab.unsaved = true;
    app.invalidate_composite();
    app.invalidate_panels();
    return ran;
}

panels::script::Input panels::script::panel_input(const App& app, const ThemePalette& palette) {
    return Input{app.script_editor, app.script_error, app.script_error_line, app.script_running, palette,
                 app.settings.ui_font()};
}

namespace handlers {

namespace {

namespace parser = mesk::script::parser;

ui::Task scripts(App& app, msg::RunScript&) {
    auto commands = parser::parse_script(app.script_text);
    if (!commands) {
        // Nothing runs, not even the lines before the faulty one.
        app.script_error_line = parser::error_line_number(commands.error());
        app.script_error = std::move(commands.error());
        return app.finish_update();
    }
    app.script_error.reset();
    app.script_error_line.reset();
    // The run blocks the window; the script's limits keep it bounded.
    app.script_running = true;
    if (auto ran = panels::script::run_on_active_document(app, *commands); !ran) app.script_error = std::move(ran.error());
    app.script_running = false;
    return app.finish_update();
}

ui::Task scripts(App& app, msg::ClearScript&) {
    // The editor keeps its text; the next edit copies it back.
    app.script_text.clear();
    app.script_error.reset();
    app.script_error_line.reset();
    return app.finish_update();
}

template <class M>
ui::Task scripts(App& app, M& m) {
    return panels::ai_script::update(app, m);
}

}  // namespace

ui::Task handle(App& app, group::Scripts& m) {
    return std::visit([&](auto& message) { return scripts(app, message); }, m);
}

}  // namespace handlers
}  // namespace mesk::ordra_gui
