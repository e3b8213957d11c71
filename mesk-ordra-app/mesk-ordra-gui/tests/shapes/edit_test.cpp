// Selecting vector shapes with VectorSelect, dragging them and their handles,
// Apply and Cancel, and the end of an edit when its document is left.
#include "shapes/shape_fixture.hpp"
#include "rendered_now.hpp"

#include <mesk/document/joint_step.hpp>

#include <functional>
#include <string>
#include <utility>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;
using mesk::protocol::TransformHandle;

namespace {

// A 200 x 200 document whose vector layer (active) holds three overlapping
// rectangles; the VectorSelect tool is current.
App app_with_three_boxes() {
    App app = app_with_canvas(200, 200);
    auto& engine = app.active_tab().engine;
    engine.add_vector_shape(rect(0, 0, 100, 100));
    engine.add_vector_shape(rect(20, 20, 120, 120));
    engine.add_vector_shape(rect(40, 40, 140, 140));
    app.tool_state.tool = Tool{ToolKind::VectorSelect};
    return app;
}

void click(App& app, float x, float y) {
    app.update(msg::VectorSelectPress{x, y});
    app.update(msg::VectorSelectRelease{});
}

void drag(App& app, float x0, float y0, float x1, float y1) {
    app.update(msg::VectorSelectPress{x0, y0});
    app.update(msg::VectorSelectDrag{x1, y1});
    app.update(msg::VectorSelectRelease{});
}

}  // namespace

TEST(ShapeSelection, RepeatedClicksCycleDownThroughOverlappingShapes) {
    App app = app_with_three_boxes();
    std::vector<std::size_t> chosen;
    for (int i = 0; i < 4; ++i) {
        click(app, 60, 60);
        chosen.push_back(app.active_tab().selected_shape.value_or(99));
    }
    EXPECT_EQ(chosen, (std::vector<std::size_t>{2, 1, 0, 2}));
    // A click without a drag changes no shape and records nothing.
    EXPECT_EQ(shapes_of(app)[2], VectorShape(rect(40, 40, 140, 140)));
    ASSERT_TRUE(app.shape_edit_snapshot);
    EXPECT_EQ(app.shape_edit_snapshot->shapes.size(), 3u);

    // An empty point ends the edit: selection, snapshot and drag.
    app.update(msg::VectorSelectPress{190, 190});
    EXPECT_FALSE(app.active_tab().selected_shape);
    EXPECT_FALSE(app.shape_edit_snapshot);
    EXPECT_FALSE(app.shape_drag);
    EXPECT_FALSE(app.vector_select_drag);
}

TEST(ShapeSelection, PressOnACornerHandleResizesTheSelectedShapeOverOthers) {
    App app = app_with_three_boxes();
    click(app, 60, 60);  // shape 2
    const std::size_t from = history_size(app);
    // (40, 40) lies in the boxes of shapes 0 and 1 too.
    app.update(msg::VectorSelectPress{40, 40});
    ASSERT_TRUE(app.shape_drag);
    EXPECT_EQ(app.shape_drag->drag.handle, TransformHandle::TopLeft);
    app.update(msg::VectorSelectDrag{30, 25});
    // The drag is a preview: the layer is unchanged until the release.
    EXPECT_EQ(shapes_of(app)[2], VectorShape(rect(40, 40, 140, 140)));
    ASSERT_TRUE(app.active_tab().floating_shape);
    EXPECT_EQ(app.shape_live_bounds, (ShapeBox{30, 25, 140, 140}));
    app.update(msg::VectorSelectRelease{});

    EXPECT_EQ(app.active_tab().selected_shape, 2u);
    EXPECT_EQ(shapes_of(app)[2].coords(), (ShapeBox{30, 25, 140, 140}));
    // The angle it kept records nothing.
    EXPECT_EQ(entries_since(app, from), (std::vector<std::string>{"Resize Vector Shape (Rect)"}));
    EXPECT_FALSE(app.active_tab().floating_shape);
    EXPECT_FALSE(app.shape_drag);
    EXPECT_EQ(app.active_tab().shape_handle, TransformHandle::None);
}

TEST(ShapeSelection, RotationDragFollowsInTheAngleSettingAndIsWrittenAtRelease) {
    App app = app_with_three_boxes();
    click(app, 60, 60);
    app.settings.tool_settings.vector_angle = 33;
    // The rotate knob sits 24 px above the top edge's middle (90, 40).
    app.update(msg::VectorSelectPress{90, 16});
    ASSERT_TRUE(app.shape_drag);
    ASSERT_EQ(app.shape_drag->drag.handle, TransformHandle::Rotate);
    app.modifiers = kModShift;
    app.update(msg::VectorSelectDrag{190, 90});  // a quarter turn clockwise about (90, 90)
    EXPECT_TRUE(app.active_tab().shape_rotation_snap);
    EXPECT_NEAR(app.settings.tool_settings.vector_angle, 90.0f, 1e-3);
    app.update(msg::VectorSelectRelease{});
    app.modifiers = 0;
    EXPECT_NEAR(shapes_of(app)[2].angle(), 1.5707964f, 1e-5);
    EXPECT_FALSE(app.active_tab().shape_rotation_snap);

    // A move of an unrotated shape sets the angle setting to 0.
    click(app, 10, 10);  // shape 0
    app.update(msg::VectorSelectPress{10, 10});
    app.update(msg::VectorSelectDrag{15, 10});
    EXPECT_EQ(app.settings.tool_settings.vector_angle, 0.0f);
}

// The release writes the box as the shape stores it, so a line keeps its
// direction and a mirrored box stays mirrored after a move.
TEST(ShapeSelection, AMoveKeepsTheStoredOrderOfTheCorners) {
    struct Case {
        VectorShape shape;
        float px, py;
        ShapeBox moved;
    };
    const std::vector<Case> cases = {
        {shape::Line{.x1 = 10, .y1 = 100, .x2 = 60, .y2 = 60, .stroke = 2}, 35, 80, {20, 110, 70, 70}},
        {rect(150, 20, 100, 60), 120, 40, {160, 30, 110, 70}},
    };
    for (const Case& c : cases) {
        App app = app_with_canvas(200, 200);
        app.active_tab().engine.add_vector_shape(c.shape);
        app.tool_state.tool = Tool{ToolKind::VectorSelect};
        drag(app, c.px, c.py, c.px + 10, c.py + 10);
        EXPECT_EQ(shapes_of(app)[0].coords(), c.moved);
    }
}

TEST(ShapeSelection, CancelRestoresTheListFromBeforeTheFirstDrag) {
    App app = app_with_three_boxes();
    const std::vector<VectorShape> before = shapes_of(app);
    click(app, 60, 60);
    drag(app, 60, 60, 70, 70);
    click(app, 60, 60);  // shape 1: the snapshot of the layer stays
    drag(app, 60, 60, 50, 80);
    const std::size_t entries = history_size(app);
    ASSERT_NE(shapes_of(app), before);

    const std::vector<VectorShape> edited = shapes_of(app);
    const bool rendered = rendered_now(app, [&] { return app.update(msg::CancelShapeEdit{}); });
    EXPECT_EQ(shapes_of(app), before);
    // The drags' entries stay, and going back is one entry above them: undo
    // gives the edits back, and then undoes them one by one. (Cancel wrote
    // the list back without an entry, so the next undo jumped from the
    // original to the state before the last drag.)
    EXPECT_EQ(history_size(app), entries + 1);
    EXPECT_EQ(last_entry(app), "Cancel Shape Edit");
    EXPECT_TRUE(rendered);
    EXPECT_FALSE(app.active_tab().selected_shape);
    EXPECT_FALSE(app.shape_edit_snapshot);
    app.update(msg::Undo{});
    EXPECT_EQ(shapes_of(app), edited);
    app.update(msg::Redo{});
    EXPECT_EQ(shapes_of(app), before);

    // A Cancel with nothing edited records nothing.
    click(app, 60, 60);
    const std::size_t unchanged = history_size(app);
    app.update(msg::CancelShapeEdit{});
    EXPECT_EQ(history_size(app), unchanged);

    // Without a snapshot Cancel does nothing.
    EXPECT_TRUE(app.update(msg::CancelShapeEdit{}).is_none());
}

TEST(ShapeSelection, ApplyWritesAPendingLiveShapeAndEndsTheEdit) {
    App app = app_with_three_boxes();
    click(app, 130, 130);  // only shape 2 lies there
    app.update(msg::VectorSelectPress{130, 130});
    app.update(msg::VectorSelectDrag{135, 130});
    app.update(msg::ApplyShapeEdit{});
    EXPECT_EQ(shapes_of(app)[2].coords(), (ShapeBox{45, 40, 145, 140}));
    EXPECT_FALSE(app.active_tab().selected_shape);
    EXPECT_FALSE(app.shape_edit_snapshot);
    EXPECT_FALSE(app.vector_select_drag);
    EXPECT_FALSE(app.active_tab().floating_shape);
}

TEST(ShapeSelection, GeometryListSelectionTakesAFreshSnapshot) {
    App app = app_with_three_boxes();
    click(app, 60, 60);
    drag(app, 60, 60, 70, 70);
    const std::vector<VectorShape> after_drag = shapes_of(app);
    app.update(msg::SelectShape{0});
    ASSERT_TRUE(app.shape_edit_snapshot);
    EXPECT_EQ(app.shape_edit_snapshot->shapes, after_drag);
    EXPECT_EQ(app.active_tab().selected_shape, 0u);

    // An index past the end selects nothing usable: the property commands do
    // nothing and the canvas pick ignores it.
    app.update(msg::SelectShape{7});
    const std::size_t entries = history_size(app);
    app.update(msg::SetShapeOpacity{0.2f});
    EXPECT_EQ(history_size(app), entries);
    click(app, 60, 60);
    EXPECT_EQ(app.active_tab().selected_shape, 2u);

    app.update(msg::SelectShape{std::nullopt});
    EXPECT_FALSE(app.shape_edit_snapshot);
}

TEST(ShapeSelection, ADragIsAbandonedWhenTheActiveLayerChanged) {
    App app = app_with_three_boxes();
    click(app, 60, 60);
    app.update(msg::VectorSelectPress{60, 60});
    app.active_tab().engine.set_active_layer(app.active_tab().engine.document.layers[0].id);
    app.update(msg::VectorSelectDrag{80, 80});
    EXPECT_FALSE(app.shape_drag);
    EXPECT_FALSE(app.vector_select_drag);
    EXPECT_FALSE(app.active_tab().floating_shape);
}

// The edit belongs to its document: after a switch neither Cancel nor a
// release writes into the layer of the same id in the other document.
TEST(ShapeSelection, SwitchingDocumentsEndsTheShapeEdit) {
    App app = app_with_three_boxes();
    App other = app_with_three_boxes();
    app.documents.push_back(std::move(other.documents[0]));
    auto& second = app.documents[1];
    second.engine.set_vector_shapes(second.engine.document.active_layer_id().value(),
                                    {rect(5, 5, 15, 15), rect(6, 6, 16, 16), rect(7, 7, 17, 17)});
    // The same layer id in both documents.
    auto& twin_layer = second.engine.document.layers[second.engine.document.active_layer];
    twin_layer.id = app.documents[0].engine.document.active_layer_id().value();
    second.engine.set_active_layer(twin_layer.id);
    const std::vector<VectorShape> second_shapes = *second.engine.active_layer_vector_shapes();
    ASSERT_EQ(app.documents[0].engine.document.active_layer_id(), second.engine.document.active_layer_id());

    click(app, 60, 60);
    app.update(msg::VectorSelectPress{60, 60});
    app.update(msg::VectorSelectDrag{90, 90});  // a drag under way
    app.update(msg::SwitchDocument{1});
    ASSERT_EQ(app.active_document, 1u);
    EXPECT_FALSE(app.shape_edit_snapshot);
    EXPECT_FALSE(app.shape_drag);
    EXPECT_FALSE(app.documents[0].selected_shape);
    EXPECT_FALSE(app.documents[0].floating_shape);

    app.update(msg::VectorSelectRelease{});
    app.update(msg::CancelShapeEdit{});
    EXPECT_EQ(*app.documents[1].engine.active_layer_vector_shapes(), second_shapes);
    EXPECT_EQ(app.documents[0].engine.active_layer_vector_shapes()->at(2), VectorShape(rect(40, 40, 140, 140)));
}

TEST(ShapeSelection, ShapeHandleDragStartNeedsASelection) {
    App app = app_with_three_boxes();
    app.update(msg::ShapeHandleDragStart{40, 40});
    EXPECT_FALSE(app.shape_drag);
    app.update(msg::SelectShape{2});
    app.update(msg::ShapeHandleDragStart{140, 140});
    ASSERT_TRUE(app.shape_drag);
    EXPECT_EQ(app.shape_drag->drag.handle, TransformHandle::BottomRight);
    EXPECT_EQ(app.shape_drag->shape_index, 2u);
}

// The canvas hands VectorSelect drags and releases on only while a press
// holds a shape.
TEST(ShapeSelection, CanvasDragAndReleaseReachTheShapeWhileHeld) {
    App app = app_with_three_boxes();
    EXPECT_FALSE(ready_message<msg::VectorSelectDrag>(app.update(msg::CanvasDragged{.x = 5, .y = 5})));
    app.update(msg::CanvasPressed{.x = 60, .y = 60});
    app.update(msg::VectorSelectPress{60, 60});
    const auto dragged = ready_message<msg::VectorSelectDrag>(app.update(msg::CanvasDragged{.x = 70, .y = 75}));
    ASSERT_TRUE(dragged);
    EXPECT_EQ(std::pair(dragged->x, dragged->y), std::pair(70.0f, 75.0f));
    EXPECT_TRUE(ready_message<msg::VectorSelectRelease>(app.update(msg::CanvasReleased{})));
}

// VectorSelect moving the only shape of a layer moves the whole layer: its
// mask goes along by the nearest whole pixels, in the same entry. Moving one
// shape of several leaves the mask where it is for the others. (The mask
// stayed behind in both.) Apply in the middle of the drag ends it alike.
TEST(ShapeSelection, MovingTheOnlyShapeTakesTheMaskAlongAndOneOfSeveralDoesNot) {
    for (const auto& [alone, applied] : {std::pair{true, false}, {false, false}, {true, true}}) {
        SCOPED_TRACE(std::string(alone ? "the only shape" : "one of two shapes") + (applied ? ", applied" : ""));
        App app = app_with_canvas(200, 200);
        auto& engine = app.active_tab().engine;
        engine.add_vector_shape(rect(20, 20, 80, 80));
        if (!alone) engine.add_vector_shape(rect(120, 120, 180, 180));
        app.tool_state.tool = Tool{ToolKind::VectorSelect};
        const auto& layer = engine.document.layers[engine.document.active_layer];
        Pixels bytes(std::size_t(100) * 100, 0);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(1 + (i * 37) % 250);
        engine.set_layer_mask(layer.id, bytes, mesk::protocol::MaskBounds{10, 10, 110, 110});
        app.active_tab().mark_saved();
        const auto mask_before = mesk::document::MaskState::of(layer);
        const auto shapes_before = shapes_of(app);
        const std::size_t steps = history_size(app);

        if (applied) {
            app.update(msg::VectorSelectPress{50, 50});
            app.update(msg::VectorSelectDrag{62.4f, 57.0f});
            app.update(msg::ApplyShapeEdit{});
            app.update(msg::VectorSelectRelease{});
        } else {
            drag(app, 50, 50, 62.4f, 57.0f);
        }
        EXPECT_EQ(shapes_of(app)[0].coords(), (ShapeBox{32.4f, 27, 92.4f, 87}));
        ASSERT_EQ(history_size(app), steps + 1);
        EXPECT_EQ(last_entry(app), "Move Vector Shape (Rect)");
        const auto expected = alone ? mesk::document::shifted_mask(mask_before, 12, 7, 200, 200) : mask_before;
        EXPECT_EQ(mesk::document::MaskState::of(layer), expected);
        EXPECT_TRUE(app.active_tab().unsaved());
        const auto shapes_after = shapes_of(app);

        app.update(msg::Undo{});
        EXPECT_EQ(shapes_of(app), shapes_before);
        EXPECT_EQ(mesk::document::MaskState::of(layer), mask_before);
        EXPECT_FALSE(app.active_tab().unsaved());
        app.update(msg::Redo{});
        EXPECT_EQ(shapes_of(app), shapes_after);
        EXPECT_EQ(mesk::document::MaskState::of(layer), expected);
    }
}

namespace {

// The mask value at a canvas point, the default colour where none is stored.
int mask_at(const App& app, int x, int y) {
    const auto& doc = app.active_tab().engine.document;
    const auto spread = mesk::document::mask_to_canvas(doc.layers[doc.active_layer], doc.width, doc.height);
    if (!spread || !*spread) return -1;
    return (**spread)[std::size_t(y) * doc.width + std::size_t(x)];
}

}  // namespace

// Turning or scaling the layer's only shape turns or scales the whole layer:
// the mask goes along in the same entry, about the shape's centre, as a layer
// transform would take it; by the handles on the canvas, the Geometry fields
// (a slider's moves are one entry, each from the value before the press) or
// the angle setting. One of several shapes leaves the mask for the others.
// (The mask stayed behind in every case.) A drag is one entry named for what
// it did.
TEST(ShapeSelection, TurningOrScalingTheOnlyShapeTakesTheMaskAlong) {
    struct Case {
        const char* what;
        std::function<void(App&)> act;
        const char* label;
        // Mask values expected after the change at two points: one in the
        // dark part's new place, one it left.
        std::pair<int, int> dark, light;
    };
    // The shape is the box (40, 40)-(120, 120); the mask is dark over its
    // left half, (40..80) x (40..120). A quarter turn clockwise about (80,
    // 80) takes the left half to the top; twice as wide with the left edge
    // held, the dark part reaches x = 120.
    const std::pair<int, int> top{100, 60}, bottom_left{60, 100}, widened{100, 80}, right{130, 80};
    const Case cases[] = {
        {"turned by the knob", [](App& app) { drag(app, 80, 16, 180, 80); }, "Rotate Vector Shape (Rect)", top,
         bottom_left},
        {"scaled by a corner", [](App& app) { drag(app, 120, 120, 200, 120); }, "Resize Vector Shape (Rect)", widened,
         right},
        {"turned in the Geometry panel", [](App& app) { app.update(msg::SetShapeRotation{90}); },
         "Rotate Vector Shape (Rect)", top, bottom_left},
        {"scaled by the x2 slider",
         [](App& app) {
             app.update(msg::SetShapeX2{160});
             app.update(msg::SetShapeX2{200});
         },
         "Resize Vector Shape (Rect)", widened, right},
        {"turned by the angle setting", [](App& app) { app.update(msg::SetVectorAngle{90}); },
         "Rotate Vector Shape (Rect)", top, bottom_left},
    };
    for (const Case& c : cases)
        for (const bool alone : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (alone ? ", the only shape" : ", one of two shapes"));
            App app = app_with_canvas(200, 200);
            auto& engine = app.active_tab().engine;
            engine.add_vector_shape(rect(40, 40, 120, 120));
            if (!alone) engine.add_vector_shape(rect(150, 150, 190, 190));
            app.tool_state.tool = Tool{ToolKind::VectorSelect};
            const auto& layer = engine.document.layers[engine.document.active_layer];
            Pixels bytes(std::size_t(200) * 200, 255);
            for (int y = 40; y < 120; ++y)
                for (int x = 40; x < 80; ++x) bytes[std::size_t(y) * 200 + std::size_t(x)] = 0;
            engine.set_layer_mask(layer.id, bytes, mesk::protocol::MaskBounds{0, 0, 200, 200});
            click(app, 100, 100);
            app.active_tab().mark_saved();
            const auto mask_before = mesk::document::MaskState::of(layer);
            const auto shapes_before = shapes_of(app);
            const std::size_t steps = history_size(app);
            ASSERT_EQ(std::pair(mask_at(app, c.dark.first, c.dark.second), mask_at(app, 60, 80)), std::pair(255, 0));

            c.act(app);
            ASSERT_EQ(history_size(app), steps + 1);
            EXPECT_EQ(last_entry(app), c.label);
            EXPECT_NE(shapes_of(app)[0], shapes_before[0]);
            if (alone) {
                EXPECT_LT(mask_at(app, c.dark.first, c.dark.second), 20);
                EXPECT_GT(mask_at(app, c.light.first, c.light.second), 235);
            } else {
                EXPECT_EQ(mesk::document::MaskState::of(layer), mask_before);
            }
            const auto mask_after = mesk::document::MaskState::of(layer);

            app.update(msg::Undo{});
            EXPECT_EQ(shapes_of(app), shapes_before);
            EXPECT_EQ(mesk::document::MaskState::of(layer), mask_before);
            EXPECT_FALSE(app.active_tab().unsaved());
            app.update(msg::Redo{});
            EXPECT_EQ(mesk::document::MaskState::of(layer), mask_after);
        }
}
