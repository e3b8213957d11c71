#pragma once
// The Filters panel's input from the application: the live-filter fields,
// whether the active layer can be filtered, the palette and the fonts.

#include "app/fwd.hpp"
#include "panels/filters/view.hpp"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace mesk::ordra_gui::panels::filters {

Input input(const App& app);
// The active document's active layer can take a filter's pixels (false
// without a document).
bool active_layer_can_apply(const App& app);
// Why the active layer cannot take a filter, in a sentence for the panel;
// empty when it can.
std::string why_filters_cannot_apply(const App& app);
// The parameters the chosen filter runs with: its form's, and for the
// Gradient Map, whose form sets no stops, a gradient from the primary to the
// secondary colour.
nlohmann::json run_params(const App& app);

}  // namespace mesk::ordra_gui::panels::filters
