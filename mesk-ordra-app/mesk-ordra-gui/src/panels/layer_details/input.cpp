// The Layer Details panel's input; the panel sends no messages.
#include "panels/layer_details/input.hpp"
#include "app/app.hpp"
#include "app/welcome.hpp"
#include "document/document_tab.hpp"
#include "settings/app_settings.hpp"
#include "settings/ui_metrics.hpp"

namespace mesk::ordra_gui::panels::layer_details {

Input input(const App& app) {
    const float size = app.settings.ui_metrics().panel_text_size;
    // Returns before active_tab() is asked for; with no rows, the view shows its "No layer
    // selected" text.
    if (!document_shown(app)) return Input{{}, 0, current_theme_palette(app.theme), size};
    const DocumentTab& tab = app.active_tab();
    // The rows are passed as a span, not copied, so the Input must be used before the tab's rows
    // change.
    return Input{tab.layer_rows, tab.engine.document.active_layer_id().value_or(0), current_theme_palette(app.theme),
                 size};
}

}  // namespace mesk::ordra_gui::panels::layer_details
