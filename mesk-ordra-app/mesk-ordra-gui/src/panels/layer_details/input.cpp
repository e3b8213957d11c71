// The Layer Details panel's input; the panel sends no messages.
#include "panels/layer_details/input.hpp"
#include "app/app.hpp"
#include "app/welcome.hpp"
#include "document/document_tab.hpp"

namespace mesk::ordra_gui::panels::layer_details {

Input input(const App& app) {
    if (!document_shown(app)) return Input{{}, 0, current_theme_palette(app.theme)};
    const DocumentTab& tab = app.active_tab();
    return Input{tab.layer_rows, tab.engine.document.active_layer_id().value_or(0), current_theme_palette(app.theme)};
}

}  // namespace mesk::ordra_gui::panels::layer_details
