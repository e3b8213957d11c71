// The vector-shape tool settings: each stores its value as sent, then pushes
// that setting onto the shape selected with VectorSelect, so the panel edits
// that shape; the settings file is written at once.
#include "app/handlers.hpp"
#include "document/document_tab.hpp"
#include "messages/ticks.hpp"
#include "messages/vector_settings.hpp"
#include "shapes/shape_sync.hpp"

#include <fmt/format.h>

#include <optional>

namespace mesk::ordra_gui::handlers {

namespace {

using shape_sync::ShapeSetting;

// The corner radius, the points and the sides are the next shape's only.
// The sliders' settings (all but the fill switch) reach the shape as one
// history entry per drag.
template <class T>
ui::Task store_and_push(App& app, T ToolSettings::*field, T value, std::optional<ShapeSetting> pushed) {
    app.settings.tool_settings.*field = value;
    if (pushed && *pushed != ShapeSetting::Fill && !app.documents.empty())
        app.active_tab().slider_change(fmt::format("shape setting {}", static_cast<int>(*pushed)),
                                       [&] { shape_sync::push_tool_settings_to_shape(app, *pushed); });
    else if (pushed)
        shape_sync::push_tool_settings_to_shape(app, *pushed);
    app.invalidate_composite();
    app.invalidate_panels();
    app.save_settings();
    return handlers::render_now(app);
}

ui::Task vector_setting(App& app, msg::SetVectorStrokeWidth& m) {
    return store_and_push(app, &ToolSettings::vector_stroke_width, m.value, {ShapeSetting::StrokeWidth});
}
ui::Task vector_setting(App& app, msg::SetVectorOpacity& m) {
    return store_and_push(app, &ToolSettings::vector_opacity, m.value, {ShapeSetting::Opacity});
}
ui::Task vector_setting(App& app, msg::SetVectorFill& m) {
    return store_and_push(app, &ToolSettings::vector_fill, m.value, {ShapeSetting::Fill});
}
ui::Task vector_setting(App& app, msg::SetVectorRadius& m) {
    return store_and_push(app, &ToolSettings::vector_radius, m.value, {});
}
ui::Task vector_setting(App& app, msg::SetVectorPoints& m) {
    return store_and_push(app, &ToolSettings::vector_points, m.value, {});
}
ui::Task vector_setting(App& app, msg::SetVectorSides& m) {
    return store_and_push(app, &ToolSettings::vector_sides, m.value, {});
}
ui::Task vector_setting(App& app, msg::SetVectorAngle& m) {
    return store_and_push(app, &ToolSettings::vector_angle, m.degrees, {ShapeSetting::Angle});
}

}  // namespace

ui::Task handle(App& app, group::VectorSettings& m) {
    return std::visit([&](auto& message) { return vector_setting(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
