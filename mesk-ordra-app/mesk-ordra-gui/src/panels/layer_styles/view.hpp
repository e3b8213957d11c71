#pragma once
// The Layer Styles panel: the ten effect kinds of the active layer, each with
// a checkbox that switches it on or off. It keeps no state and has no editor
// (the Layer Style dialog edits the kinds).

#include "settings/ui_metrics.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/protocol/layer_style.hpp>
#include <mesk/ui/fwd.hpp>

#include <vector>

namespace mesk::ordra_gui::panels::layer_styles {

struct State {};

struct Input {
    // The active layer's styles as the engine lists them (empty without one).
    std::vector<protocol::LayerStyle> styles;
    ThemePalette palette;
    // The rows' names in the panel text size, the title in the heading size.
    UiMetrics metrics = default_ui_metrics();
};

ui::Element view(const State& state, const Input& input);

}  // namespace mesk::ordra_gui::panels::layer_styles
