/*
 * Shared endings for message handlers: they render the canvas, with or without telling the
 * plug-ins first, or hand the keyboard to a text field.
 */
#include "app/handlers.hpp"

#include <string>
#include <vector>

namespace mesk::ordra_gui::handlers {

ui::Task render(App& app) {
    // Goes before the invalidation so that the composite drawn afterwards already holds the
    // preview.
    app.apply_recolor_preview();
    app.invalidate_composite();
    return app.finish_update();
}

ui::Task render_now(App& app) {
    (void)app.plugins.dispatch(plugin_event::RenderRequested{}, app.tool_state);
    return render(app);
}

ui::Task finish_with_field_selected(App& app, std::string_view field_id) {
    std::vector<ui::Task> tasks;
    tasks.push_back(app.finish_update());
    const ui::WidgetId field{std::string(field_id)};
    tasks.push_back(ui::widget_ops::focus(field));
    tasks.push_back(ui::widget_ops::select_all(field));
    return ui::Task::batch(std::move(tasks));
}

}  // namespace mesk::ordra_gui::handlers
