// The window's content. Until the view root with its title bar and dock is
// built, the canvas of the active document fills the window.
#include <mesk/ordra_gui/app.hpp>
#include <mesk/ordra_canvas_core/perf.hpp>
#include <mesk/ordra_gui/canvas_view.hpp>
#include <mesk/ui/shader.hpp>

namespace mesk::ordra_gui {

ui::Element App::view() const {
    const auto start = std::chrono::steady_clock::now();
    const DocumentTab& tab = active_tab();
    canvas::CanvasWidget widget{canvas::shader_canvas_for(tab, selection_phase, modifiers, tool_state.space_held)};
    ui::Element root = ui::shader(std::move(widget)).width(ui::Length::fill()).height(ui::Length::fill());
    ordra_canvas_core::perf::record_view_rebuild(std::chrono::steady_clock::now() - start);
    return root;
}

}  // namespace mesk::ordra_gui
