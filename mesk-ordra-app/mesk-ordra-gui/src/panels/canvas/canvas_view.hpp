#pragma once
// The canvas as a widget: the GPU canvas program with this frame's texture
// update, and the mapping of its messages to the application's.

#include <mesk/ordra_canvas_core/shader_canvas.hpp>
#include <mesk/ui/message.hpp>

#include <string_view>

namespace mesk::ordra_gui::canvas {

inline constexpr std::string_view kCanvasLogTarget = "mesk_ordra_gui::canvas";

struct CanvasWidget {
    using State = ordra_canvas_core::ShaderCanvasState;
    ordra_canvas_core::ShaderCanvas program;

    std::shared_ptr<ui::Primitive> draw(const State& s, ui::Cursor c, const ui::Rect& b) const {
        return program.draw(s, c, b);
    }
    std::pair<ui::Status, std::optional<ui::Msg>> update(State& s, const ui::Event& e, const ui::Rect& b,
                                                         ui::Cursor c) const;
    ui::Interaction mouse_interaction(const State& s, const ui::Rect& b, ui::Cursor c) const {
        return program.mouse_interaction(s, b, c);
    }
};

}  // namespace mesk::ordra_gui::canvas
