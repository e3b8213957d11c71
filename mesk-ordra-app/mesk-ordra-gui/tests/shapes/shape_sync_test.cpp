// The vector-shape tool settings and the selected shape mirror each other.
#include "shapes/shape_fixture.hpp"

#include "shapes/shape_sync.hpp"

#include <mesk/protocol/color.hpp>

using namespace mesk::ordra_gui;
using mesk::ordra_gui::test::entries_since;
using mesk::ordra_gui::test::shapes_of;
using mesk::protocol::Tool;
using mesk::protocol::ToolKind;
using mesk::protocol::VectorShape;
namespace shape = mesk::protocol::shape;

namespace {

// The default document with a vector layer of three shapes: a filled Rect
// with rounded corners, a Star and a Line. The VectorSelect tool is active.
App boot_with_shapes() {
    App app = test::boot();
    auto& engine = app.active_tab().engine;
    engine.add_vector_shape(shape::Rect{.x1 = 10, .y1 = 10, .x2 = 60, .y2 = 40, .stroke = 3, .fill = true,
                                        .radius = 6, .opacity = 0.5f, .hardness = 0.25f});
    engine.add_vector_shape(shape::Star{.x1 = 0, .y1 = 0, .x2 = 30, .y2 = 30, .stroke = 7, .fill = true,
                                        .opacity = 0.75f, .hardness = 0.5f, .points = 9});
    engine.add_vector_shape(shape::Line{.x1 = 0, .y1 = 100, .x2 = 50, .y2 = 60, .stroke = 2, .opacity = 1, .hardness = 1});
    app.tool_state.tool = Tool{ToolKind::VectorSelect};
    return app;
}

}  // namespace

TEST(ShapeSyncPull, CopiesTheShapesPropertiesIntoTheSettings) {
    App app = boot_with_shapes();
    app.settings.tool_settings.vector_sides = 11;
    app.settings.tool_settings.vector_radius = 2;
    app.settings.tool_settings.brush.hardness = 0.8f;
    const auto brush = app.settings.tool_settings.brush;
    app.active_tab().selected_shape = 1;  // the Star
    shape_sync::pull_shape_into_tool_settings(app);
    const ToolSettings& s = app.settings.tool_settings;
    EXPECT_EQ(std::tuple(s.vector_stroke_width, s.vector_opacity, s.vector_fill), std::tuple(7.0f, 0.75f, true));
    // The painting brush is not the shape's: its hardness stays. (Selecting a
    // shape set the brush's hardness to the shape's.)
    EXPECT_EQ(s.brush, brush);
    EXPECT_EQ(s.vector_points, 9u);
    EXPECT_EQ(s.vector_sides, 11u);  // only a Polygon's
    EXPECT_EQ(s.vector_radius, 2.0f);  // only a Rect's

    app.active_tab().selected_shape = 0;
    shape_sync::pull_shape_into_tool_settings(app);
    EXPECT_EQ(app.settings.tool_settings.vector_radius, 6.0f);
    app.active_tab().selected_shape = 2;  // a Line has no fill
    shape_sync::pull_shape_into_tool_settings(app);
    EXPECT_FALSE(app.settings.tool_settings.vector_fill);
    EXPECT_EQ(app.settings.tool_settings.vector_stroke_width, 2.0f);

    // A stale index or a raster layer pulls nothing.
    app.settings.tool_settings.vector_stroke_width = 42;
    app.active_tab().selected_shape = 3;
    shape_sync::pull_shape_into_tool_settings(app);
    app.active_tab().selected_shape = 0;
    app.active_tab().engine.document.active_layer = 0;
    shape_sync::pull_shape_into_tool_settings(app);
    EXPECT_EQ(app.settings.tool_settings.vector_stroke_width, 42.0f);
}

TEST(ShapeSyncPush, EachSettingChangesOnlyItsOwnPropertyAsOneEntry) {
    using shape_sync::ShapeSetting;
    App app = boot_with_shapes();
    app.active_tab().selected_shape = 0;
    const std::vector<VectorShape> before = shapes_of(app);
    ToolSettings& s = app.settings.tool_settings;
    s.vector_stroke_width = 4, s.vector_fill = false, s.vector_opacity = 0.9f, s.brush.hardness = 0.3f;
    s.vector_angle = 90;
    app.primary_color = pack_rgba(10, 20, 30, 255);
    app.secondary_color = pack_rgba(200, 100, 50, 255);
    app.active_tab().mark_saved();

    struct Case {
        ShapeSetting setting;
        const char* entry;
    };
    for (const Case c : {Case{ShapeSetting::StrokeWidth, "Set Stroke Width (Rect)"},
                         Case{ShapeSetting::Fill, "Toggle Fill (Rect)"},
                         Case{ShapeSetting::Opacity, "Set Shape Opacity (Rect)"},
                         Case{ShapeSetting::Angle, "Rotate Vector Shape (Rect)"},
                         Case{ShapeSetting::StrokeColor, "Set Stroke Color (Rect)"}}) {
        const std::size_t from = app.active_tab().engine.document.history.size();
        shape_sync::push_tool_settings_to_shape(app, c.setting);
        EXPECT_EQ(entries_since(app, from), std::vector<std::string>{c.entry});
    }
    const auto& rect = std::get<shape::Rect>(shapes_of(app)[0]);
    EXPECT_EQ(std::tuple(rect.stroke, rect.fill, rect.opacity), std::tuple(4.0f, false, 0.9f));
    EXPECT_FLOAT_EQ(rect.angle, 90 * 0.017453292f);
    EXPECT_EQ(rect.color, mesk::protocol::unpack_color(app.primary_color));
    // Neither pushed: the shape keeps its hardness and its fill colour.
    const auto& old_rect = std::get<shape::Rect>(before[0]);
    EXPECT_EQ(rect.hardness, old_rect.hardness);
    EXPECT_EQ(rect.fill_color, old_rect.fill_color);
    EXPECT_TRUE(app.active_tab().unsaved());
    ASSERT_TRUE(app.shape_edit_snapshot);
    EXPECT_EQ(app.shape_edit_snapshot->layer_id, app.active_tab().engine.document.active_layer_id());
    EXPECT_EQ(app.shape_edit_snapshot->shapes, before);
}

TEST(ShapeSyncPush, ALineIsNeverFilled) {
    App app = boot_with_shapes();
    app.active_tab().selected_shape = 2;
    app.settings.tool_settings.vector_fill = true;
    std::size_t from = app.active_tab().engine.document.history.size();
    shape_sync::push_tool_settings_to_shape(app, shape_sync::ShapeSetting::Fill);
    EXPECT_TRUE(entries_since(app, from).empty());  // the engine leaves a line's fill alone: nothing to record
    EXPECT_FALSE(shapes_of(app)[2].fill_flag());
    app.settings.tool_settings.vector_fill = false;
    from = app.active_tab().engine.document.history.size();
    shape_sync::push_tool_settings_to_shape(app, shape_sync::ShapeSetting::Fill);
    EXPECT_TRUE(entries_since(app, from).empty());  // no fill switch
}

TEST(ShapeSyncPush, OnlyWithVectorSelectAndASelectedShape) {
    App app = boot_with_shapes();
    app.active_tab().selected_shape = 1;
    const std::size_t from = app.active_tab().engine.document.history.size();
    const std::vector<VectorShape> before = shapes_of(app);

    // The primary colour with the Brush tool: no shape changes.
    app.tool_state.tool = Tool{ToolKind::Brush};
    app.set_primary_color(pack_rgba(1, 2, 3, 255));
    EXPECT_EQ(shapes_of(app), before);
    EXPECT_EQ(app.active_tab().engine.document.history.size(), from);
    EXPECT_FALSE(app.shape_edit_snapshot);

    // Without a selection, or on a stale index: nothing either.
    app.tool_state.tool = Tool{ToolKind::VectorSelect};
    app.active_tab().selected_shape.reset();
    shape_sync::push_tool_settings_to_shape(app, shape_sync::ShapeSetting::Opacity);
    app.active_tab().selected_shape = 5;
    shape_sync::push_tool_settings_to_shape(app, shape_sync::ShapeSetting::Opacity);
    EXPECT_EQ(app.active_tab().engine.document.history.size(), from);

    // With VectorSelect the primary colour reaches the selected shape.
    app.active_tab().selected_shape = 1;
    app.set_primary_color(pack_rgba(4, 5, 6, 255));
    EXPECT_EQ(std::get<shape::Star>(shapes_of(app)[1]).color, (mesk::protocol::Color{4, 5, 6, 255}));
    EXPECT_EQ(entries_since(app, from), std::vector<std::string>{"Set Stroke Color (Star)"});
}
