#pragma once
// The panel's input from the application: the active layer's style list.

#include "app/fwd.hpp"
#include "panels/layer_styles/view.hpp"

namespace mesk::ordra_gui::panels::layer_styles {

Input input(const App& app);
// The active layer's styles; empty without a document or an active layer.
std::vector<protocol::LayerStyle> active_layer_styles(const App& app);

}  // namespace mesk::ordra_gui::panels::layer_styles
