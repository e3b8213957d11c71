#pragma once
// Builds the Canvas panel's input from the application state.

#include "app/fwd.hpp"
#include "panels/canvas/view.hpp"

namespace mesk::ordra_gui::canvas {

PanelInput panel_input(const DocumentTab& tab, float selection_phase, std::uint32_t modifiers, bool space_held);
// The active document's canvas as App shows it.
PanelInput panel_input(const App& app);
// The GPU canvas program of one document for this frame.
ordra_canvas_core::ShaderCanvas shader_canvas_for(const DocumentTab& tab, float selection_phase,
                                                  std::uint32_t modifiers, bool space_held);

}  // namespace mesk::ordra_gui::canvas
