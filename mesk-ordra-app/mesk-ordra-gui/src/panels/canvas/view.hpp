#pragma once
// The Canvas panel: the active document's canvas on the GPU, the tool
// overlay above it, the inline text editor and the shape action bar, over a
// one-line status bar.
//
// A panel is state + view + update. The Canvas panel keeps no state of its
// own (zoom, pan and the upload cells belong to each document), so its view
// is a function of a narrow read-only input alone: the canvas fields of the
// active document and the App values the canvas shows. The input is built
// from App in panel_input.cpp; the view never sees App or the engine. Its
// messages (press, drag, wheel zoom ...) are handled in painting.cpp and
// view_commands.cpp.

#include "panels/canvas/overlay.hpp"
#include "theme/theme_palette.hpp"
#include "widgets/task_progress.hpp"

#include <mesk/ordra_canvas_core/shader_canvas.hpp>
#include <mesk/ordra_canvas_core/shared_composite.hpp>
#include <mesk/ui/font.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mesk::ui {
class Element;
class TextEditorContent;
}  // namespace mesk::ui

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

// The inline text editor of a running edit: its content and where it sits
// in the canvas area (widget pixels).
struct InlineEditorInput {
    const ui::TextEditorContent* content = nullptr;
    float x = 0;
    float y = 0;
};

// The id of the container holding the inline text editor; the focus task
// looks for it.
inline constexpr std::string_view kInlineTextEditorId = "mesk-inline-text-editor";

struct PanelInput {
    std::uint32_t canvas_w = 0;
    std::uint32_t canvas_h = 0;
    ordra_canvas_core::SharedComposite composite_pixels;
    std::shared_ptr<const std::vector<std::uint8_t>> selection_overlay;
    UploadCells cells;
    float zoom = 1.0f;
    std::pair<float, float> pan_offset{0.0f, 0.0f};
    bool quick_mask = false;
    // What transparent pixels show: the checkerboard, or a solid grey level
    // (ordra_canvas_core::Uniforms::backdrop).
    float backdrop = ordra_canvas_core::kCheckerBackdrop;
    // From App: the selection outline's phase (0..1) with its wraps (0..2),
    // the held modifier bits and the Space key.
    float selection_phase = 0.0f;
    std::uint8_t selection_turns = 0;
    // When the phase was taken: the outline moves on from it by the clock
    // each time the canvas is drawn (none: it stands still).
    std::optional<std::chrono::steady_clock::time_point> selection_phase_at;
    std::uint32_t modifiers = 0;
    bool space_held = false;

    // The overlay program of this frame, the inline editor, the selected or
    // floating shape's box (for the action bar) and the status bar.
    CanvasProgram overlay;
    std::optional<InlineEditorInput> inline_editor;
    std::optional<Quad> shape_bounds;
    // The interface font, the panel text size, which the action bar's
    // labels take, and the small text size the status line is drawn from.
    ui::Font font{};
    float text_size = 13.0f;
    float small_text_size = 12.0f;
    std::pair<float, float> viewport_size{800.0f, 600.0f};
    std::string tool_name;
    bool editing_mask = false;
    std::optional<std::string> mask_notice;
    // Work that holds this document: shown over the canvas, which takes no
    // input meanwhile.
    std::optional<TaskProgress> held_by;
    ThemePalette palette{};
};

// Takes the pending upload cells (packing a pending rectangle) and builds the
// GPU canvas program for this frame.
ordra_canvas_core::ShaderCanvas shader_canvas_for(const PanelInput& input);
// The panel's element.
ui::Element canvas_panel_view(const PanelInput& input);

// The room the shape action bar takes with its labels at `text_size`: its
// five labels at about 0.62 em a character, the buttons' padding and borders
// and the spacing between them (286 x 28 at 10 px).
std::pair<float, float> shape_action_bar_size(float text_size);
// The top-left corner of the shape action bar of size `bar`: centred under
// the shape box, 10 canvas pixels below it, kept 4 pixels inside the viewport.
std::pair<float, float> shape_action_bar_position(const Quad& shape_bounds, float zoom,
                                                  std::pair<float, float> viewport, std::uint32_t doc_w,
                                                  std::uint32_t doc_h, std::pair<float, float> pan,
                                                  std::pair<float, float> bar);
// "Selection: 11×6 | Shape: 20×30": the pixels the dragged selection will
// hold on the canvas and the dragged shape's extent; empty without either drag.
std::string drag_size_text(const std::optional<Quad>& selection_drag, const std::optional<Quad>& shape_drag,
                           std::uint32_t canvas_w, std::uint32_t canvas_h);

// The inline editor's element: a transparent 1 x 1 editor at (x, y).
ui::Element inline_text_editor_element(const InlineEditorInput& input);

}  // namespace mesk::ordra_gui::canvas
