// The Filters panel's input: the live filter with its parameters, whether it
// can be applied, and the panel's looks.
#include "panels/filters/input.hpp"

#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "menus/command_rows.hpp"
#include "theme/shared_theme.hpp"

#include <nlohmann/json.hpp>

#include <cmath>

namespace mesk::ordra_gui::panels::filters {

// A text or vector layer draws its pixels from its text or shapes again at
// the next edit or undo, which would drop a filter: filters take pixel layers.
bool active_layer_can_apply(const App& app) {
    if (app.documents.empty()) return false;
    const auto& engine = app.active_tab().engine;
    const auto& doc = engine.document;
    return engine.active_layer_is_paintable().first &&
           doc.layers[doc.active_layer].layer_type == protocol::LayerType::Raster &&
           !menus::filters_wait(app.active_tab());
}

std::string why_filters_cannot_apply(const App& app) {
    if (active_layer_can_apply(app)) return {};
    if (app.documents.empty()) return "No document is open.";
    const auto& doc = app.active_tab().engine.document;
    if (doc.active_layer >= doc.layers.size()) return "No layer is chosen.";
    const auto& layer = doc.layers[doc.active_layer];
    if (layer.locked) return "The layer is locked: unlock it to apply a filter.";
    if (layer.adjustment) return "An adjustment layer has no pixels to filter.";
    if (layer.layer_type == protocol::LayerType::Group)
        return "A group has no pixels of its own: choose a layer inside it.";
    if (layer.layer_type == protocol::LayerType::Text)
        return "A text layer is drawn from its text: filters work on pixel layers.";
    if (layer.layer_type == protocol::LayerType::Vector)
        return "A vector layer is drawn from its shapes: filters work on pixel layers.";
    if (app.active_tab().engine.editing_mask())
        return "The layer's mask is being edited: choose the layer's pixels in the Layers panel to filter them.";
    if (app.active_tab().transform) return "Pixels float in a transform box: apply or cancel it to filter the layer.";
    return "Filters work on pixel layers only.";
}

namespace {

// The filter takes its stops in linear light and encodes its result to
// sRGB; the picked colours are sRGB bytes, decoded here so that the map's
// ends are those very colours.
nlohmann::json stop(float pos, PackedColor c) {
    const auto channel = [c](int shift) {
        const double v = static_cast<double>((c >> shift) & 0xFF) / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return {{"pos", pos}, {"r", channel(0)}, {"g", channel(8)}, {"b", channel(16)}, {"a", 1.0}};
}

}  // namespace

nlohmann::json run_params(const App& app) {
    nlohmann::json params = app.filter_params ? *app.filter_params : nlohmann::json::object();
    if (app.selected_filter == FilterDialogKind::GradientMap && params.is_object() && !params.contains("stops"))
        params["stops"] = {stop(0.0f, app.primary_color), stop(1.0f, app.secondary_color)};
    return params;
}

Input input(const App& app) {
    Input in;
    in.live_filter = app.selected_filter;
    in.params = app.filter_params.get();
    in.preview = app.filter_preview_on;
    in.can_apply = active_layer_can_apply(app);
    in.why_not = why_filters_cannot_apply(app);
    in.palette = current_theme_palette(app.theme);
    in.expanded = &app.filter_groups_expanded;
    in.ui_font_size = app.settings.ui_font_size;
    in.panel_font_size = app.settings.panel_font_size;
    in.ui_font = app.settings.ui_font();
    return in;
}

}  // namespace mesk::ordra_gui::panels::filters
