// The window's content. Until the view root with its title bar and dock is
// built, the Canvas panel of the active document fills the window.
#include "app/app.hpp"
#include "canvas/panel_input.hpp"

#include <mesk/ordra_canvas_core/perf.hpp>
#include <mesk/ui/style.hpp>
#include <mesk/ui/widget.hpp>

#include <chrono>

namespace mesk::ordra_gui {

ui::Element App::view() const {
    const auto start = std::chrono::steady_clock::now();
    ui::Element root = canvas::canvas_panel_view(canvas::panel_input(*this));
    ordra_canvas_core::perf::record_view_rebuild(std::chrono::steady_clock::now() - start);
    return root;
}

ui::BaseTheme App::base_theme() const {
    return current_theme_palette(theme).is_light ? ui::BaseTheme::Light : ui::BaseTheme::Dark;
}

}  // namespace mesk::ordra_gui
