#include "dock/panel_content.hpp"

#include "app/app.hpp"
#include "canvas/panel_input.hpp"
#include "document/document_tab.hpp"
#include "dock/workspace_view.hpp"
#include "panels/layer_details/view.hpp"

#include <mesk/ui/flex.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/touch_guard.hpp>

#include <vector>

namespace mesk::ordra_gui::dock {

namespace {

// The id of the active document's active layer; 0 when the index is out of range.
std::uint64_t active_layer_id(const DocumentTab& tab) {
    return tab.engine.document.active_layer_id().value_or(0);
}

// Until its own view lands, a panel's body names it.
ui::Element named_body(PanelId panel) {
    return ui::column(ui::text(std::string(title(panel))).size(13.0f)).padding(ui::Padding(4.0f));
}

ui::Element panel_view(PanelId panel, const App& app) {
    if (panel == PanelId::LayerDetails && !app.documents.empty()) {
        const DocumentTab& tab = app.documents[app.active_document];
        return panels::layer_details::view({}, {tab.layer_rows, active_layer_id(tab)});
    }
    return named_body(panel);
}

}  // namespace

ui::Element panel_content(PanelId panel, const App& app, const ThemePalette& palette, const UiMetrics& metrics) {
    if (panel != PanelId::Canvas) return ui::touch_guard(panel_view(panel, app));
    if (app.show_welcome || app.documents.empty()) return welcome_placeholder(palette);
    std::vector<DocumentLabel> labels;
    labels.reserve(app.documents.size());
    for (const auto& tab : app.documents) labels.push_back({tab.name, tab.unsaved});
    return document_workspace(labels, app.active_document, canvas::canvas_panel_view(canvas::panel_input(app)), palette,
                              metrics);
}

}  // namespace mesk::ordra_gui::dock
