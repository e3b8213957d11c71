// A vector-shape tool's drag becomes a shape: its box, kind, colours and
// rotation, and the layer it lands in.
#include "panels/canvas/input.hpp"
#include "panels/properties/input.hpp"
#include "shapes/shape_fixture.hpp"

#include <cmath>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;
using mesk::protocol::Color;
using mesk::protocol::LayerType;
using mesk::protocol::ShapeKind;

namespace {

constexpr Color kPrimary{200, 10, 20, 255};
constexpr Color kSecondary{5, 6, 250, 255};

App app_for_tool(Tool tool) {
    App app = app_with_canvas(200, 200);
    app.tool_state.tool = tool;
    app.primary_color = pack_rgba(200, 10, 20, 255);
    app.secondary_color = pack_rgba(5, 6, 250, 255);
    return app;
}

// Drags the tool's rectangle from (x1, y1) to (x2, y2) and gives the shape it
// made (the last of the active layer).
std::optional<VectorShape> draw(App& app, float x1, float y1, float x2, float y2) {
    app.update(msg::ShapeDragStart{x1, y1});
    app.update(msg::ShapeDragUpdate{x2, y2});
    app.update(msg::ShapeDragEnd{});
    EXPECT_FALSE(app.active_tab().shape_drag);
    const auto shapes = app.active_tab().engine.active_layer_vector_shapes();
    if (!shapes || shapes->empty()) return std::nullopt;
    return shapes->back();
}

}  // namespace

TEST(ShapeCreation, EachToolBuildsItsKindInTheRightBox) {
    struct Case {
        ToolKind tool;
        ShapeKind kind;
        const char* label;  // in the history entry; an SvgShape's figure name
        ShapeBox box;
    };
    const std::vector<Case> cases = {
        {ToolKind::VectorLine, ShapeKind::Line, "Line", {100, 80, 20, 30}},
        {ToolKind::VectorRect, ShapeKind::Rect, "Rect", {20, 30, 100, 80}},
        {ToolKind::VectorCircle, ShapeKind::Circle, "Circle", {20, 30, 100, 80}},
        {ToolKind::VectorPolygon, ShapeKind::Polygon, "Polygon", {20, 30, 100, 80}},
        {ToolKind::VectorArrow, ShapeKind::SvgShape, "arrow", {100, 80, 20, 30}},
        {ToolKind::VectorStar, ShapeKind::SvgShape, "star", {20, 30, 100, 80}},
        {ToolKind::VectorHeart, ShapeKind::SvgShape, "heart", {20, 30, 100, 80}},
        {ToolKind::VectorArrow4, ShapeKind::SvgShape, "arrow4", {20, 30, 100, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.tool));
        App app = app_for_tool(Tool{c.tool});
        app.settings.tool_settings.vector_stroke_width = 3;
        app.settings.tool_settings.vector_opacity = 0.75f;
        const auto s = draw(app, 100, 80, 20, 30);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->kind(), c.kind);
        EXPECT_EQ(s->coords(), c.box);
        EXPECT_EQ(s->name(), "");
        std::visit(
            [&](const auto& v) {
                EXPECT_EQ(std::tuple(v.stroke, v.opacity, v.hardness, v.color), std::tuple(3.0f, 0.75f, 0.5f, kPrimary));
                if constexpr (requires { v.fill_color; }) {
                    EXPECT_EQ(v.fill_color, kSecondary);
                    EXPECT_TRUE(v.fill);
                }
                if constexpr (requires { v.kind; }) {
                    EXPECT_EQ(v.kind, c.label);
                    EXPECT_FALSE(v.svg.empty());
                }
            },
            static_cast<const VectorShape::variant&>(*s));
        EXPECT_EQ(last_entry(app), std::string("Add Vector Shape (") + c.label + ")");
        EXPECT_TRUE(app.active_tab().unsaved());
    }
}

TEST(ShapeCreation, ToolSettingsShapeTheFigure) {
    App app = app_for_tool(Tool{ToolKind::VectorStar});
    app.settings.tool_settings.vector_points = 7;
    app.settings.tool_settings.vector_angle = 30;
    app.settings.tool_settings.vector_fill = false;
    const auto star = draw(app, 0, 0, 50, 50);
    ASSERT_TRUE(star);
    const auto& svg = std::get<shape::SvgShape>(*star);
    mesk::vector::PresetParams params{{"points", 7.0f}, {"inner_radius", 0.5f}};
    EXPECT_EQ(svg.svg, mesk::vector::preset_shape_svg("star", params));
    EXPECT_FALSE(svg.fill);
    EXPECT_EQ(svg.angle, 30 * 0.017453292f);
    EXPECT_EQ(app.settings.tool_settings.vector_angle, 0.0f);  // the next shape starts unrotated

    app.tool_state.tool = Tool{ToolKind::VectorRect};
    app.settings.tool_settings.vector_radius = 6;
    app.settings.tool_settings.vector_angle = 30;
    const auto r = draw(app, 0, 0, 50, 50);
    EXPECT_EQ(std::get<shape::Rect>(*r).radius, 6.0f);
    EXPECT_EQ(r->angle(), 0.0f);  // boxes of the basic kinds are never turned
}

TEST(ShapeCreation, AnArrowPointsAlongTheDragAndSnapsWithShift) {
    App app = app_for_tool(Tool{ToolKind::VectorArrow});
    EXPECT_EQ(draw(app, 0, 0, 10, 10)->angle(), 0.7853982f);
    app.modifiers = kModShift;
    const float a = 40 * 0.017453292f;
    EXPECT_NEAR(draw(app, 0, 0, 100 * std::cos(a), 100 * std::sin(a))->angle(), 0.7853982f, 1e-6);
    EXPECT_NEAR(draw(app, 0, 0, -10, 0.1f)->angle(), -3.1415927f, 1e-6);  // half a turn wraps to -pi
}

// A click with a shape tool, or a drag that ends where it began, makes no
// shape, no layer and no history entry, and leaves the document saved.
TEST(ShapeCreation, AClickWithoutADragMakesNothing) {
    for (const ToolKind tool : {ToolKind::VectorRect, ToolKind::VectorCircle, ToolKind::VectorLine,
                                ToolKind::VectorArrow, ToolKind::VectorStar}) {
        SCOPED_TRACE(static_cast<int>(tool));
        App app = app_for_tool(Tool{tool});
        app.active_tab().mark_saved();
        const std::size_t layers = app.active_tab().engine.document.layers.size();
        const std::size_t entries = history_size(app);
        EXPECT_FALSE(draw(app, 30, 30, 30, 30));
        EXPECT_FALSE(draw(app, 30, 30, 30.2f, 29.9f));
        EXPECT_EQ(app.active_tab().engine.document.layers.size(), layers);
        EXPECT_EQ(history_size(app), entries);
        EXPECT_FALSE(app.active_tab().unsaved());
        // A real drag after it makes its shape.
        EXPECT_TRUE(draw(app, 30, 30, 60, 50));
        EXPECT_EQ(history_size(app), entries + 1);
    }
    // A straight line along one axis is a drag.
    App app = app_for_tool(Tool{ToolKind::VectorLine});
    const auto line = draw(app, 30, 30, 60, 30);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->coords(), (ShapeBox{30, 30, 60, 30}));
}

// Shift draws a square figure (a line in 15-degree steps), Alt grows the
// figure from the press point as its centre; the preview on the canvas and
// the size in the Properties panel show the box the release makes.
TEST(ShapeCreation, ShiftMakesItSquareAndAltDrawsFromTheCentre) {
    struct Case {
        ToolKind tool;
        std::uint32_t modifiers;
        ShapeBox drag;  // press point, then the pointer
        ShapeBox box;   // the shape's box
    };
    const std::uint32_t both = kModShift | kModAlt;
    const std::vector<Case> cases = {
        {ToolKind::VectorRect, kModShift, {10, 10, 50, 30}, {10, 10, 50, 50}},
        {ToolKind::VectorRect, kModShift, {80, 80, 70, 40}, {40, 40, 80, 80}},
        {ToolKind::VectorCircle, kModShift, {10, 10, 30, 25}, {10, 10, 30, 30}},
        {ToolKind::VectorCircle, kModAlt, {100, 100, 130, 120}, {70, 80, 130, 120}},
        {ToolKind::VectorCircle, both, {100, 100, 130, 110}, {70, 70, 130, 130}},
        {ToolKind::VectorPolygon, kModShift, {0, 0, 20, 60}, {0, 0, 60, 60}},
        {ToolKind::VectorStar, kModShift, {20, 20, 60, 30}, {20, 20, 60, 60}},
        {ToolKind::VectorLine, kModShift, {10, 10, 110, 14}, {10, 10, 110.08f, 10}},
        {ToolKind::VectorLine, kModShift, {10, 10, 12, 90}, {10, 10, 10, 90.025f}},
        {ToolKind::VectorLine, both, {50, 50, 80, 20}, {20, 80, 80, 20}},
        // Shift turns an arrow in steps without changing its drag.
        {ToolKind::VectorArrow, kModShift, {0, 0, 40, 30}, {0, 0, 40, 30}},
        {ToolKind::VectorRect, 0, {10, 10, 50, 30}, {10, 10, 50, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.tool) << " modifiers " << c.modifiers << " to "
                                          << c.drag.x2 << "," << c.drag.y2);
        App app = app_for_tool(Tool{c.tool});
        app.modifiers = c.modifiers;
        app.update(msg::ShapeDragStart{c.drag.x1, c.drag.y1});
        app.update(msg::ShapeDragUpdate{c.drag.x2, c.drag.y2});
        const auto preview = canvas::panel_input(app).overlay.shape_drag;
        ASSERT_TRUE(preview);
        const auto size = panels::properties::input(app).shape_drag;
        ASSERT_TRUE(size);
        app.update(msg::ShapeDragEnd{});
        const auto shapes = app.active_tab().engine.active_layer_vector_shapes();
        ASSERT_TRUE(shapes && shapes->size() == 1);
        const ShapeBox got = shapes->back().coords();
        // A line and an arrow keep the direction of the drag, the others take the box in order.
        const bool directed = c.tool == ToolKind::VectorLine || c.tool == ToolKind::VectorArrow;
        const ShapeBox p{(*preview)[0], (*preview)[1], (*preview)[2], (*preview)[3]};
        const ShapeBox shown =
            directed ? p
                     : ShapeBox{std::min(p.x1, p.x2), std::min(p.y1, p.y2), std::max(p.x1, p.x2), std::max(p.y1, p.y2)};
        for (const auto& [seen, made, want] :
             {std::tuple(shown.x1, got.x1, c.box.x1), std::tuple(shown.y1, got.y1, c.box.y1),
              std::tuple(shown.x2, got.x2, c.box.x2), std::tuple(shown.y2, got.y2, c.box.y2)}) {
            EXPECT_NEAR(made, want, 0.01f);
            EXPECT_FLOAT_EQ(seen, made);
        }
        EXPECT_FLOAT_EQ(std::fabs(size->x2 - size->x1), std::fabs(c.box.x2 - c.box.x1));
        EXPECT_FLOAT_EQ(std::fabs(size->y2 - size->y1), std::fabs(c.box.y2 - c.box.y1));
    }
}

TEST(ShapeCreation, ACustomShapeIsFilledWithThePrimaryColour) {
    App app = app_for_tool(Tool::custom(1));
    app.settings.tool_settings.vector_fill = false;
    app.custom_shape_list = {{"blob", "<svg a/>"}, {"leaf", "<svg b/>"}};
    const auto s = draw(app, 50, 50, 10, 10);
    ASSERT_TRUE(s);
    const auto& svg = std::get<shape::SvgShape>(*s);
    EXPECT_EQ(std::tuple(svg.kind, svg.svg, svg.fill, svg.fill_color), std::tuple("leaf", "<svg b/>", true, kPrimary));
    EXPECT_EQ(s->coords(), (ShapeBox{10, 10, 50, 50}));

    // An index past the list makes nothing.
    app.tool_state.tool = Tool::custom(2);
    const std::size_t entries = history_size(app);
    draw(app, 0, 0, 5, 5);
    EXPECT_EQ(history_size(app), entries);

    // Without the panel's list the engine's library serves.
    app.custom_shape_list.clear();
    app.tool_state.tool = Tool::custom(0);
    const auto& first = app.active_tab().engine.custom_shapes.shapes.at(0);
    EXPECT_EQ(std::get<shape::SvgShape>(*draw(app, 0, 0, 5, 5)).kind, first.name);
}

TEST(ShapeCreation, ShapesAppendToTheActiveVectorLayer) {
    App app = app_for_tool(Tool{ToolKind::VectorRect});
    draw(app, 0, 0, 10, 10);
    const std::size_t layers = app.active_tab().engine.document.layers.size();
    draw(app, 5, 5, 20, 20);
    EXPECT_EQ(app.active_tab().engine.document.layers.size(), layers);
    EXPECT_EQ(app.active_tab().engine.active_layer_vector_shapes()->size(), 2u);
}

// A locked vector layer never takes the shape: it goes to a new vector layer,
// through an unlocked raster layer when there is one.
TEST(ShapeCreation, ALockedVectorLayerGetsNoNewShape) {
    for (const bool raster_unlocked : {true, false}) {
        SCOPED_TRACE(raster_unlocked);
        App app = app_for_tool(Tool{ToolKind::VectorRect});
        draw(app, 0, 0, 10, 10);
        auto& doc = app.active_tab().engine.document;
        const std::uint64_t locked_id = doc.active_layer_id().value();
        for (auto& layer : doc.layers) layer.locked = layer.id == locked_id || !raster_unlocked;
        const std::size_t layers = doc.layers.size();

        draw(app, 20, 20, 40, 40);
        ASSERT_EQ(doc.layers.size(), layers + 1);
        EXPECT_EQ(doc.layers.back().layer_type, LayerType::Vector);
        EXPECT_EQ(doc.active_layer_id(), doc.layers.back().id);
        EXPECT_EQ(doc.layers.back().data.shapes()->size(), 1u);
        for (const auto& layer : doc.layers)
            if (layer.id == locked_id) EXPECT_EQ(layer.data.shapes()->size(), 1u);
        EXPECT_EQ(last_entry(app), "Add Vector Shape (Rect)");

        // Undo removes the new layer and makes the locked one active again.
        app.update(msg::Undo{});
        EXPECT_EQ(doc.layers.size(), layers);
        if (!raster_unlocked) EXPECT_EQ(doc.active_layer_id(), locked_id);
    }
}

// A hidden vector layer would hide the new shape, and a locked or hidden
// group around the layer keeps it as it is: the shape gets a new layer.
TEST(ShapeCreation, AHiddenVectorLayerOrOneInAClosedGroupGetsNoNewShape) {
    enum class Closed { Hidden, LockedGroup, HiddenGroup };
    for (const Closed closed : {Closed::Hidden, Closed::LockedGroup, Closed::HiddenGroup}) {
        SCOPED_TRACE(static_cast<int>(closed));
        App app = app_for_tool(Tool{ToolKind::VectorCircle});
        draw(app, 0, 0, 10, 10);
        auto& engine = app.active_tab().engine;
        auto& doc = engine.document;
        const std::uint64_t first = doc.active_layer_id().value();
        if (closed == Closed::Hidden) {
            doc.layers[doc.active_layer].visible = false;
        } else {
            const auto group = engine.group_layer(first, "G");
            ASSERT_TRUE(group);
            for (auto& layer : doc.layers)
                if (layer.id == *group)
                    (closed == Closed::LockedGroup ? layer.locked : layer.visible) = closed == Closed::LockedGroup;
            engine.set_active_layer(first);
        }
        const std::size_t layers = doc.layers.size();

        draw(app, 20, 20, 40, 40);
        ASSERT_EQ(doc.layers.size(), layers + 1);
        EXPECT_EQ(doc.layers.back().layer_type, LayerType::Vector);
        EXPECT_TRUE(doc.layers.back().visible);
        EXPECT_FALSE(doc.layers.back().parent_id);
        EXPECT_EQ(doc.active_layer_id(), doc.layers.back().id);
        for (const auto& layer : doc.layers)
            if (layer.id == first) EXPECT_EQ(layer.data.shapes()->size(), 1u);
    }
}
