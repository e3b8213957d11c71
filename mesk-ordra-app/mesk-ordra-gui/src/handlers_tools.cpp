// Tool choice and colours.
#include "handlers.hpp"

namespace mesk::ordra_gui::handlers {

namespace {
void colours_changed(App& app) {
    app.colors_dirty = true;
    app.render_composite_region();
    app.panel_cache_refresh();
}
}  // namespace

ui::Task tools(App& app, msg::SelectTool& m) {
    app.tool_state.tool = m.tool;
    if (!app.documents.empty()) app.active_tab().document.set_active_tool(m.tool);
    return app.finish_update();
}

ui::Task tools(App& app, msg::SetPrimaryColor& m) {
    app.set_primary_color(m.rgba);
    return app.finish_update();
}

ui::Task tools(App& app, msg::SetSecondaryColor& m) {
    app.secondary_color = m.rgba;
    if (!app.color_pick_live) {
        app.push_recent_color(m.rgba);
        colours_changed(app);
    }
    return app.finish_update();
}

ui::Task tools(App& app, msg::PreviewPrimaryColor& m) {
    app.color_pick_live = true;
    app.color_pick_pending = m.rgba;
    app.primary_color = m.rgba;
    app.sync_brush_to_document();
    return app.finish_update();
}

ui::Task tools(App& app, msg::CommitPrimaryColor&) {
    app.color_pick_live = false;
    if (auto pending = std::exchange(app.color_pick_pending, std::nullopt)) app.set_primary_color(*pending);
    app.render_composite_region();
    app.panel_cache_refresh();
    return app.finish_update();
}

ui::Task tools(App& app, msg::SwapColors&) {
    std::swap(app.primary_color, app.secondary_color);
    app.sync_brush_to_document();
    app.push_recent_color(app.primary_color);
    colours_changed(app);
    return app.finish_update();
}

ui::Task tools(App& app, msg::ResetColors&) {
    app.primary_color = pack_rgba(0, 0, 0, 255);
    app.secondary_color = pack_rgba(255, 255, 255, 255);
    app.sync_brush_to_document();
    colours_changed(app);
    return app.finish_update();
}

}  // namespace mesk::ordra_gui::handlers
