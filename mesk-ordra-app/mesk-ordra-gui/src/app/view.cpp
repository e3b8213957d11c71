// The window's content. Until the view root with its title bar and dock is
// built, the Canvas panel of the active document fills the window.
#include "app/app.hpp"
#include "canvas/panel_input.hpp"
#include "dialogs/hosting.hpp"
#include "viewer/view.hpp"

#include <mesk/ordra_canvas_core/perf.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/stack.hpp>
#include <mesk/ui/style.hpp>
#include <mesk/ui/widget.hpp>

#include <chrono>

namespace mesk::ordra_gui {

namespace {

// While open, the viewer screen replaces the whole editor, on the window
// background.
ui::Element viewer_screen(const App& app) {
    const ThemePalette palette = current_theme_palette(app.theme);
    ui::BoxStyle style;
    style.background = palette.window_bg;
    return ui::container(viewer::view(app.viewer, palette, palette.is_light))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .style(style);
}

}  // namespace

ui::Element App::view() const {
    const auto start = std::chrono::steady_clock::now();
    ui::Element root = viewer_open ? viewer_screen(*this) : canvas::canvas_panel_view(canvas::panel_input(*this));
    // The open dialog is one more layer above the window's content.
    if (auto dialog = dialogs::dialog_layer(*this))
        root = ui::stack(std::move(root), std::move(*dialog)).width(ui::Length::fill()).height(ui::Length::fill());
    ordra_canvas_core::perf::record_view_rebuild(std::chrono::steady_clock::now() - start);
    return root;
}

ui::BaseTheme App::base_theme() const {
    return current_theme_palette(theme).is_light ? ui::BaseTheme::Light : ui::BaseTheme::Dark;
}

}  // namespace mesk::ordra_gui
