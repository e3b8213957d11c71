// The Geometry panel as data: captions, the order of rows and operands, the
// buttons offered for a selection, the geometry section of each kind.
#include "panels/geometry/view.hpp"
#include "messages/history.hpp"
#include "messages/shapes.hpp"
#include "messages/svg_editor.hpp"
#include "panels/panel_picture.hpp"

#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/inspect.hpp>
#include <mesk/ui/pick_list.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/text_input.hpp>
#include <mesk/ui/value_slider.hpp>

#include <gtest/gtest.h>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::panels;
using mesk::protocol::VectorShape;
namespace shape = mesk::protocol::shape;
namespace ui = mesk::ui;

namespace {

// A zigzag with x in steps of 10 and y going 0, 40, 0, 40. Five points span 0 to 40 both ways,
// which the slider checks for a free path rely on; zero points give an empty path.
shape::FreePath free_path(std::size_t points) {
    shape::FreePath p;
    for (std::size_t i = 0; i < points; ++i) p.pts.push_back({float(i * 10), float(i % 2 ? 40 : 0)});
    return p;
}

// A Line, a Rect and a five-point path, unnamed, in that list order.
std::vector<VectorShape> three_shapes() {
    // Only x2 is set, so the line's caps and the rest keep their defaults, which the caps test
    // reads back.
    shape::Line line;
    line.x2 = 100;
    shape::Rect rect;
    rect.x1 = 10;
    rect.y1 = 20;
    rect.x2 = 110;
    rect.y2 = 70;
    rect.fill = true;
    rect.fill_color = {200, 40, 40, 255};
    return {line, rect, free_path(5)};
}

// The selection is passed on unchecked, so a test can hand over an index past the end of the list.
// The layer id 42 is there to be recognised in the message that opens the SVG editor.
geometry::Input input_of(std::vector<VectorShape> shapes, std::optional<std::size_t> selected = std::nullopt) {
    geometry::Input in;
    in.shapes = std::move(shapes);
    in.selected = selected;
    in.layer_id = 42;
    in.palette = ThemePalette::for_preset(ThemePreset::Photopea);
    return in;
}

// Shape rows are told from the panel's other buttons by the message they carry, SelectShape, and
// come out in the order the view shows them. The caption is the text of the button's first child.
std::vector<std::string> row_captions(const ui::Element& view) {
    std::vector<std::string> out;
    for (const ui::Button* b : ui::find_all<ui::Button>(view))
        if (b->message() && b->message()->as<msg::SelectShape>()) out.push_back(ui::text_content(b->child_elements()[0]));
    return out;
}

const ui::Button* button(const ui::Element& view, std::string_view label) { return ui::find_button(view, label); }

TEST(GeometryView, EmptyLayerShowsOnlyTheHint) {
    // Index 3 points at nothing in an empty list: a leftover selection must bring up neither the
    // arrange buttons nor a geometry section.
    const ui::Element v = geometry::view({}, input_of({}, 3));
    EXPECT_EQ(ui::text_content(v), "SHAPES No vector shapes Use vector tools to create shapes");
    EXPECT_TRUE(ui::find_all<ui::Button>(v).empty());
}

TEST(GeometryView, RowsNewestFirstAndOperandsInListOrder) {
    const ui::Element v = geometry::view({}, input_of(three_shapes()));
    // The number in a caption is the list index plus one and stays with the shape, so the rows
    // count down while the operand lists count up.
    EXPECT_EQ(row_captions(v), (std::vector<std::string>{"Path (5 pts) #3", "Rect #2", "Line #1"}));
    const auto lists = ui::find_all<ui::PickList>(v);
    ASSERT_EQ(lists.size(), 2u);
    for (const ui::PickList* l : lists) {
        EXPECT_EQ(l->options(), (std::vector<std::string>{"Line #1", "Rect #2", "Path (5 pts) #3"}));
        EXPECT_FALSE(l->selected());
    }
    EXPECT_EQ(lists[0]->placeholder(), "Shape A");
    EXPECT_EQ(lists[1]->placeholder(), "Shape B");
    // Rows send their own list index; no selection means no geometry section.
    const ui::Button* rect = button(v, "Rect #2");
    ASSERT_TRUE(rect);
    // Rect is the middle row and also index 1, so what is checked here is that the index counts
    // from zero although the caption says #2.
    EXPECT_EQ(rect->message()->as<msg::SelectShape>()->shape, std::optional<std::size_t>(1));
    EXPECT_EQ(ui::text_content(v).find("GEOMETRY"), std::string::npos);
    // Every boolean operation is offered, in order.
    const char* ops[] = {"Union", "Intersect", "Subtract", "Xor"};
    // The operation is sent as a bare number, the position in ops: Union is 0 and Xor is 3.
    // Reordering the buttons without the numbers would run the wrong operation.
    for (std::uint8_t i = 0; i < 4; ++i) {
        const ui::Button* b = button(v, ops[i]);
        ASSERT_TRUE(b) << ops[i];
        EXPECT_EQ(b->message()->as<msg::PathBoolean>()->operation, i);
    }
}

TEST(GeometryView, Captions) {
    shape::SvgShape star;
    star.kind = "star";
    shape::Rect named;
    named.name = "Banner";
    shape::Arrow arrow;
    // The label takes a shape's own name alone when it has one. Otherwise it is a word for the
    // kind, for an SVG shape its kind string, and the one-based position. The named shape still
    // takes up a number, so the one after it is #3.
    const std::vector<VectorShape> shapes = {star, named, shape::Arrow4{}, arrow, free_path(0)};
    EXPECT_EQ(geometry::shape_label(shapes, 0), "star #1");
    EXPECT_EQ(geometry::shape_label(shapes, 1), "Banner");
    EXPECT_EQ(geometry::shape_label(shapes, 2), "4-way Arrow #3");
    EXPECT_EQ(geometry::shape_label(shapes, 3), "Arrow #4");
    EXPECT_EQ(geometry::shape_label(shapes, 4), "Path (0 pts) #5");
}

TEST(GeometryView, ArrangeButtonsFollowTheSelection) {
    struct Case {
        std::size_t count;
        std::size_t selected;
        bool up, down, geometry;
    };
    // Up needs a shape later in the list and down an earlier one: of four, index 3 can only go
    // down and index 0 only up. The last case holds a stale index, 7 of 3, which still offers down
    // and X but shows no geometry section.
    for (const Case c : {Case{4, 3, false, true, true}, {4, 0, true, false, true}, {4, 1, true, true, true},
                         {1, 0, false, false, true}, {3, 7, false, true, false}}) {
        std::vector<VectorShape> shapes(c.count, VectorShape(shape::Rect{}));
        const ui::Element v = geometry::view({}, input_of(shapes, c.selected));
        SCOPED_TRACE(testing::Message() << c.count << " shapes, selected " << c.selected);
        EXPECT_EQ(button(v, "\u25B2") != nullptr, c.up);
        EXPECT_EQ(button(v, "\u25BC") != nullptr, c.down);
        EXPECT_TRUE(button(v, "X"));
        EXPECT_EQ(ui::text_content(v).find("GEOMETRY") != std::string::npos, c.geometry);
        // A boolean needs two shapes, so with a single one the operand lists are left out.
        // Rectangles have no cap lists, so the pick lists found here are the operands' alone.
        EXPECT_EQ(ui::find_all<ui::PickList>(v).empty(), c.count < 2);
    }
    // Pressing the selected row deselects it.
    const ui::Element v = geometry::view({}, input_of(three_shapes(), 1));
    // Row 1 is the selected one, so its message carries an empty index where the other rows carry
    // their own.
    EXPECT_FALSE(button(v, "Rect #2")->message()->as<msg::SelectShape>()->shape);
    EXPECT_TRUE(button(v, "\u25B2")->message()->as<msg::MoveShapeUp>());
    EXPECT_TRUE(button(v, "\u25BC")->message()->as<msg::MoveShapeDown>());
    EXPECT_TRUE(button(v, "X")->message()->as<msg::DeleteSelectedShape>());
}

// Two shapes named Twin at indices 0 and 2 give two options with the same text, with an unnamed
// rectangle between them.
TEST(GeometryView, OperandListsShowChosenShapesAndPickTheFirstOfEqualCaptions) {
    shape::FreePath a = free_path(3);
    a.name = "Twin";
    shape::FreePath b = free_path(4);
    b.name = "Twin";
    geometry::Input in = input_of({a, shape::Rect{}, b});
    in.shape_a = 2;
    in.shape_b = 9;  // stale: shows the placeholder
    const ui::Element v = geometry::view({}, in);
    const auto lists = ui::find_all<ui::PickList>(v);
    ASSERT_EQ(lists.size(), 2u);
    // The chosen operand is shown by its index, so the second Twin is marked and not the first.
    EXPECT_EQ(lists[0]->selected(), std::optional<std::size_t>(2));
    EXPECT_FALSE(lists[1]->selected());
    // Picking goes by caption: option 2 reads Twin, and the first shape with that caption is index
    // 0. Rect #2 occurs once, so option 1 keeps its own index.
    EXPECT_EQ(lists[0]->message_for(2).as<msg::SetBooleanOperandA>()->shape, std::optional<std::size_t>(0));
    EXPECT_EQ(lists[1]->message_for(1).as<msg::SetBooleanOperandB>()->shape, std::optional<std::size_t>(1));
}

TEST(GeometryView, GeometrySectionOfARect) {
    const ui::Element v = geometry::view({}, input_of(three_shapes(), 1));
    const std::string text = ui::text_content(v);
    EXPECT_NE(text.find("GEOMETRY [#2]"), std::string::npos);
    // The size is the difference of the corners: 110 - 10 = 100 and 70 - 20 = 50.
    EXPECT_NE(text.find("Size: 100 x 50"), std::string::npos);
    EXPECT_EQ(button(v, "Edit SVG"), nullptr);
    const auto sliders = ui::find_all<ui::ValueSlider>(v);
    // The checks below go by position, so the count is asserted first; a missing slider would
    // otherwise be read past the end.
    ASSERT_EQ(sliders.size(), 6u);
    const char* labels[] = {"X1", "Y1", "X2", "Y2", "Opacity", "Hardness"};
    // The last two are the defaults for opacity and hardness, which three_shapes leaves alone.
    const float values[] = {10, 20, 110, 70, 1, 1};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(sliders[i]->label(), labels[i]);
        EXPECT_EQ(sliders[i]->value(), values[i]);
    }
    EXPECT_EQ(sliders[2]->message_for(250.5f).as<msg::SetShapeX2>()->value, 250.5f);
    EXPECT_EQ(sliders[4]->message_for(0.5f).as<msg::SetShapeOpacity>()->value, 0.5f);
    // Opacity and hardness move in hundredths, not only to 0, 0.5 and 1.
    for (std::size_t i : {4u, 5u}) {
        EXPECT_NEAR(sliders[i]->snap_value(0.3f), 0.3f, 1e-6f) << labels[i];
        EXPECT_NEAR(sliders[i]->snap_value(0.37f), 0.37f, 1e-6f) << labels[i];
    }
    // Coordinates move in halves: 10.3 is 20.6 steps of 0.5, which rounds to 21 steps, or 10.5.
    EXPECT_EQ(sliders[0]->snap_value(10.3f), 10.5f);
    // The fill check box and, while filled, its colour button.
    const auto boxes = ui::find_all<ui::Checkbox>(v);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0]->is_checked());
    // The message carries the state wanted next, not a bare flip, so a checked box sends false.
    EXPECT_EQ(boxes[0]->toggle_message()->as<msg::SetShapeFill>()->value, false);
    EXPECT_NE(text.find("Fill"), std::string::npos);
    EXPECT_NE(text.find("Stroke"), std::string::npos);
    const auto names = ui::find_all<ui::TextInput>(v);
    ASSERT_EQ(names.size(), 1u);

    auto unfilled = three_shapes();
    std::get<shape::Rect>(unfilled[1]).fill = false;
    const std::string t2 = ui::text_content(geometry::view({}, input_of(unfilled, 1)));
    // The first and last match coincide when the word occurs once, and also when it doesn't occur
    // at all. The trailing space relies on the text being joined with spaces.
    EXPECT_EQ(t2.find("Fill "), t2.rfind("Fill "));  // only the check box's label
}

TEST(GeometryView, KindSpecificRows) {
    // A free path: its points' box, no fill row, no caps.
    {
        const ui::Element v = geometry::view({}, input_of(three_shapes(), 2));
        const auto sliders = ui::find_all<ui::ValueSlider>(v);
        ASSERT_GE(sliders.size(), 4u);
        // The path stores no corners, so the values come from its points: the greatest x is 4 * 10
        // = 40 and the greatest y is 40.
        EXPECT_EQ(sliders[2]->value(), 40.0f);
        EXPECT_EQ(sliders[3]->value(), 40.0f);
        EXPECT_TRUE(ui::find_all<ui::Checkbox>(v).empty());
        EXPECT_EQ(ui::text_content(v).find("LINE CAPS"), std::string::npos);
    }
    // A line: the caps lists; choosing Arrow at the start sends that cap.
    {
        auto shapes = three_shapes();
        // Only the end cap is changed, so the two lists must show different choices and a mix-up
        // of start and end would be seen.
        std::get<shape::Line>(shapes[0]).cap_end = mesk::protocol::LineCap::Flat;
        const ui::Element v = geometry::view({}, input_of(shapes, 0));
        EXPECT_NE(ui::text_content(v).find("LINE CAPS"), std::string::npos);
        const auto lists = ui::find_all<ui::PickList>(v);
        ASSERT_EQ(lists.size(), 4u);  // two operands, two caps
        // The start keeps its default cap, option 0, while Flat is option 3. Arrow, picked below,
        // is option 2, so these positions depend on the order of the options.
        EXPECT_EQ(lists[2]->selected(), std::optional<std::size_t>(0));
        EXPECT_EQ(lists[3]->selected(), std::optional<std::size_t>(3));
        EXPECT_EQ(lists[2]->message_for(2).as<msg::SetShapeCapStart>()->cap, mesk::protocol::LineCap::Arrow);
        EXPECT_TRUE(ui::find_all<ui::Checkbox>(v).empty());
    }
    // An SVG shape: Edit SVG opens the editor on this layer and index.
    {
        shape::SvgShape svg;
        svg.kind = "star";
        // The SVG shape stands second so that the index sent is 1, not a zero that an unset field
        // could also hold.
        const ui::Element v = geometry::view({}, input_of({shape::Rect{}, svg}, 1));
        const ui::Button* edit = button(v, "Edit SVG");
        ASSERT_TRUE(edit);
        const auto* m = edit->message()->as<msg::OpenSvgEditor>();
        EXPECT_EQ(m->layer_id, 42u);
        EXPECT_EQ(m->shape, 1u);
        EXPECT_EQ(ui::find_all<ui::Checkbox>(v).size(), 1u);
    }
}

TEST(GeometryView, RenameSendsTheTextAndIndex) {
    const ui::Element v = geometry::view({}, input_of(three_shapes(), 1));
    const auto inputs = ui::find_all<ui::TextInput>(v);
    ASSERT_EQ(inputs.size(), 1u);
    // The rename message holds the whole new text with the index of the shape, so applying it
    // doesn't depend on what is selected by then.
    const auto m = inputs[0]->message_for_input("Roof");
    ASSERT_TRUE(m);
    const auto* rename = m->as<msg::RenameShape>();
    ASSERT_TRUE(rename);
    EXPECT_EQ(rename->shape, 1u);
    EXPECT_EQ(rename->name, "Roof");
    // Enter ends the rename's history step.
    ASSERT_TRUE(inputs[0]->submit_message());
    EXPECT_TRUE(inputs[0]->submit_message()->as<msg::SliderReleased>());
}

TEST(GeometryView, RowStyleByStatus) {
    const ThemePalette p = ThemePalette::for_preset(ThemePreset::Photopea);
    using S = ui::ButtonStatus;
    // A selected row keeps the accent under the pointer and leaves it only while pressed. The
    // palette names don't match the states: a pressed row uses hover_bg, and an unselected row
    // under the pointer uses pressed_bg.
    EXPECT_EQ(geometry::shape_row_style(p, true, S::Active).background, std::optional(p.accent));
    EXPECT_EQ(geometry::shape_row_style(p, true, S::Hovered).background, std::optional(p.accent));
    EXPECT_EQ(geometry::shape_row_style(p, true, S::Pressed).background, std::optional(p.hover_bg));
    EXPECT_EQ(geometry::shape_row_style(p, false, S::Hovered).background, std::optional(p.pressed_bg));
    EXPECT_EQ(geometry::shape_row_style(p, false, S::Hovered).text_color, p.text);
    // Labels on the accent read on it.
    EXPECT_GE(contrast_ratio(geometry::shape_row_style(p, true, S::Active).text_color, p.accent), kReadableContrast);
    EXPECT_EQ(geometry::shape_row_style(p, false, S::Active).text_color, p.text);
}

// The shape list shows whole rows at the panel's text size: as many as
// there are shapes up to five, more in a tall panel, and no more than two
// fifths of a short one (three rows at the least), instead of one fixed
// height that showed four rows at a large text and blank space under two.
TEST(GeometryView, TheShapeListFollowsTheTextSizeAndThePanelsRoom) {
    // An empty room stands for a panel whose height isn't given; the list then stops at five rows.
    struct Case {
        std::size_t shapes;
        float text;
        std::optional<float> room;
        std::size_t rows;
    };
    // For 12 shapes at 13 in a room of 500, two fifths are 200. A row is 13 * 1.3 + 8 = 24.9 high,
    // so seven rows with their gaps take 180.3 and an eighth doesn't fit. A room of 1000 would
    // hold twelve rows at 18, but there are only eight shapes. A room of 120 leaves 48, less than
    // two rows at 18, so the minimum of three applies.
    const Case cases[] = {
        {2, 13.0f, std::nullopt, 2}, {8, 13.0f, std::nullopt, 5}, {8, 18.0f, std::nullopt, 5},
        {8, 24.0f, std::nullopt, 5}, {8, 18.0f, 1000.0f, 8},      {12, 13.0f, 500.0f, 7},
        {8, 13.0f, 240.0f, 3},       {8, 18.0f, 120.0f, 3},
    };
    for (const Case& c : cases) {
        std::vector<VectorShape> shapes;
        for (std::size_t i = 0; i < c.shapes; ++i) shapes.push_back(free_path(3));
        geometry::Input in = input_of(std::move(shapes));
        in.metrics.panel_text_size = c.text;
        in.room = c.room;
        const ui::Element v = geometry::view({}, in);
        std::optional<float> height;
        // The shape list is recognised as the scrollable with a fixed height. If none is found,
        // height stays empty and the assertion below names the case.
        for (const ui::Scrollable* s : ui::find_all<ui::Scrollable>(v))
            if (s->size().height.kind == ui::Length::Kind::Fixed) height = s->size().height.value;
        ASSERT_TRUE(height) << c.shapes << " shapes at " << c.text;
        // A row is a line of text and 4 px above and below it; rows are 1 px apart.
        const float row = c.text * 1.3f + 8.0f;
        // There is one gap fewer than there are rows: five rows at 13 make 5 * 24.9 + 4 = 128.5.
        EXPECT_FLOAT_EQ(*height, float(c.rows) * row + float(c.rows - 1)) << c.shapes << " shapes at " << c.text;
    }
}

TEST(GeometryView, Picture) {
    // Draws the panel with the rectangle selected, so the picture takes in the geometry section as
    // well as the list. Nothing is compared in this test.
    test::write_panel_picture(geometry::view({}, input_of(three_shapes(), 1)), {260, 720}, "geometry-panel");
}

}  // namespace
