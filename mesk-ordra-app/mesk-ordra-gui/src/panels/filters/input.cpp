// The Filters panel's input: the live filter with its parameters, whether it
// can be applied, and the panel's looks.
#include "panels/filters/input.hpp"

#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "theme/shared_theme.hpp"

namespace mesk::ordra_gui::panels::filters {

bool active_layer_can_apply(const App& app) {
    return !app.documents.empty() && app.active_tab().engine.active_layer_is_paintable().first;
}

Input input(const App& app) {
    Input in;
    in.live_filter = app.selected_filter;
    in.params = app.filter_params.get();
    in.preview = app.filter_preview_on;
    in.can_apply = active_layer_can_apply(app);
    in.palette = current_theme_palette(app.theme);
    in.expanded = &app.filter_groups_expanded;
    in.ui_font_size = app.settings.ui_font_size;
    in.panel_font_size = app.settings.panel_font_size;
    in.ui_font = app.settings.ui_font();
    return in;
}

}  // namespace mesk::ordra_gui::panels::filters
