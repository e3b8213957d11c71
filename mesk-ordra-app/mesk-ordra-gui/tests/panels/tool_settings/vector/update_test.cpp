// The vector-shape tool settings: stored as sent, written to the settings
// file, and pushed onto the shape selected with VectorSelect.
#include "dispatch_fixture.hpp"

#include "settings/app_settings.hpp"
#include "rendered_now.hpp"

#include <mesk/engine_api/engine.hpp>
#include <mesk/support/files.hpp>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;
using mesk::protocol::VectorShape;
namespace shape = mesk::protocol::shape;

namespace {

App app_with_star(ToolKind tool) {
    App app = app_with_canvas(100, 100);
    app.active_tab().engine.add_vector_shape(
        shape::Star{.x1 = 10, .y1 = 10, .x2 = 60, .y2 = 60, .stroke = 2, .fill = true, .points = 5});
    app.tool_state.tool = Tool{tool};
    app.update(msg::SelectShape{0});
    return app;
}

shape::Star star_of(App& app) {
    return std::get<shape::Star>(app.active_tab().engine.active_layer_vector_shapes().value().at(0));
}

}  // namespace

TEST(VectorSettings, ValuesAreStoredAsSentAndSaved) {
    App app = app_with_star(ToolKind::Brush);
    const std::size_t entries = history_size(app);
    EXPECT_TRUE(rendered_now(app, [&] { return app.update(msg::SetVectorStrokeWidth{-4}); }));
    app.update(msg::SetVectorOpacity{3});
    app.update(msg::SetVectorFill{false});
    app.update(msg::SetVectorRadius{12});
    app.update(msg::SetVectorPoints{7});
    app.update(msg::SetVectorSides{9});
    app.update(msg::SetVectorAngle{90});
    const ToolSettings& s = app.settings.tool_settings;
    EXPECT_EQ(std::tuple(s.vector_stroke_width, s.vector_opacity, s.vector_fill, s.vector_radius, s.vector_points,
                         s.vector_sides, s.vector_angle),
              std::tuple(-4.0f, 3.0f, false, 12.0f, 7u, 9u, 90.0f));
    // Saved as sent (reading the file brings them within their controls).
    const auto file = AppSettings::from_json(mesk::files::read_text_file(settings_path(), 1 << 20).value_or(""));
    ASSERT_TRUE(file) << file.error();
    const ToolSettings& saved = file->tool_settings;
    EXPECT_EQ(std::tuple(saved.vector_stroke_width, saved.vector_points, saved.vector_angle),
              std::tuple(-4.0f, 7u, 90.0f));
    // Another tool than VectorSelect: the selected shape stays as it was.
    EXPECT_EQ(history_size(app), entries);
    EXPECT_EQ(star_of(app).stroke, 2.0f);
}

TEST(VectorSettings, WithVectorSelectTheSelectedShapeFollows) {
    App app = app_with_star(ToolKind::VectorSelect);
    app.update(msg::SetVectorAngle{90});
    EXPECT_EQ(star_of(app).angle, 90 * 0.017453292f);
    EXPECT_TRUE(app.active_tab().unsaved());

    // Points are the next star's: the selected one is left alone.
    const std::size_t entries = history_size(app);
    app.update(msg::SetVectorPoints{7});
    EXPECT_EQ(star_of(app).points, 5u);
    EXPECT_EQ(history_size(app), entries);

    // The next star drawn has the new points.
    app.tool_state.tool = Tool{ToolKind::VectorStar};
    app.update(msg::ShapeDragStart{0, 0});
    app.update(msg::ShapeDragUpdate{30, 30});
    app.update(msg::ShapeDragEnd{});
    const auto drawn = std::get<shape::SvgShape>(app.active_tab().engine.active_layer_vector_shapes()->back());
    EXPECT_EQ(drawn.svg, mesk::vector::preset_shape_svg("star", {{"points", 7.0f}, {"inner_radius", 0.5f}}));
}

// A selected shape that is turned and coloured: each slider changes its own
// property, as one step, and the angle and colours the shape had stay,
// whatever the tool settings and the primary and secondary colours hold.
TEST(VectorSettings, ASliderKeepsTheSelectedShapesAngleAndColours) {
    App app = app_with_star(ToolKind::VectorSelect);
    auto& engine = app.active_tab().engine;
    const std::uint64_t layer = engine.document.active_layer_id().value();
    engine.rotate_vector_shape(layer, 0, 0.5f);
    engine.set_vector_shape_stroke_color(layer, 0, pack_rgba(200, 0, 0, 255));
    engine.set_vector_shape_fill_color(layer, 0, pack_rgba(0, 0, 200, 255));
    app.primary_color = pack_rgba(0, 0, 0, 255);
    app.secondary_color = pack_rgba(255, 255, 255, 255);
    app.settings.tool_settings.vector_angle = 0;
    app.update(msg::SelectShape{0});
    const shape::Star before = star_of(app);

    std::size_t entries = history_size(app);
    app.update(msg::SetVectorOpacity{0.25f});
    EXPECT_EQ(last_entry(app), "Set Shape Opacity (Star)");
    app.update(msg::SetVectorStrokeWidth{9});
    EXPECT_EQ(last_entry(app), "Set Stroke Width (Star)");
    EXPECT_EQ(history_size(app) - entries, 2u);
    shape::Star now = star_of(app);
    EXPECT_EQ(std::tuple(now.opacity, now.stroke), std::tuple(0.25f, 9.0f));
    EXPECT_EQ(std::tuple(now.angle, now.color, now.fill_color), std::tuple(before.angle, before.color, before.fill_color));

    entries = history_size(app);
    app.update(msg::SetVectorAngle{-90});
    EXPECT_EQ(history_size(app) - entries, 1u);
    now = star_of(app);
    EXPECT_EQ(now.angle, -90 * 0.017453292f);
    EXPECT_EQ(std::tuple(now.color, now.fill_color, now.opacity), std::tuple(before.color, before.fill_color, 0.25f));
}
