// The Layer Styles panel's input, read from the active document.
#include "panels/layer_styles/input.hpp"

#include "app/app.hpp"
#include "app/welcome.hpp"
#include "document/document_tab.hpp"
#include "settings/app_settings.hpp"
#include "theme/shared_theme.hpp"

namespace mesk::ordra_gui::panels::layer_styles {

std::vector<protocol::LayerStyle> active_layer_styles(const App& app) {
    // This test comes first so that the active tab is read only when a document is shown.
    if (!document_shown(app)) return {};
    const auto& engine = app.active_tab().engine;
    const auto id = engine.document.active_layer_id();
    // The id is optional and is dereferenced only when set; the empty vector is spelled out
    // because a conditional expression cannot take a bare pair of braces.
    return id ? engine.layer_styles(*id) : std::vector<protocol::LayerStyle>{};
}

Input input(const App& app) {
    return Input{active_layer_styles(app), current_theme_palette(app.theme), app.settings.ui_metrics()};
}

}  // namespace mesk::ordra_gui::panels::layer_styles
