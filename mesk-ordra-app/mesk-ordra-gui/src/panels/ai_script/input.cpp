// The AI Script Generator's input, read from App.
#include "panels/ai_script/view.hpp"

#include "app/app.hpp"
#include "settings/app_settings.hpp"
#include "settings/ui_metrics.hpp"

namespace mesk::ordra_gui::panels::ai_script {

Input panel_input(const App& app, const ThemePalette& palette) {
    // Labels, buttons and the message line take the panel text size.
    return Input{app.ai_script_prompt, app.ai_script_output, app.ai_script_base_url, app.ai_script_model,
                 app.ai_script_generating, app.ai_script_error, app.ai_script_status, palette, app.settings.ui_font(),
                 app.settings.ui_metrics().panel_text_size};
}

}  // namespace mesk::ordra_gui::panels::ai_script
