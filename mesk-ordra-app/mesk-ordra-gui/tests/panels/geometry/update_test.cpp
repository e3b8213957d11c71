// The Geometry panel's messages fed back through App::update: the rows and
// operands it offers lead to the path boolean the panel promises.
#include "dispatch_fixture.hpp"

#include "panels/geometry/input.hpp"

#include <mesk/ui/inspect.hpp>
#include <mesk/ui/pick_list.hpp>

using namespace mesk::ordra_gui;
namespace shape = mesk::protocol::shape;
namespace ui = mesk::ui;

namespace {

// A closed 20 by 20 box with its first corner at (x, y). square(0, 0) and square(10, 10) overlap
// between 10 and 20 on both axes, so a boolean of the two has an area to work on.
shape::FreePath square(float x, float y) {
    shape::FreePath p;
    p.pts = {{x, y}, {x + 20, y}, {x + 20, y + 20}, {x, y + 20}};
    p.closed = true;
    return p;
}

// Sends what the panel's control with `label` carries.
void press(App& app, std::string_view label) {
    // The view is built anew from the application's present state, so the button carries what the
    // panel would send now. It must outlive b, which points into it.
    const ui::Element v = panels::geometry::view({}, panels::geometry::input(app));
    const ui::Button* b = ui::find_button(v, label);
    // A fatal assertion leaves only this helper, not the test that called it, so the test's own
    // checks still run afterwards.
    ASSERT_TRUE(b && b->message()) << label;
    app.update(*b->message());
}

// Takes list indices, not row positions. The operand lists are the first two pick lists in the
// view, A before B, and both messages come from the one view built before either is sent.
void choose_operands(App& app, std::size_t a, std::size_t b) {
    const ui::Element v = panels::geometry::view({}, panels::geometry::input(app));
    const auto lists = ui::find_all<ui::PickList>(v);
    ASSERT_GE(lists.size(), 2u);
    app.update(lists[0]->message_for(a));
    app.update(lists[1]->message_for(b));
}

TEST(GeometryRoundTrip, SubtractOfTwoFreePaths) {
    App app = test::app_with_canvas(64, 64);
    auto& engine = app.active_tab().engine;
    // The rectangles at 0 and 2 keep the two paths apart in the list, so operands 1 and 3 can't be
    // mistaken for the first and second path.
    engine.add_vector_shape(shape::Rect{.x1 = 0, .y1 = 0, .x2 = 5, .y2 = 5});
    engine.add_vector_shape(square(0, 0));
    engine.add_vector_shape(shape::Rect{.x1 = 1, .y1 = 1, .x2 = 6, .y2 = 6});
    engine.add_vector_shape(square(10, 10));
    choose_operands(app, 1, 3);
    EXPECT_EQ(app.boolean_operand_a, std::optional<std::size_t>(1));
    EXPECT_EQ(app.boolean_operand_b, std::optional<std::size_t>(3));
    // Read after the operands are chosen, so the difference below counts the press alone.
    const std::size_t history = test::history_size(app);
    press(app, "Subtract");
    const auto shapes = *app.active_tab().engine.active_layer_vector_shapes();
    // Both operands go and one result comes: 4 - 2 + 1 = 3, with the result at the end of the
    // list.
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_TRUE(shapes[2].is_free_path());
    EXPECT_EQ(app.active_tab().selected_shape, std::optional<std::size_t>(2));
    EXPECT_FALSE(app.boolean_operand_a);
    EXPECT_FALSE(app.boolean_operand_b);
    EXPECT_EQ(test::history_size(app), history + 1);
    EXPECT_EQ(test::last_entry(app), "Path Boolean (Subtract)");
    // The panel now lists the result first and shows the placeholders again.
    const ui::Element v = panels::geometry::view({}, panels::geometry::input(app));
    for (const ui::PickList* l : ui::find_all<ui::PickList>(v)) EXPECT_FALSE(l->selected());
    // The heading counts from one, so index 2 reads #3.
    EXPECT_NE(ui::text_content(v).find("GEOMETRY [#3]"), std::string::npos);
}

// Pressing Union with two rectangles chosen unites them into one path.
TEST(GeometryRoundTrip, UnionOfTwoRectanglesMakesOnePath) {
    App app = test::app_with_canvas(64, 64);
    auto& engine = app.active_tab().engine;
    engine.add_vector_shape(shape::Rect{.x1 = 0, .y1 = 0, .x2 = 5, .y2 = 5});
    engine.add_vector_shape(shape::Rect{.x1 = 1, .y1 = 1, .x2 = 6, .y2 = 6});
    choose_operands(app, 0, 1);
    const std::size_t history = test::history_size(app);
    press(app, "Union");
    const auto shapes = *app.active_tab().engine.active_layer_vector_shapes();
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_TRUE(shapes[0].is_free_path());
    // Each rectangle loses the one corner that lies inside the other, (5, 5) and (1, 1), and the
    // outlines cross at (5, 1) and (1, 5): 3 + 3 + 2 = 8 points.
    EXPECT_EQ(std::get<shape::FreePath>(shapes[0]).pts.size(), 8u);
    EXPECT_EQ(test::history_size(app), history + 1);
    EXPECT_EQ(app.active_tab().selected_shape, std::optional<std::size_t>(0));
    EXPECT_FALSE(app.boolean_operand_a);
    EXPECT_FALSE(app.boolean_operand_b);
}

}  // namespace
