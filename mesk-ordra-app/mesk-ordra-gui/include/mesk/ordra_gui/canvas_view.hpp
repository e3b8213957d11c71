#pragma once
// The canvas of the active document as a widget: the GPU canvas program with
// this frame's texture update, and the mapping of its messages to the
// application's.

#include <mesk/ordra_canvas_core/shader_canvas.hpp>
#include <mesk/ordra_gui/document_tab.hpp>
#include <mesk/ordra_gui/message.hpp>

namespace mesk::ordra_gui::canvas {

inline constexpr std::string_view kCanvasLogTarget = "mesk_ordra_gui::canvas";

struct CanvasWidget {
    using State = ordra_canvas_core::ShaderCanvasState;
    ordra_canvas_core::ShaderCanvas program;

    std::shared_ptr<ui::Primitive> draw(const State& s, ui::Cursor c, const ui::Rect& b) const {
        return program.draw(s, c, b);
    }
    std::pair<ui::Status, std::optional<Message>> update(State& s, const ui::Event& e, const ui::Rect& b,
                                                         ui::Cursor c) const;
    ui::Interaction mouse_interaction(const State& s, const ui::Rect& b, ui::Cursor c) const {
        return program.mouse_interaction(s, b, c);
    }
};

// Takes the tab's pending upload cells (packing a pending rectangle) and
// builds the program for this frame.
ordra_canvas_core::ShaderCanvas shader_canvas_for(const DocumentTab& tab, float selection_phase,
                                                  std::uint32_t modifiers, bool space_held);

}  // namespace mesk::ordra_gui::canvas
