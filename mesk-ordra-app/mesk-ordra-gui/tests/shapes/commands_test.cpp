// The selected vector shape's property commands, and the arrangement and
// path commands of the shape list.
#include "shapes/shape_fixture.hpp"
#include "rendered_now.hpp"

#include <cmath>
#include <numbers>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;
using mesk::protocol::LineCap;
using mesk::protocol::PointF;

namespace {

// The corners run round the outline in order, and closed joins the last back to the first, so the
// first point isn't repeated: square(20, 20, 40) lists (20, 20), (60, 20), (60, 60), (20, 60).
shape::FreePath square(float x, float y, float size) {
    return shape::FreePath{.pts = {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}, .closed = true,
                           .stroke = 1};
}

// A 200 x 200 document whose active vector layer holds these shapes, with
// `selected` selected through the Geometry list.
App app_with_shapes(std::vector<VectorShape> shapes, std::optional<std::size_t> selected) {
    App app = app_with_canvas(200, 200);
    // The shapes go straight into the engine in list order, so a shape's position in the vector is
    // the index that SelectShape, RenameShape and the boolean operands use.
    auto& engine = app.active_tab().engine;
    for (auto& s : shapes) engine.add_vector_shape(std::move(s));
    app.tool_state.tool = Tool{ToolKind::VectorSelect};
    // With nullopt no SelectShape is sent, which gives the tests an editor that has shapes but no
    // selected one.
    if (selected) app.update(msg::SelectShape{selected});
    // Marking the tab saved after the setup makes it the clean baseline: a later unsaved() reports
    // the test's own edits and not the shapes added here.
    app.active_tab().mark_saved();
    return app;
}

}  // namespace

TEST(ShapeProperties, ValuesReachTheSelectedShapeWithOneEntryEachChange) {
    App app = app_with_shapes({rect(10, 10, 50, 50), rect(60, 60, 90, 90)}, 1);
    // The history already holds whatever the setup recorded, so the test counts from here and not
    // from zero.
    const std::size_t from = history_size(app);
    // Each from a slider let go at once.
    const auto slider = [&](const auto& message) {
        app.update(message);
        app.update(msg::SliderReleased{});
    };
    slider(msg::SetShapeOpacity{1.5f});  // clamped to the opacity it has: nothing to record
    EXPECT_EQ(std::get<shape::Rect>(shapes_of(app)[1]).opacity, 1.0f);
    EXPECT_EQ(history_size(app), from);
    EXPECT_EQ(app.settings.tool_settings.vector_opacity, 1.0f);  // the settings follow the shape
    // Below the range the value clamps to 0, which differs from the present 1.0, so this one is
    // recorded.
    slider(msg::SetShapeOpacity{-1});
    EXPECT_EQ(std::get<shape::Rect>(shapes_of(app)[1]).opacity, 0.0f);
    slider(msg::SetShapeOpacity{0.0f});  // the same value again records nothing
    EXPECT_EQ(last_entry(app), "Set Shape Opacity (Rect)");
    EXPECT_EQ(history_size(app) - from, 1u);

    app.update(msg::SetShapeRotation{90});
    // The message takes degrees and the shape stores radians: 90 becomes pi / 2, about 1.5708.
    EXPECT_EQ(std::get<shape::Rect>(shapes_of(app)[1]).angle, 1.5707964f);
    slider(msg::SetShapeHardness{0.25f});
    app.update(msg::SetShapeFill{false});
    app.update(msg::SetShapeStrokeColor{pack_rgba(9, 8, 7, 255)});
    app.update(msg::SetShapeFillColor{pack_rgba(1, 2, 3, 255)});
    const auto& r = std::get<shape::Rect>(shapes_of(app)[1]);
    EXPECT_EQ(std::tuple(r.hardness, r.fill, r.color, r.fill_color),
              std::tuple(0.25f, false, mesk::protocol::Color{9, 8, 7, 255}, mesk::protocol::Color{1, 2, 3, 255}));
    // The six are the opacity going to 0, the rotation, the hardness, the fill switch, the stroke
    // colour and the fill colour; the clamped 1.5 and the repeated 0 add nothing.
    EXPECT_EQ(history_size(app) - from, 6u);
    EXPECT_TRUE(app.active_tab().unsaved());
    // The edits went to index 1 alone, so its neighbour must still equal the shape it was built
    // from.
    EXPECT_EQ(shapes_of(app)[0], VectorShape(rect(10, 10, 50, 50)));
}

// A typed corner may pass the opposite one. X1 = 80 lies right of X2 = 50 and Y2 = 5 above Y1 =
// 20, yet each value stays in its own field; sorting the box after the first edit would swap the
// corners under the user while the second is being typed.
TEST(ShapeProperties, CornersAreReplacedOneByOneWithoutReordering) {
    App app = app_with_shapes({rect(10, 20, 50, 60)}, 0);
    app.update(msg::SetShapeX1{80});
    EXPECT_EQ(shapes_of(app)[0].coords(), (ShapeBox{80, 20, 50, 60}));
    app.update(msg::SetShapeY2{5});
    EXPECT_EQ(shapes_of(app)[0].coords(), (ShapeBox{80, 20, 50, 5}));
    EXPECT_EQ(last_entry(app), "Resize Vector Shape (Rect)");
}

TEST(ShapeProperties, CapsChangeOnlyLines) {
    App app = app_with_shapes({rect(10, 20, 50, 60), shape::Line{.x1 = 0, .y1 = 0, .x2 = 9, .y2 = 9}}, 0);
    const std::vector<VectorShape> before = shapes_of(app);
    const std::size_t entries = history_size(app);
    // The selected shape is the rect, which has no caps, so the command must leave shapes, history
    // and the saved mark alone.
    app.update(msg::SetShapeCapStart{LineCap::Arrow});
    EXPECT_EQ(shapes_of(app), before);
    EXPECT_EQ(history_size(app), entries);
    EXPECT_FALSE(app.active_tab().unsaved()) << "nothing changed";

    app.update(msg::SelectShape{1});
    // The two ends are set one after the other, so the second command must keep the cap that the
    // first one stored.
    app.update(msg::SetShapeCapEnd{LineCap::Square});
    app.update(msg::SetShapeCapStart{LineCap::Arrow});
    const auto& line = std::get<shape::Line>(shapes_of(app)[1]);
    EXPECT_EQ(std::pair(line.cap_start, line.cap_end), std::pair(LineCap::Arrow, LineCap::Square));
}

TEST(ShapeProperties, WithoutASelectionNothingChanges) {
    App app = app_with_shapes({rect(10, 20, 50, 60)}, std::nullopt);
    const std::vector<VectorShape> before = shapes_of(app);
    const std::size_t entries = history_size(app);
    // The settings follow an edited shape, so a command that finds no shape must not disturb them
    // either; the stroke width stands as a sample.
    const float width = app.settings.tool_settings.vector_stroke_width;
    app.update(msg::SetShapeX1{1});
    app.update(msg::SetShapeRotation{45});
    app.update(msg::SetShapeFillColor{0});
    app.update(msg::SetShapeCapEnd{LineCap::Flat});
    app.update(msg::FlipShapeHorizontal{});
    app.update(msg::MoveShapeDown{});
    EXPECT_EQ(shapes_of(app), before);
    EXPECT_EQ(history_size(app), entries);
    EXPECT_FALSE(app.active_tab().unsaved());
    EXPECT_EQ(app.settings.tool_settings.vector_stroke_width, width);
}

TEST(ShapeArrangement, MovingStopsAtTheEndsOfTheList) {
    // Index 2 is the last of three, which is the upper end: Up from here has nowhere to go and
    // must give an empty task and no entry.
    App app = app_with_shapes({rect(0, 0, 1, 1), rect(2, 2, 3, 3), rect(4, 4, 5, 5)}, 2);
    const std::size_t entries = history_size(app);
    EXPECT_TRUE(app.update(msg::MoveShapeUp{}).is_none());
    EXPECT_EQ(history_size(app), entries);

    EXPECT_TRUE(rendered_now(app, [&] { return app.update(msg::MoveShapeDown{}); }));
    // The selection travels with the shape, from index 2 to 1. If it stayed at 2, the next Down
    // would move the wrong shape.
    EXPECT_EQ(app.active_tab().selected_shape, 1u);
    EXPECT_EQ(shapes_of(app)[1], VectorShape(rect(4, 4, 5, 5)));
    EXPECT_EQ(last_entry(app), "Reorder Vector Shape");
    app.update(msg::MoveShapeDown{});
    // The previous Down brought the shape to index 0, the lower end, so this one does nothing.
    EXPECT_TRUE(app.update(msg::MoveShapeDown{}).is_none());
    EXPECT_EQ(app.active_tab().selected_shape, 0u);
    EXPECT_EQ(shapes_of(app)[0], VectorShape(rect(4, 4, 5, 5)));
}

TEST(ShapeArrangement, DeleteRemovesTheSelectedShapeOrDeselects) {
    App app = app_with_shapes({rect(0, 0, 10, 10), rect(20, 20, 30, 30)}, 0);
    EXPECT_TRUE(rendered_now(app, [&] { return app.update(msg::DeleteSelectedShape{}); }));
    ASSERT_EQ(shapes_of(app).size(), 1u);
    EXPECT_EQ(last_entry(app), "Delete Vector Shape (Rect)");
    // The selection must be cleared, or index 0 would now mean the shape that slid into the gap,
    // and a second Delete would remove that one.
    EXPECT_FALSE(app.active_tab().selected_shape);
    EXPECT_FALSE(app.shape_edit_snapshot);

    // With no shape selected it is Deselect, with Deselect's task.
    app.update(msg::SelectAll{});
    ASSERT_GT(selected_count(app), 0u);
    // The twin gets a real Deselect from the same kind of pixel selection, so the number of task
    // entries can be compared without fixing it here.
    App twin = app_with_shapes({rect(0, 0, 10, 10)}, std::nullopt);
    twin.update(msg::SelectAll{});
    const mesk::ui::Task deleted = app.update(msg::DeleteSelectedShape{});
    const mesk::ui::Task deselected = twin.update(msg::Deselect{});
    EXPECT_EQ(selected_count(app), 0u);
    EXPECT_EQ(deleted.entries().size(), deselected.entries().size());
    // The remaining shape survives, since Delete fell back to the pixel selection.
    EXPECT_EQ(shapes_of(app).size(), 1u);
}

// The name is stored with the shape. The name field sends the whole name at
// each keystroke: one rename, keystroke by keystroke, is one entry that undo
// takes back whole; Enter ends it. A rename of no shape, or one typed back to
// the name it began with, is none.
TEST(ShapeArrangement, RenameIsOneEntry) {
    // Nothing is selected here: RenameShape names its shape by index and doesn't depend on the
    // selection.
    App app = app_with_shapes({rect(0, 0, 10, 10), rect(20, 20, 30, 30)}, std::nullopt);
    const std::size_t entries = history_size(app);
    for (const char* typed : {"D", "Do", "Doo", "Door"}) app.update(msg::RenameShape{0, typed});
    EXPECT_EQ(shapes_of(app)[0].name(), "Door");
    EXPECT_TRUE(app.active_tab().unsaved());
    EXPECT_EQ(history_size(app), entries + 1);
    EXPECT_EQ(last_entry(app), "Rename Shape");
    app.update(msg::Undo{});
    EXPECT_EQ(shapes_of(app)[0].name(), "");
    // Undo returns to the state that was marked saved, so the unsaved mark goes too.
    EXPECT_FALSE(app.active_tab().unsaved());
    app.update(msg::Redo{});
    EXPECT_EQ(shapes_of(app)[0].name(), "Door");

    // Enter ends the rename: the next keystrokes are a rename of their own,
    // and so are those of another shape.
    app.update(msg::SliderReleased{});
    for (const char* typed : {"Doors", "Doorsx"}) app.update(msg::RenameShape{0, typed});
    for (const char* typed : {"W", "Wi"}) app.update(msg::RenameShape{1, typed});
    // Three entries: "Door", then "Doorsx" after Enter, then "Wi". No Enter comes between the last
    // two; the change of shape alone separates them.
    EXPECT_EQ(history_size(app), entries + 3);
    app.update(msg::Undo{});
    EXPECT_EQ(shapes_of(app)[1].name(), "");
    EXPECT_EQ(shapes_of(app)[0].name(), "Doorsx");
    app.update(msg::Undo{});
    // Undo skips the keystroke "Doors" and lands on the name the second rename began with.
    EXPECT_EQ(shapes_of(app)[0].name(), "Door");

    // Typed back to where it began, after a save: no entry, no mark.
    App back = app_with_shapes({rect(0, 0, 10, 10)}, std::nullopt);
    back.update(msg::RenameShape{0, "Door"});
    back.active_tab().mark_saved();
    const std::size_t saved_entries = history_size(back);
    for (const char* typed : {"Doo", "Do", "Doo", "Door"}) back.update(msg::RenameShape{0, typed});
    // Index 5 is past the single shape, so the rename must neither add a shape nor leave an entry.
    back.update(msg::RenameShape{5, "Window"});
    EXPECT_EQ(shapes_of(back).size(), 1u);
    EXPECT_EQ(shapes_of(back)[0].name(), "Door");
    EXPECT_EQ(history_size(back), saved_entries);
    EXPECT_FALSE(back.active_tab().unsaved());
}

// A flip is one history entry, so undoing an earlier edit cannot lose it.
TEST(ShapeArrangement, FlipsMirrorTheShapeAsOneEntryEach) {
    App app = app_with_shapes({rect(10, 20, 50, 60)}, 0);
    app.update(msg::SetShapeOpacity{0.5f});
    const std::size_t entries = history_size(app);
    app.update(msg::FlipShapeHorizontal{});
    // The flip swaps X1 and X2, 10 and 50, so the box covers the same area with its direction
    // reversed.
    EXPECT_EQ(shapes_of(app)[0].coords(), (ShapeBox{50, 20, 10, 60}));
    EXPECT_EQ(history_size(app), entries + 1);
    EXPECT_EQ(last_entry(app), "Flip Shape Horizontal (Rect)");
    app.update(msg::FlipShapeVertical{});
    EXPECT_EQ(shapes_of(app)[0].coords(), (ShapeBox{50, 60, 10, 20}));

    app.update(msg::Undo{});
    EXPECT_EQ(shapes_of(app)[0].coords(), (ShapeBox{50, 20, 10, 60}));
    app.update(msg::Undo{});
    EXPECT_EQ(shapes_of(app)[0].coords(), (ShapeBox{10, 20, 50, 60}));
    EXPECT_EQ(std::get<shape::Rect>(shapes_of(app)[0]).opacity, 0.5f);
    app.update(msg::Redo{});
    // A flip without a selected shape does nothing, so the shape is selected again after the undo
    // and redo steps.
    app.update(msg::SelectShape{0});
    app.update(msg::FlipShapeHorizontal{});  // twice horizontally: the box as it was
    EXPECT_EQ(shapes_of(app)[0].coords(), (ShapeBox{10, 20, 50, 60}));
}

// A turned figure flips to its mirror image: the turn reverses, and a star
// flipped top to bottom points down (the figure turned half round).
TEST(ShapeArrangement, FlipsMirrorATurnedFigure) {
    shape::Star star;
    star.x1 = 20, star.y1 = 30, star.x2 = 80, star.y2 = 90, star.angle = 0.3f;
    App app = app_with_shapes({star}, 0);
    app.update(msg::FlipShapeHorizontal{});
    EXPECT_FLOAT_EQ(std::get<shape::Star>(shapes_of(app)[0]).angle, -0.3f);
    app.update(msg::FlipShapeVertical{});
    // The second flip reverses the turn again, from -0.3 to 0.3, and adds pi for the half turn,
    // about 3.44.
    EXPECT_FLOAT_EQ(std::get<shape::Star>(shapes_of(app)[0]).angle, std::numbers::pi_v<float> + 0.3f);
    // The bounds are compared in sorted order because the flips may swap the stored corners; the
    // area covered must not move.
    EXPECT_EQ(shapes_of(app)[0].normalized_bounds(), (ShapeBox{20, 30, 80, 90}));
    app.update(msg::Undo{});
    app.update(msg::Undo{});
    EXPECT_EQ(shapes_of(app)[0], VectorShape(star));
}

TEST(ShapeArrangement, AFlippedFreePathKeepsItsMeanX) {
    shape::FreePath path{.pts = {{0, 0}, {10, 0}, {40, 30}}, .stroke = 1};
    App app = app_with_shapes({path}, 0);
    app.update(msg::FlipShapeHorizontal{});
    const auto& pts = std::get<shape::FreePath>(shapes_of(app)[0]).pts;
    // The mirror axis is the mean of the points, (0 + 10 + 40) / 3, about 16.67, and not the
    // middle of the bounds, 20. Each x becomes 2c - x, so 0 goes to about 33.33 and 40 to about
    // -6.67, while y stays.
    const float c = 50.0f / 3.0f;
    EXPECT_EQ(pts.size(), 3u);
    EXPECT_NEAR(pts[0].x, 2 * c, 1e-4);
    EXPECT_NEAR(pts[2].x, 2 * c - 40, 1e-4);
    EXPECT_NEAR((pts[0].x + pts[1].x + pts[2].x) / 3, c, 1e-4);
    EXPECT_EQ(pts[2].y, 30.0f);
}

TEST(ShapeArrangement, PathBooleanCombinesTwoShapesIntoTheLastOne) {
    // Shapes 0 and 2 overlap and are the ones to combine; 1 and 3 lie apart. Shape 1 is the
    // selected one, which shows that the operands are chosen independently of the selection.
    App app = app_with_shapes({square(0, 0, 40), square(100, 100, 10), square(20, 20, 40), square(150, 0, 5)}, 1);
    app.update(msg::SetBooleanOperandA{0});
    // One operand missing, the same twice, or past the end: nothing.
    app.update(msg::PathBoolean{0});
    app.update(msg::SetBooleanOperandB{0});
    app.update(msg::PathBoolean{0});
    // Four shapes end at index 3, so 4 is the first index out of range.
    app.update(msg::SetBooleanOperandB{4});
    app.update(msg::PathBoolean{0});
    EXPECT_EQ(shapes_of(app).size(), 4u);

    // Operand A is still 0 from the start: the attempts that did nothing left it in place, so a
    // new B is enough.
    app.update(msg::SetBooleanOperandB{2});
    app.update(msg::PathBoolean{0});
    ASSERT_EQ(shapes_of(app).size(), 3u);
    // Both operands leave the list and the result is appended: 4 - 2 + 1 = 3 shapes, with the
    // result at index 2 and selected.
    EXPECT_EQ(app.active_tab().selected_shape, 2u);
    EXPECT_TRUE(shapes_of(app)[2].is_free_path());
    // The union of 0 to 40 and 20 to 60 spans 0 to 60 on both axes.
    EXPECT_EQ(shapes_of(app)[2].normalized_bounds(), (ShapeBox{0, 0, 60, 60}));
    EXPECT_FALSE(app.boolean_operand_a);
    EXPECT_FALSE(app.boolean_operand_b);
    EXPECT_FALSE(app.shape_edit_snapshot);
    EXPECT_EQ(last_entry(app), "Path Boolean (Union)");
}

// Figures combine by their outlines; what cannot combine says so and changes
// nothing.
TEST(ShapeArrangement, PathBooleanOfFiguresAndItsRefusalsAreShown) {
    shape::Line line;
    line.x2 = 50, line.y2 = 50;
    App app = app_with_shapes({rect(0, 0, 40, 40), rect(20, 20, 60, 60), line, rect(100, 100, 120, 120)}, 0);
    const auto refused = [&](std::size_t a, std::size_t b, std::uint8_t op, std::string_view says) {
        // Clearing the old message first makes sure that the one checked below comes from this
        // attempt.
        app.status_message.reset();
        app.update(msg::SetBooleanOperandA{a});
        app.update(msg::SetBooleanOperandB{b});
        app.update(msg::PathBoolean{op});
        EXPECT_EQ(shapes_of(app).size(), 4u);
        ASSERT_TRUE(app.status_message) << says;
        EXPECT_TRUE(app.status_message->warning);
        EXPECT_NE(app.status_message->text.find(says), std::string::npos) << app.status_message->text;
        EXPECT_FALSE(app.active_tab().unsaved());
    };
    refused(0, 2, 0, "a line");
    // Shape 0 ends at 40 and shape 3 begins at 100, so their intersection is empty.
    refused(0, 3, 1, "Intersect of these two shapes leaves nothing");

    app.update(msg::SetBooleanOperandA{0});
    app.update(msg::SetBooleanOperandB{1});
    // Subtract depends on the order: B is cut out of A, so the result keeps A's bounds.
    app.update(msg::PathBoolean{2});
    ASSERT_EQ(shapes_of(app).size(), 3u);
    EXPECT_TRUE(shapes_of(app)[2].is_free_path());
    // The first square with the corner of the second cut out.
    EXPECT_EQ(shapes_of(app)[2].normalized_bounds(), (ShapeBox{0, 0, 40, 40}));
    // The cut leaves an L with six corners: (0, 0), (40, 0), (40, 20), (20, 20), (20, 40) and (0,
    // 40).
    EXPECT_EQ(std::get<shape::FreePath>(shapes_of(app)[2]).pts.size(), 6u);
    EXPECT_EQ(last_entry(app), "Path Boolean (Subtract)");
}
