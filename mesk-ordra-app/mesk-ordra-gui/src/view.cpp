// The window's content. Until the view root with its title bar and dock is
// built, the canvas of the active document fills the window.
#include <mesk/ordra_gui/app.hpp>
#include <mesk/ordra_gui/canvas_view.hpp>
#include <mesk/ui/shader.hpp>

namespace mesk::ordra_gui {

ui::Element App::view() const {
    const DocumentTab& tab = active_tab();
    canvas::CanvasWidget widget{canvas::shader_canvas_for(tab, selection_phase, modifiers, tool_state.space_held)};
    return ui::shader(std::move(widget)).width(ui::Length::fill()).height(ui::Length::fill());
}

}  // namespace mesk::ordra_gui
