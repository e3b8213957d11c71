// The window's content: title bar, toolbar, the sidebar's place beside the
// dock area, the status bar, and the floating panels above them. The tool
// sidebar, dialogs and popups come with their own views.
#include "app/app.hpp"
#include "app/chrome_views.hpp"
#include "dock/dock_area.hpp"

#include <mesk/ordra_canvas_core/perf.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/stack.hpp>
#include <mesk/ui/style.hpp>
#include <mesk/ui/widget.hpp>

#include <chrono>

namespace mesk::ordra_gui {

ui::Element App::view() const {
    const auto start = std::chrono::steady_clock::now();
    const ThemePalette palette = current_theme_palette(theme);
    const UiMetrics metrics = chrome::ui_metrics(*this);
    const dock::Chrome bars = dock_chrome();
    ui::BoxStyle side;
    side.background = palette.panel_bg;
    side.border = ui::Border{palette.divider, 1, ui::Radius(0)};
    auto sidebar = ui::container(ui::Space(ui::Length::fixed(0), ui::Length::fixed(0)))
                       .width(ui::Length::fixed(bars.sidebar_width))
                       .height(ui::Length::fill())
                       .style(side);
    auto middle = ui::row(std::move(sidebar), chrome::dock_area(*this, palette, metrics))
                      .spacing(dock::kSidebarGap)
                      .width(ui::Length::fill())
                      .height(ui::Length::fill());
    ui::BoxStyle window;
    window.background = palette.window_bg;
    ui::Element base = ui::container(ui::column(chrome::title_bar(*this, palette, metrics), chrome::toolbar(*this, palette),
                                                std::move(middle), chrome::status_bar(*this, palette))
                                         .width(ui::Length::fill())
                                         .height(ui::Length::fill()))
                           .width(ui::Length::fill())
                           .height(ui::Length::fill())
                           .style(window);
    ui::Element root = std::move(base);
    if (!dock.floating.empty()) {
        ui::Stack layers;
        layers.width(ui::Length::fill()).height(ui::Length::fill());
        layers.push(std::move(root));
        for (auto& panel : chrome::floating_panels(*this, palette, metrics)) layers.push(std::move(panel));
        root = std::move(layers);
    }
    if (!tool_state.stroke_active)
        ordra_canvas_core::perf::record_view_rebuild(std::chrono::steady_clock::now() - start);
    return root;
}

ui::BaseTheme App::base_theme() const {
    return current_theme_palette(theme).is_light ? ui::BaseTheme::Light : ui::BaseTheme::Dark;
}

}  // namespace mesk::ordra_gui
