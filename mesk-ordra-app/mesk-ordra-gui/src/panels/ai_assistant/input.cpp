// The AI Assistant panel's input, read from App.
#include "panels/ai_assistant/view.hpp"

#include "app/app.hpp"
#include "settings/app_settings.hpp"

namespace mesk::ordra_gui {

panels::ai_assistant::Input panels::ai_assistant::panel_input(const App& app, const ThemePalette& palette) {
    // The font and sizes come from the settings; the addresses there are
    // the Preferences dialog's, never read here.
    return Input{app.ai_chat, app.ai_assistant_tab, app.comfyui_url, app.comfyui_status, palette,
                 app.settings.ui_metrics()};
}

}  // namespace mesk::ordra_gui
