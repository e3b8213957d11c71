#include "dock/panel_content.hpp"

#include "app/app.hpp"
#include "panels/canvas/input.hpp"
#include "panels/color_picker/input.hpp"
#include "document/document_tab.hpp"
#include "dock/workspace_view.hpp"
#include "panels/ai_assistant/view.hpp"
#include "panels/ai_script/view.hpp"
#include "panels/brushes/input.hpp"
#include "panels/custom_shapes/input.hpp"
#include "panels/filters/input.hpp"
#include "panels/geometry/input.hpp"
#include "panels/history/input.hpp"
#include "panels/layer_details/input.hpp"
#include "panels/layer_styles/input.hpp"
#include "panels/layers/input.hpp"
#include "panels/properties/input.hpp"
#include "panels/script/view.hpp"
#include "panels/tool_settings/input.hpp"

#include <mesk/ui/flex.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/touch_guard.hpp>

#include <vector>

namespace mesk::ordra_gui::dock {

namespace {

// Until its own view lands, a panel's body names it.
ui::Element named_body(PanelId panel) {
    return ui::column(ui::text(std::string(title(panel))).size(13.0f)).padding(ui::Padding(4.0f));
}

ui::Element panel_view(PanelId panel, const App& app, const ThemePalette& palette) {
    const bool document = !app.documents.empty();
    switch (panel) {
        case PanelId::Layers:
            if (document) return panels::layers::view(app.layers_panel, panels::layers::input(app));
            break;
        case PanelId::LayerDetails:
            if (document) return panels::layer_details::view({}, panels::layer_details::input(app));
            break;
        case PanelId::History:
            if (document) return panels::history::view({}, panels::history::input(app));
            break;
        case PanelId::ColorPicker:
            return color_picker::palette_panel_view(color_picker::palette_input(app, palette));
        case PanelId::Properties:
            if (document) return panels::properties::view({}, panels::properties::input(app));
            break;
        case PanelId::Filters: return panels::filters::view(panels::filters::input(app));
        case PanelId::LayerStyles: return panels::layer_styles::view({}, panels::layer_styles::input(app));
        case PanelId::Script: return panels::script::view({}, panels::script::panel_input(app, palette));
        case PanelId::AiChat: return panels::ai_assistant::view({}, panels::ai_assistant::panel_input(app, palette));
        case PanelId::AiScript: return panels::ai_script::view({}, panels::ai_script::panel_input(app, palette));
        case PanelId::ToolSettings: return panels::tool_settings::panel(app, palette);
        case PanelId::Brushes: return panels::brushes::view(panels::brushes::input(app, palette));
        case PanelId::Geometry: return panels::geometry::view({}, panels::geometry::input(app));
        case PanelId::CustomShapes: return panels::custom_shapes::view({}, panels::custom_shapes::input(app));
        default: break;
    }
    return named_body(panel);
}

}  // namespace

ui::Element panel_content(PanelId panel, const App& app, const ThemePalette& palette, const UiMetrics& metrics) {
    if (panel != PanelId::Canvas) return ui::touch_guard(panel_view(panel, app, palette));
    if (app.show_welcome || app.documents.empty()) return welcome_placeholder(palette);
    std::vector<DocumentLabel> labels;
    labels.reserve(app.documents.size());
    for (const auto& tab : app.documents) labels.push_back({tab.name, tab.unsaved()});
    return document_workspace(labels, app.active_document, canvas::canvas_panel_view(canvas::panel_input(app)), palette,
                              metrics);
}

}  // namespace mesk::ordra_gui::dock
