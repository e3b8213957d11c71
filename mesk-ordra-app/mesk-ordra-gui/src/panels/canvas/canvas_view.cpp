/*
 * Hands events to the GPU canvas program and turns the canvas message it may give back into the
 * matching application message, while the program's status goes back to the toolkit untouched.
 */
#include "panels/canvas/canvas_view.hpp"
#include "messages/canvas_view.hpp"
#include "messages/painting.hpp"

#include <mesk/ordra_canvas_core/texture_update.hpp>
#include <mesk/support/log.hpp>

namespace mesk::ordra_gui::canvas {

namespace cm = ordra_canvas_core::canvas_message;

std::pair<ui::Status, std::optional<ui::Msg>> CanvasWidget::update(State& s, const ui::Event& e, const ui::Rect& b,
                                                                   ui::Cursor c) const {
    auto [status, message] = program.update(s, e, b, c);
    std::optional<ui::Msg> out;
    if (message) {
        // Each arm takes one alternative of the variant and copies its coordinates. A canvas
        // message that none of the arms names leaves out empty, so the caller sees just the
        // status.
        if (auto* v = std::get_if<cm::ViewChanged>(&*message)) out = msg::CanvasWheelZoom{v->pan_x, v->pan_y, v->zoom};
        else if (auto* h = std::get_if<cm::Hovered>(&*message)) out = msg::PointerPixel{h->x, h->y};
        else if (auto* p = std::get_if<cm::Pressed>(&*message))
            out = msg::CanvasPressed{p->at, p->x, p->y, p->modifiers};
        else if (auto* d = std::get_if<cm::Dragged>(&*message)) out = msg::CanvasDragged{d->at, d->x, d->y};
        else if (std::holds_alternative<cm::Released>(*message)) out = msg::CanvasReleased{};
        else if (auto* c = std::get_if<cm::ContextRequested>(&*message))
            out = msg::OpenCanvasContextMenu{c->x, c->y, c->window_x, c->window_y};
    }
    return {status, std::move(out)};
}

}  // namespace mesk::ordra_gui::canvas
