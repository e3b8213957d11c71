/*
 * Gathers what the canvas view needs from a document tab and a few App values into one PanelInput.
 * The App overload picks the active tab and passes on to the tab overload, which shader_canvas_for
 * also uses before handing the input to the view's builder. The tab must outlive the input, which
 * refers to its fields instead of owning them.
 */
#include "canvas/panel_input.hpp"

#include "app/app.hpp"
#include "document/document_tab.hpp"

namespace mesk::ordra_gui::canvas {

PanelInput panel_input(const DocumentTab& tab, float selection_phase, std::uint32_t modifiers, bool space_held) {
    const auto& doc = tab.engine.document;
    // The upload cells bind as writable references even though the tab is const.
    return PanelInput{
        .canvas_w = doc.width,
        .canvas_h = doc.height,
        .composite = tab.composite,
        .composite_pixels = tab.composite_pixels,
        .selection_overlay = tab.selection_overlay,
        .cells = UploadCells{tab.dirty_region, tab.full_upload, tab.selection_dirty, tab.upload_ticket,
                             tab.unconfirmed_region, tab.unconfirmed_full, tab.unconfirmed_selection},
        .zoom = tab.zoom,
        .pan_offset = tab.pan_offset,
        .quick_mask = tab.quick_mask,
        .selection_phase = selection_phase,
        .modifiers = modifiers,
        .space_held = space_held,
    };
}

ordra_canvas_core::ShaderCanvas shader_canvas_for(const DocumentTab& tab, float selection_phase,
                                                  std::uint32_t modifiers, bool space_held) {
    return shader_canvas_for(panel_input(tab, selection_phase, modifiers, space_held));
}

PanelInput panel_input(const App& app) {
    return panel_input(app.active_tab(), app.selection_phase, app.modifiers, app.tool_state.space_held);
}

}  // namespace mesk::ordra_gui::canvas
