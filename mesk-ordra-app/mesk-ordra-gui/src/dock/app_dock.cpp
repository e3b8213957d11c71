// The application's side of the dock: where the dock area lies in the
// window, fitting the pane tree to it, the drop target under the pointer and
// saving the layout.
#include "app/app.hpp"
#include "dock/dock_area.hpp"
#include "settings/ui_metrics.hpp"
#include "status_bar/view.hpp"
#include "toolbar/view.hpp"

namespace mesk::ordra_gui {

dock::Chrome App::dock_chrome() const {
    dock::Chrome chrome;
    // The title bar, the toolbar and the status bar grow with the text sizes.
    const UiMetrics metrics = settings.ui_metrics();
    chrome.title_bar_height = metrics.bar_height;
    chrome.status_bar_height = panels::status_bar::bar_height(metrics);
    chrome.toolbar_height = toolbar::bar_height(metrics);
    chrome.sidebar_width = settings.panel_layout.sidebar_expanded ? dock::kSidebarExpandedWidth : dock::kSidebarCollapsedWidth;
    // Minimising always uses the right rail, which shows while it holds a panel.
    const bool rail_shown = !dock.rails[static_cast<std::size_t>(DockEdge::Right)].empty();
    chrome.side_rail_width = rail_shown ? dock::kSideRailWidth : 0.0f;
    return chrome;
}

ui::Rect App::dock_area() const {
    return dock::dock_area_rect({settings.window.width, settings.window.height}, dock_chrome());
}

void App::relayout_dock() {
    const ui::Rect area = dock_area();
    const ui::Size size = area.size();
    if (!(size.width > 0) || !(size.height > 0)) return;
    const dock::FitMode mode = dock.last_viewport ? dock::FitMode::Resize
                               : dock.fresh_layout ? dock::FitMode::Fit
                                                   : dock::FitMode::Keep;
    dock.enforce_min_sizes(size.width, size.height, dock.last_viewport, mode);
    dock.last_viewport = size;
    dock.last_origin = ui::Point{area.x, area.y};
    dock.fresh_layout = false;
}

DockDropTarget App::dock_drop_target_at(ui::Point point, bool allowed) const {
    if (!allowed) return {};
    const ui::Rect area = dock_area();
    const ui::Size size = dock.last_viewport.value_or(area.size());
    return dock::drop_target_at(point, area, dock.pane_rects(size));
}

void App::persist_dock_layout() {
    settings.panel_layout.capture_dock(dock);
    save_settings();
    ++dock_layout_saves;
}

}  // namespace mesk::ordra_gui
