/*
 * Turns the application state into the elements of the window's bars and dock, without changing
 * that state. The title bar and status bar copy values into a fresh input struct, and read the
 * active tab only behind document_shown, since active_tab throws when no tab is open. The dock
 * functions instead pass a callback through which panel contents are built from the same App,
 * palette and metrics.
 */
#include "app/chrome_views.hpp"

#include "app/app.hpp"
#include "app/welcome.hpp"
#include "dock/panel_content.hpp"
#include "dock/views.hpp"
#include "document/document_tab.hpp"
#include "status_bar/view.hpp"
#include "tasks/run.hpp"
#include "title_bar/view.hpp"
#include "toolbar/view.hpp"

#include <mesk/ui/widget.hpp>

namespace mesk::ordra_gui::chrome {

UiMetrics ui_metrics(const App& app) { return app.settings.ui_metrics(); }

ui::Element title_bar(const App& app, const ThemePalette& palette, const UiMetrics& metrics) {
    title_bar::Input in;
    // Without a shown document the name and the unsaved flag keep the defaults of the input
    // struct.
    if (document_shown(app)) {
        const DocumentTab& tab = app.active_tab();
        in.document_name = tab.name;
        in.document_unsaved = tab.unsaved();
    }
    in.palette = palette;
    in.open_menu = app.open_menu;
    in.palette_query = app.palette_query;
    in.palette_open = app.palette_open;
    in.version = app.version_text;
    in.metrics = metrics;
    in.menu_language = app.menu_language;
    in.window_width = app.settings.window.width;
    return title_bar::view(in);
}

ui::Element toolbar(const App& app, const ThemePalette& palette) {
    // The metrics come straight from the settings here, while the other bars use those their
    // caller passes in.
    return toolbar::view(toolbar::input_from(app.tool_state.tool.kind, app.tool_state.brush.size,
                                             app.tool_state.brush.opacity, app.settings.tool_settings, palette,
                                             app.settings.ui_metrics()));
}

ui::Element status_bar(const App& app, const ThemePalette& palette, const UiMetrics& metrics) {
    panels::status_bar::Input in;
    in.tool = app.tool_state.tool.kind;
    // The welcome card has no pointer, zoom or size of the blank document behind it.
    in.document_shown = document_shown(app);
    if (in.document_shown) {
        const DocumentTab& tab = app.active_tab();
        in.cursor = app.last_pointer_pixel;
        in.zoom = tab.zoom;
        in.width = tab.engine.document.width;
        in.height = tab.engine.document.height;
    }
    // The expiry is not tested here: a message shows for as long as status_message holds one.
    if (app.status_message) in.message = panels::status_bar::Message{app.status_message->text, app.status_message->warning};
    in.task = tasks::shown_progress(app);
    in.palette = palette;
    in.metrics = metrics;
    return panels::status_bar::view(in);
}

ui::Element dock_area(const App& app, const ThemePalette& palette, const UiMetrics& metrics) {
    // The callback captures app, palette and metrics by reference, so it must not be kept beyond
    // the lifetime of the caller's objects.
    const dock::ViewInput in{app.dock, palette, metrics,
                             [&](PanelId panel) { return dock::panel_content(panel, app, palette, metrics); }};
    return dock::dock_area(in);
}

std::vector<ui::Element> floating_panels(const App& app, const ThemePalette& palette, const UiMetrics& metrics) {
    // One input serves all the floating panels, as only the entry differs between them.
    const dock::ViewInput in{app.dock, palette, metrics,
                             [&](PanelId panel) { return dock::panel_content(panel, app, palette, metrics); }};
    std::vector<ui::Element> out;
    out.reserve(app.dock.floating.size());
    // Keeps the order of dock.floating, which decides what lies on top; with no floating panels
    // the result is empty.
    for (const auto& entry : app.dock.floating) out.push_back(dock::floating_panel(entry, in));
    return out;
}

}  // namespace mesk::ordra_gui::chrome
