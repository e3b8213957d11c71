/*
 * Fills the panel's Input in two steps: palette, text metrics, boolean operands and height are set
 * even when no document is shown, then the active tab adds the selected shape, the layer id and
 * the shapes.
 */
#include "panels/geometry/input.hpp"

#include "app/app.hpp"
#include "app/welcome.hpp"
#include "document/document_tab.hpp"
#include "theme/shared_theme.hpp"

namespace mesk::ordra_gui::panels::geometry {

namespace {

// The panel's height: its pane's when docked, its window's when floating.
std::optional<float> panel_height(const App& app) {
    if (const auto pane = app.dock.pane_of(PanelId::Geometry)) {
        const ui::Rect area = app.dock_area();
        const auto rects = app.dock.pane_rects(app.dock.last_viewport.value_or(area.size()));
        // A docked pane that has no rectangle falls through to the floating windows and then to
        // nullopt, which shape_list_height answers with its fixed cap of five rows.
        if (const auto found = rects.find(*pane); found != rects.end()) return found->second.height;
    }
    for (const auto& entry : app.dock.floating)
        if (entry.panel == PanelId::Geometry) return entry.rect.height;
    return std::nullopt;
}

}  // namespace

Input input(const App& app) {
    Input in;
    in.palette = current_theme_palette(app.theme);
    in.metrics = app.settings.ui_metrics();
    in.shape_a = app.boolean_operand_a;
    in.shape_b = app.boolean_operand_b;
    in.room = panel_height(app);
    if (!document_shown(app)) return in;
    const DocumentTab& tab = app.active_tab();
    const auto& doc = tab.engine.document;
    in.selected = tab.selected_shape;
    if (const auto id = doc.active_layer_id()) {
        in.layer_id = *id;
        // A layer without shapes leaves the list empty even while `selected` is set.
        if (const auto* shapes = doc.layers[doc.active_layer].data.shapes()) in.shapes = *shapes;
    }
    return in;
}

}  // namespace mesk::ordra_gui::panels::geometry
