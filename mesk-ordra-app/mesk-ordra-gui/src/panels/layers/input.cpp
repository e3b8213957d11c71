// The Layers panel's input: the rows, the active layer and its styles and
// mask, the adjustment badges and the thumbnails, read from App.
#include "panels/layers/input.hpp"

#include "app/app.hpp"
#include "app/welcome.hpp"
#include "document/document_tab.hpp"
#include "panels/layers/commands.hpp"
#include "theme/shared_theme.hpp"

#include <mesk/protocol/layer_style.hpp>

#include <iterator>

namespace mesk::ordra_gui::panels::layers {

Input input(const App& app) {
    Input in;
    in.palette = current_theme_palette(app.theme);
    in.metrics = app.settings.ui_metrics();
    // The welcome card lists no layers of the blank document behind it.
    if (!document_shown(app)) return in;
    const DocumentTab& tab = app.active_tab();
    const auto& engine = tab.engine;
    in.rows = tab.layer_rows;
    in.active_layer_id = active_layer_id(engine);
    in.editing_mask = engine.editing_mask();
    in.thumbnails = &tab.thumbnails;
    in.mask_thumbnails = &tab.mask_thumbnails;
    for (const auto& row : tab.layer_rows) {
        if (!row.has_adjustment) continue;
        const auto adjustment = engine.layer_adjustment(row.id);
        if (!adjustment) continue;
        static constexpr std::string_view kLabels[] = {"Curves", "Gradient", "HSL", "B/C"};
        if (adjustment->index() < std::size(kLabels)) in.adjustment_labels.emplace_back(row.id, kLabels[adjustment->index()]);
    }
    if (const protocol::Layer* active = find_layer(engine, in.active_layer_id)) {
        for (const auto& style : active->styles)
            if (style.enabled()) in.active_styles.push_back(style.kind());
        in.active_has_mask = active->mask.has_value();
    }
    return in;
}

}  // namespace mesk::ordra_gui::panels::layers
