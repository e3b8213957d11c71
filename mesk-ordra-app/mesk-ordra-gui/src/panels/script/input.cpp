// The Script panel's input, read from App.
#include "panels/script/view.hpp"

#include "app/app.hpp"
#include "settings/app_settings.hpp"
#include "settings/ui_metrics.hpp"

namespace mesk::ordra_gui {

// Fills the Input by position, so the values must keep the order of its fields; the last is a text
// scale, where a panel text size of 19.5 gives 1.5.
panels::script::Input panels::script::panel_input(const App& app, const ThemePalette& palette) {
    return Input{app.script_editor,
                 app.script_error,
                 app.script_error_line,
                 app.script_running,
                 palette,
                 app.settings.ui_font(),
                 app.settings.ui_metrics().panel_text_size / 13.0f};
}

}  // namespace mesk::ordra_gui
