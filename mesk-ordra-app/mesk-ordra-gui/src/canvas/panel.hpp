#pragma once
// The Canvas panel: the active document's canvas, drawn on the GPU.
//
// A panel is state + view + update. The Canvas panel keeps no state of its
// own (zoom, pan and the upload cells belong to each document), so its view
// is a function of a narrow read-only input alone: the canvas fields of the
// active document and the few App values the GPU canvas shows. The input is
// built from App in panel_input.cpp; the view never sees App or the engine.
// Its messages (press, drag, wheel zoom ...) are handled in painting.cpp and
// view_commands.cpp.

#include <mesk/ordra_canvas_core/shader_canvas.hpp>
#include <mesk/ordra_canvas_core/shared_composite.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace mesk::ui {
class Element;
}

namespace mesk::ordra_gui::canvas {

using ordra_canvas_core::DirtyRect;

// The cells through which composite changes reach the GPU canvas. The view
// takes their contents once per frame (the one thing a view may change); the
// references point into the document.
struct UploadCells {
    std::optional<DirtyRect>& dirty_region;
    bool& full_upload;
    bool& selection_dirty;
    // What the last frame was asked to upload, kept until that frame confirms
    // it reached the screen.
    std::shared_ptr<std::atomic<bool>>& upload_ticket;
    std::optional<DirtyRect>& unconfirmed_region;
    bool& unconfirmed_full;
    bool& unconfirmed_selection;
};

struct PanelInput {
    std::uint32_t canvas_w = 0;
    std::uint32_t canvas_h = 0;
    const std::vector<std::uint8_t>& composite;
    ordra_canvas_core::SharedComposite composite_pixels;
    std::shared_ptr<const std::vector<std::uint8_t>> selection_overlay;
    UploadCells cells;
    float zoom = 1.0f;
    std::pair<float, float> pan_offset{0.0f, 0.0f};
    bool quick_mask = false;
    // From App: the selection outline's phase (0..1), the held modifier bits
    // and the Space key.
    float selection_phase = 0.0f;
    std::uint32_t modifiers = 0;
    bool space_held = false;
};

// Takes the pending upload cells (packing a pending rectangle) and builds the
// GPU canvas program for this frame.
ordra_canvas_core::ShaderCanvas shader_canvas_for(const PanelInput& input);
// The panel's element: the GPU canvas filling the panel.
ui::Element canvas_panel_view(const PanelInput& input);

}  // namespace mesk::ordra_gui::canvas
