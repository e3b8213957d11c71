// The Properties panel as data: the frame, the section chosen by the tool,
// and every control's message and payload.
#include "messages/brushes.hpp"
#include "view_finders.hpp"
#include "messages/colour_picker.hpp"
#include "messages/layers.hpp"
#include "messages/shapes.hpp"
#include "messages/svg_editor.hpp"
#include "messages/text_edit.hpp"
#include "messages/text_settings.hpp"
#include "messages/tool_settings.hpp"
#include "messages/vector_settings.hpp"
#include "panels/panel_picture.hpp"
#include "panels/properties/view.hpp"
#include "panels/tool_settings/recolor_section.hpp"

#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/inspect.hpp>
#include <mesk/ui/mouse_area.hpp>
#include <mesk/ui/pick_list.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/slider.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text_input.hpp>
#include <mesk/ui/value_slider.hpp>

#include <gtest/gtest.h>

#include <cmath>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::panels;
namespace ui = mesk::ui;
namespace shape = mesk::protocol::shape;
using mesk::protocol::Tool;
using mesk::protocol::ToolKind;
using mesk::protocol::TextEffect;
using mesk::protocol::VectorShape;

namespace {

// Checks the Properties panel mostly without drawing it: a view is built from a properties::Input
// and its element tree is searched for texts, sliders, boxes, buttons and swatches. Tests start
// from a default input with a tool and a palette, set the fields they need, and build the view
// again after a change to see its effect. Controls are not operated; they are asked which message
// they would send, and its payload is compared. The last test renders two views as pictures for
// the eye and asserts nothing about them.
properties::Input input_for(Tool tool) {
    properties::Input in;
    in.tool = tool;
    in.palette = ThemePalette::for_preset(ThemePreset::Photopea);
    return in;
}
// For tools that are told apart by kind alone; a custom tool needs the overload above.
properties::Input input_for(ToolKind kind) { return input_for(Tool{kind, 0}); }

bool contains(const std::string& haystack, std::string_view needle) {
    return haystack.find(needle) != std::string::npos;
}

using mesk::ordra_gui::test::slider;
using mesk::ordra_gui::test::slider_labels;

// Finds the slider by its label and returns the payload it would send for the value. A missing
// slider or a message of another type records a failure and returns a default M, so the caller can
// go on comparing.
template <class M>
M slider_message(const ui::Element& root, std::string_view label, float value) {
    const ui::ValueSlider* s = slider(root, label);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one; hence the explicit null check that follows.
    EXPECT_NE(s, nullptr) << label;
    if (!s) return M{};
    const ui::Msg m = s->message_for(value);
    EXPECT_NE(m.as<M>(), nullptr) << label;
    // The pointer leads into the local message, so the payload is copied out before the message
    // ends.
    return m.as<M>() ? *m.as<M>() : M{};
}

// The column inside the card and the scroll area: Layer Info, rule, section.
std::span<const ui::Element> frame_children(const ui::Element& root) {
    // A root of another shape gives an empty span. Callers that index straight away rely on the
    // three parts that the first test asserts.
    const auto* card = root.as<ui::Container>();
    if (!card) return {};
    const auto* scroll = card->child_elements()[0].as<ui::Scrollable>();
    if (!scroll) return {};
    // The span points into root, which must outlive it. A view built within a larger expression
    // lasts until that expression ends, so callers copy the text into a string there.
    return scroll->child_elements()[0].widget().child_elements();
}

// Lists the colour swatches in tree order as "target:packed colour", so one comparison covers
// their number, order, target and colour. Mouse areas that open no colour selector are passed
// over.
std::vector<std::string> mouse_area_targets(const ui::Element& root) {
    std::vector<std::string> out;
    for (const auto* area : ui::find_all<ui::MouseArea>(root))
        if (const auto* m = area->press_message() ? area->press_message()->as<msg::OpenColorSelector>() : nullptr)
            out.push_back(std::to_string(int(m->target)) + ":" + std::to_string(mesk::protocol::pack_color(m->color)));
    return out;
}

}  // namespace

TEST(PropertiesPanel, ToolPicksOnlyTheSectionUnderTheLayerInfo) {
    struct Case {
        Tool tool;
        std::string_view section;
    };
    // Texts are compared by their start, as most sections go on with further labels. SmartSelect
    // shares the wand's section, while Lasso, Crop and the custom tool have none of their own and
    // show only a name.
    const Case cases[] = {
        {{ToolKind::Pen, 0}, "Brush Properties"},       {{ToolKind::Eraser, 0}, "Brush Properties"},
        {{ToolKind::Spray, 0}, "Spray Properties"},     {{ToolKind::FloodFill, 0}, "Flood Fill"},
        {{ToolKind::Eyedropper, 0}, "Eyedropper Click on canvas to pick color"},
        {{ToolKind::VectorHeart, 0}, "Vector Shape"},   {{ToolKind::VectorSelect, 0}, "Vector Select Click a shape on canvas"},
        {{ToolKind::Text, 0}, "\u25A0 Text Properties"},       {{ToolKind::Select, 0}, "Selection Drag on canvas"},
        {{ToolKind::MagicWand, 0}, "Magic Wand"},       {{ToolKind::SmartSelect, 0}, "Magic Wand"},
        {{ToolKind::RedEyeRemoval, 0}, "Red Eye Removal Click or drag over red pupil reflections to restore natural tone"},
        {{ToolKind::SpotRemoval, 0}, "Spot Removal Click or drag over blemishes to heal using surrounding neighborhood"},
        {{ToolKind::Lasso, 0}, "Lasso"},                {{ToolKind::Crop, 0}, "Crop"},
        {Tool::custom(3), "CustomShape(3)"},
    };
    const ui::Element brush = properties::view({}, input_for(ToolKind::Brush));
    ASSERT_EQ(frame_children(brush).size(), 3u);
    // Taken from one tool's view and compared with every other, which shows that the tool has no
    // effect on the upper part.
    const std::string info = ui::text_content(frame_children(brush)[0]);
    for (const Case& c : cases) {
        const ui::Element root = properties::view({}, input_for(c.tool));
        const auto parts = frame_children(root);
        // Asserted before the parts are indexed, since an unexpected frame gives an empty span.
        ASSERT_EQ(parts.size(), 3u) << c.section;
        EXPECT_EQ(ui::text_content(parts[0]), info) << c.section;
        EXPECT_NE(parts[1].as<ui::Rule>(), nullptr);
        EXPECT_TRUE(ui::text_content(parts[2]).starts_with(c.section)) << ui::text_content(parts[2]);
    }
    // The fallback is the tool's name alone.
    EXPECT_EQ(ui::text_content(frame_children(properties::view({}, input_for(ToolKind::Lasso)))[2]), "Lasso");
}

TEST(PropertiesPanel, RecolorAndCloneStampShowTheSharedSections) {
    properties::Input in = input_for(ToolKind::Recolor);
    in.settings.recolor_size = 77.0f;
    in.recolor_locked_source = pack_rgba(255, 128, 0, 255);
    const std::string recolor = ui::text_content(frame_children(properties::view({}, in))[2]);
    // The expected text comes from the shared section built directly, so the test holds when that
    // section's wording changes and fails when the panel shows something else.
    EXPECT_EQ(recolor, ui::text_content(tool_settings::recolor_settings_section(in.settings, in.recolor_locked_source,
                                                                                in.palette)));
    // The source colour is shown in hex: 255, 128 and 0 give FF, 80 and 00.
    EXPECT_TRUE(contains(recolor, "#FF8000")) << recolor;

    in.tool = Tool{ToolKind::CloneStamp, 0};
    in.clone.message = "Pick a source first";
    const std::string clone = ui::text_content(frame_children(properties::view({}, in))[2]);
    EXPECT_EQ(clone, ui::text_content(tool_settings::clone_stamp_settings_section(in.clone, in.palette)));
    // A view with the default clone state must read differently; otherwise the equality above
    // would hold even if the message were ignored.
    EXPECT_NE(clone, ui::text_content(frame_children(properties::view({}, input_for(ToolKind::CloneStamp)))[2]));
}

TEST(PropertiesPanel, CardShadowFollowsTheTheme) {
    properties::Input in = input_for(ToolKind::Brush);
    // Only the flag changes between the two views, so the shadow's strength depends on it and not
    // on the palette's colours.
    in.palette.is_light = false;
    EXPECT_FLOAT_EQ(properties::view({}, in).as<ui::Container>()->current_style().shadow.color.a, 0.38f);
    in.palette.is_light = true;
    EXPECT_FLOAT_EQ(properties::view({}, in).as<ui::Container>()->current_style().shadow.color.a, 0.18f);
}

TEST(PropertiesPanel, LayerInfoWithoutAndWithAnActiveLayer) {
    // Lasso has no controls of its own, so the slider and the box found here belong to Layer Info.
    const ui::Element none = properties::view({}, input_for(ToolKind::Lasso));
    const std::string text = ui::text_content(frame_children(none)[0]);
    // The opacity slider adds nothing to this text, which is why sliders are checked through their
    // own value text.
    EXPECT_EQ(text, "\u25A0 Layer Info Name \u2014 Visible Blend Normal Type Raster Size 0\u00D70");
    const auto* opacity = slider(none, "Opacity");
    ASSERT_NE(opacity, nullptr);
    EXPECT_EQ(opacity->value_text(), "Opacity: 100%");
    const auto boxes = ui::find_all<ui::Checkbox>(none);
    // This box is present for every tool and comes first, so in other tests the tool's own boxes
    // start at index 1.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0]->is_checked());
    EXPECT_EQ(boxes[0]->toggle_message()->as<msg::ToggleLayerVisibility>()->layer_id, 0u);
    // Without a layer the controls still send their messages, with id 0.
    EXPECT_EQ(slider_message<msg::SetLayerOpacity>(none, "Opacity", 0.4f).layer_id, 0u);

    properties::Input in = input_for(ToolKind::Lasso);
    in.layer = {.id = 12, .name = "Sky", .opacity = 0.25f, .visible = false,
                .blend_mode = mesk::blend::BlendMode::ColorDodge, .kind = mesk::protocol::LayerType::Vector,
                .width = 1920, .height = 1080};
    const ui::Element sky = properties::view({}, in);
    EXPECT_EQ(ui::text_content(frame_children(sky)[0]),
              "\u25A0 Layer Info Name Sky Visible Blend Color Dodge Type Vector Size 1920\u00D71080");
    EXPECT_EQ(slider(sky, "Opacity")->value_text(), "Opacity: 25%");
    // Opacity travels as a fraction from 0 to 1; only the label turns it into percent.
    const auto m = slider_message<msg::SetLayerOpacity>(sky, "Opacity", 0.6f);
    EXPECT_EQ(m.layer_id, 12u);
    EXPECT_FLOAT_EQ(m.opacity, 0.6f);
    // The box flips whatever it shows: it sends the id alone.
    const auto* box = ui::find_all<ui::Checkbox>(sky).at(0);
    EXPECT_FALSE(box->is_checked());
    EXPECT_EQ(box->toggle_message()->as<msg::ToggleLayerVisibility>()->layer_id, 12u);
}

TEST(PropertiesPanel, NameTables) {
    EXPECT_EQ(properties::blend_mode_label(mesk::blend::BlendMode::Normal), "Normal");
    // Joined words in the enum's name are shown apart.
    EXPECT_EQ(properties::blend_mode_label(mesk::blend::BlendMode::LighterColor), "Lighter Color");
    EXPECT_EQ(properties::blend_mode_label(mesk::blend::BlendMode::PassThrough), "Pass Through");
    EXPECT_EQ(properties::layer_kind_label(mesk::protocol::LayerType::Group), "Group");
    EXPECT_EQ(properties::layer_kind_label(mesk::protocol::LayerType::Text), "Text");
}

TEST(PropertiesPanel, BrushAndSpraySliders) {
    properties::Input in = input_for(ToolKind::Brush);
    in.brush.size = 12.0f;
    in.brush.cyclic_speed = 0.0f;
    const ui::Element brush = properties::view({}, in);
    // Labels come in tree order: the first Opacity is the layer's, the second the brush's.
    EXPECT_EQ(slider_labels(brush), (std::vector<std::string>{"Opacity", "Size", "Opacity", "Hardness",
                                                              "Variant Amount", "Cyclic Speed"}));
    const auto* size = slider(brush, "Size");
    EXPECT_TRUE(size->logarithmic());
    EXPECT_EQ(size->min(), 1.0f);
    EXPECT_EQ(size->max(), 500.0f);
    EXPECT_EQ(size->value_text(), "Size: 12 px");
    // Sizes high in the range are shown as they are. The view has to be built again, as the one
    // above was made with 12.
    in.brush.size = 400.0f;
    EXPECT_EQ(slider(properties::view({}, in), "Size")->value(), 400.0f);
    in.brush.size = 12.0f;
    EXPECT_FLOAT_EQ(slider_message<msg::SetToolSize>(brush, "Size", 33.0f).size, 33.0f);
    // A logarithmic scale has no zero, so a speed of 0 is shown at 0.01. At the other end a speed
    // of 9 is shown at 5.
    EXPECT_FLOAT_EQ(slider(brush, "Cyclic Speed")->value(), 0.01f);
    EXPECT_TRUE(slider(brush, "Cyclic Speed")->logarithmic());
    EXPECT_FLOAT_EQ(slider_message<msg::SetBrushCyclicSpeed>(brush, "Cyclic Speed", 2.5f).value, 2.5f);
    EXPECT_FLOAT_EQ(slider_message<msg::SetBrushVariantAmount>(brush, "Variant Amount", 0.3f).value, 0.3f);
    EXPECT_FLOAT_EQ(slider_message<msg::SetBrushHardness>(brush, "Hardness", 0.7f).value, 0.7f);
    in.brush.cyclic_speed = 9.0f;
    EXPECT_FLOAT_EQ(slider(properties::view({}, in), "Cyclic Speed")->value(), 5.0f);

    // The two boxes send their new state.
    const auto boxes = ui::find_all<ui::Checkbox>(brush);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1]->label(), "Color Variant");
    // Both settings start off, so the message holds true: it carries the state after the press,
    // unlike the visibility box, which sends only an id.
    EXPECT_TRUE(boxes[1]->toggle_message()->as<msg::SetBrushColorVariant>()->value);
    EXPECT_EQ(boxes[2]->label(), "Cyclic Color");
    EXPECT_TRUE(boxes[2]->toggle_message()->as<msg::SetBrushCyclicColor>()->value);

    in.tool = Tool{ToolKind::Spray, 0};
    in.settings.spray_density = 80;
    in.settings.spray_particle_size = 4.0f;
    const ui::Element spray = properties::view({}, in);
    // Spray keeps the brush's sliders and puts its two own ones between Size and Opacity.
    EXPECT_EQ(slider_labels(spray), (std::vector<std::string>{"Opacity", "Size", "Particle Size", "Density", "Opacity",
                                                              "Hardness", "Variant Amount", "Cyclic Speed"}));
    EXPECT_EQ(slider(spray, "Density")->value_text(), "Density: 80");
    EXPECT_TRUE(slider(spray, "Density")->logarithmic());
    EXPECT_EQ(slider(spray, "Particle Size")->value_text(), "Particle Size: 4.0 px");
    struct Density {
        float value;
        std::uint32_t sent;
    };
    // The density is sent as a whole number: 10.9 loses its fraction, negative values and NaN
    // become 0, and 5e9 stops at the largest 32-bit value. Converting such floats directly would
    // be undefined.
    for (const Density d : {Density{10.9f, 10u}, {-3.0f, 0u}, {NAN, 0u}, {5e9f, 4294967295u}})
        EXPECT_EQ(slider_message<msg::SetSprayDensity>(spray, "Density", d.value).value, d.sent) << d.value;
    EXPECT_FLOAT_EQ(slider_message<msg::SetSprayParticleSize>(spray, "Particle Size", 7.5f).value, 7.5f);
}

TEST(PropertiesPanel, FloodFillAndEyedropper) {
    properties::Input in = input_for(ToolKind::FloodFill);
    in.settings.flood_fill_tolerance = 300.0f;
    in.settings.selection_contiguous = false;
    const ui::Element root = properties::view({}, in);
    // The slider shows the stored 300 unchanged; the limit of 255 applies to what it sends.
    EXPECT_EQ(slider(root, "Tolerance")->value(), 300.0f);
    struct Case {
        float value;
        std::uint8_t sent;
    };
    // The payload is a byte. Values are cut to 0 through 255 and the fraction is dropped, not
    // rounded, so 254.9 sends 254.
    for (const Case c : {Case{300.0f, 255}, {254.9f, 254}, {-1.0f, 0}, {32.0f, 32}})
        EXPECT_EQ(slider_message<msg::SetFloodFillTolerance>(root, "Tolerance", c.value).value, c.sent) << c.value;
    const auto* box = ui::find_all<ui::Checkbox>(root).at(1);
    EXPECT_FALSE(box->is_checked());
    EXPECT_TRUE(box->toggle_message()->as<msg::SetSelectionContiguous>()->value);
    EXPECT_EQ(ui::text_content(frame_children(root)[2]), "Flood Fill Contiguous Click on canvas to fill area");
}

TEST(PropertiesPanel, VectorDrawingToolsSection) {
    struct Case {
        ToolKind tool;
        std::optional<std::string> extra;
    };
    // Rect, Star and Polygon add one slider each after the three that all these tools share; Line,
    // Arrow4 and Gear add none.
    for (const Case c : {Case{ToolKind::VectorRect, "Radius"}, {ToolKind::VectorStar, "Points"},
                         {ToolKind::VectorPolygon, "Sides"}, {ToolKind::VectorLine, std::nullopt},
                         {ToolKind::VectorArrow4, std::nullopt}, {ToolKind::VectorGear, std::nullopt}}) {
        std::vector<std::string> expected{"Opacity", "Stroke", "Opacity"};
        if (c.extra) expected.push_back(*c.extra);
        EXPECT_EQ(slider_labels(properties::view({}, input_for(c.tool))), expected) << int(c.tool);
    }

    properties::Input in = input_for(ToolKind::VectorStar);
    in.primary_color = pack_rgba(10, 20, 30, 255);
    in.secondary_color = pack_rgba(200, 100, 50, 128);
    // The corners run from right to left, yet the size reads 7 by 15: 10.7 and 3.2 lie 7.5 apart,
    // 5.0 and 20.9 lie 15.9 apart, and the fractions are dropped.
    in.shape_drag = properties::DragRect{10.7f, 5.0f, 3.2f, 20.9f};
    const ui::Element star = properties::view({}, in);
    EXPECT_TRUE(contains(ui::text_content(star), "Fill Color Stroke Color"));
    EXPECT_TRUE(ui::text_content(star).ends_with("Size 7\u00D715"));
    // The fill swatch comes first and takes the secondary colour with target 1; the stroke swatch
    // takes the primary one with target 0. The packed values include alpha, so the 128 must
    // survive.
    EXPECT_EQ(mouse_area_targets(star),
              (std::vector<std::string>{"1:" + std::to_string(in.secondary_color), "0:" + std::to_string(in.primary_color)}));
    // A number of points is whole and not negative, so 7.9 sends 7 and -2 sends 0.
    for (const auto [value, sent] : {std::pair{7.9f, 7u}, {-2.0f, 0u}})
        EXPECT_EQ(slider_message<msg::SetVectorPoints>(star, "Points", value).value, sent);
    EXPECT_FLOAT_EQ(slider_message<msg::SetVectorStrokeWidth>(star, "Stroke", 2.5f).value, 2.5f);
    EXPECT_TRUE(ui::find_all<ui::Checkbox>(star).at(1)->is_checked());
    // Filling is on by default, so a press sends false.
    EXPECT_FALSE(ui::find_all<ui::Checkbox>(star).at(1)->toggle_message()->as<msg::SetVectorFill>()->value);

    // Fill off: the fill swatch gives way to an empty line, the stroke stays.
    in.settings.vector_fill = false;
    // Without a drag the size line must be gone from the section.
    in.shape_drag.reset();
    const ui::Element unfilled = properties::view({}, in);
    EXPECT_FALSE(contains(ui::text_content(unfilled), "Fill Color"));
    EXPECT_EQ(mouse_area_targets(unfilled), (std::vector<std::string>{"0:" + std::to_string(in.primary_color)}));
    // Looks only at the tool's section, because Layer Info always has a size with the same sign in
    // it.
    EXPECT_FALSE(contains(ui::text_content(frame_children(unfilled)[2]), "\u00D7"));
}

TEST(PropertiesPanel, SelectedShapeProperties) {
    shape::Heart heart;
    heart.angle = 0.5f;
    heart.fill = true;
    heart.fill_color = {1, 2, 3, 255};
    heart.color = {9, 8, 7, 255};
    heart.hardness = 0.4f;
    // Differs from the other heart only in its name, so the two rows show what a name changes in
    // the heading.
    shape::Heart named = heart;
    named.name = "Love";
    shape::FreePath path;
    path.pts.resize(12);
    path.fill = true;  // never shown for a free path
    shape::SvgShape gear;
    gear.kind = "gear";
    const std::vector<VectorShape> shapes = {path, shape::Rect{}, heart, named, gear};

    properties::Input in = input_for(ToolKind::VectorSelect);
    in.layer.id = 44;
    in.shapes = shapes;
    struct Case {
        std::size_t index;
        std::string_view head;
    };
    // An unnamed shape is shown by its kind and its position counted from one, so index 2 reads
    // "Heart #3". A name replaces both. A free path adds its number of points, and an SVG shape
    // goes by its own kind string.
    for (const Case c : {Case{0, "Shape Properties Shape Path (12 pts) #1 Type Free Path"},
                         {1, "Shape Properties Shape Rect #2 Type Rect"},
                         {2, "Shape Properties Shape Heart #3 Type Heart"},
                         {3, "Shape Properties Shape Love Type Heart"},
                         {4, "Shape Properties Shape gear #5 Type gear Edit SVG"}}) {
        in.selected_shape = c.index;
        const ui::Element root = properties::view({}, in);
        EXPECT_TRUE(ui::text_content(frame_children(root)[2]).starts_with(c.head)) << ui::text_content(root);
        const ui::Button* edit = ui::find_button(root, "Edit SVG");
        // Only the SVG shape offers the editor; for the others the button must be missing
        // altogether.
        EXPECT_EQ(edit != nullptr, c.index == 4);
    }

    in.selected_shape = 4;
    const ui::Element svg = properties::view({}, in);
    const auto* open = ui::find_button(svg, "Edit SVG")->message()->as<msg::OpenSvgEditor>();
    EXPECT_EQ(open->layer_id, 44u);
    // The message carries the index counted from zero, while the heading of the same shape says
    // #5.
    EXPECT_EQ(open->shape, 4u);

    in.selected_shape = 0;
    const ui::Element free_path = properties::view({}, in);
    // A free path has no angle to show, so the slider rests at 0. Although its fill flag is set,
    // the box is clear and only the stroke swatch remains.
    EXPECT_EQ(slider(free_path, "Angle")->value(), 0.0f);
    EXPECT_FALSE(ui::find_all<ui::Checkbox>(free_path).at(1)->is_checked());
    EXPECT_EQ(mouse_area_targets(free_path).size(), 1u);

    in.selected_shape = 2;
    const ui::Element h = properties::view({}, in);
    // Shapes keep their angle in radians and the slider works in degrees: 0.5 times 180 divided by
    // pi is 28.64789. The message stays in degrees, so -45 is sent as it is.
    EXPECT_NEAR(slider(h, "Angle")->value(), 28.647890f, 1e-4f);
    EXPECT_EQ(slider(h, "Angle")->unit(), "\u00B0");
    EXPECT_FLOAT_EQ(slider_message<msg::SetVectorAngle>(h, "Angle", -45.0f).degrees, -45.0f);
    EXPECT_FLOAT_EQ(slider_message<msg::SetShapeHardness>(h, "Hardness", 0.9f).value, 0.9f);
    EXPECT_EQ(slider(h, "Hardness")->value_text(), "Hardness: 40%");
    // A selected shape's swatches open the selector with targets 2 and 3 and the shape's own
    // colours, where the drawing tools use 1 and 0 with the application's colours.
    EXPECT_EQ(mouse_area_targets(h),
              (std::vector<std::string>{"2:" + std::to_string(mesk::protocol::pack_color({1, 2, 3, 255})),
                                        "3:" + std::to_string(mesk::protocol::pack_color({9, 8, 7, 255}))}));

    // An index the list no longer has falls back to the hint.
    for (const std::size_t stale : {std::size_t{5}, std::size_t{99}}) {
        in.selected_shape = stale;
        EXPECT_EQ(ui::text_content(frame_children(properties::view({}, in))[2]), "Vector Select Click a shape on canvas");
    }
}

TEST(PropertiesPanel, TextSectionWithoutAnEdit) {
    properties::Input in = input_for(ToolKind::Text);
    in.settings.text_origin = TextOrigin::Center;
    const ui::Element raster = properties::view({}, in);
    const std::string text = ui::text_content(frame_children(raster)[2]);
    EXPECT_TRUE(text.starts_with("\u25A0 Text Properties Transform origin")) << text;
    EXPECT_TRUE(text.ends_with("Click on canvas with the Text tool to place text")) << text;
    // The anchor grid: the fifth cell marked; a press sends its index.
    std::vector<std::string> marks;
    // The walk covers the whole view, so it also shows that the nine cells are the only buttons
    // while no edit is running.
    for (const auto* b : ui::find_all<ui::Button>(raster)) {
        marks.push_back(ui::text_content(ui::Element(*b)));
        // The mark is already stored when this runs, so the size less one is the cell's own index,
        // which must equal the origin's enum value.
        EXPECT_EQ(int(b->message()->as<msg::SetTextOrigin>()->origin), int(marks.size() - 1));
    }
    EXPECT_EQ(marks, (std::vector<std::string>{"\u25CB", "\u25CB", "\u25CB", "\u25CB", "\u25CF", "\u25CB", "\u25CB",
                                               "\u25CB", "\u25CB"}));
    // When the active layer is a text layer, the closing hint names it by id instead of asking for
    // a click to place text.
    in.layer.kind = mesk::protocol::LayerType::Text;
    in.layer.id = 7;
    EXPECT_TRUE(ui::text_content(properties::view({}, in))
                    .ends_with("Selected text layer 7 (select Text tool and click to edit)"));
}

TEST(PropertiesPanel, TextSectionDuringAnEdit) {
    // Only the first warp is shown, so Wave must not replace Arc, and the extrusion placed ahead
    // of it must not hide it.
    const std::vector<TextEffect> effects = {mesk::protocol::text_effect::Extrude3D{},
                                             mesk::protocol::text_effect::Warp{"Arc", 37.6f},
                                             mesk::protocol::text_effect::Warp{"Wave", 3.0f}};
    const std::vector<std::string> fonts = {"default", "DejaVu Sans", "Noto Serif"};
    properties::TextEditSummary edit;
    edit.text = "Hello";
    edit.font = "Noto Serif";
    edit.size = 48.0f;
    edit.angle = 12.0f;
    // Plain numbers, not enums: 3 stands for Justify and 1 for Vertical, as the highlighted
    // buttons below confirm.
    edit.alignment = 3;
    edit.orientation = 1;
    edit.color = pack_rgba(255, 0, 0, 255);
    edit.effects = effects;
    properties::Input in = input_for(ToolKind::Text);
    in.font_names = fonts;
    // Both typed texts differ from the edit's 48 and 12 on purpose: the fields must show the raw
    // text, even one that is no number, while the sliders follow the edit.
    in.text_size_input = "250";
    in.text_angle_input = "abc";
    in.text_edit = edit;
    const ui::Element root = properties::view({}, in);
    const std::string text = ui::text_content(frame_children(root)[2]);
    // The two spaces come from an empty status line, as the edit names neither a live layer nor
    // one being edited.
    EXPECT_TRUE(text.starts_with("\u25A0 Text Properties  Font:")) << text;
    EXPECT_TRUE(contains(text, "Warp: Arc amount: 38 3D Extrude: Stored Accept Cancel")) << text;

    // Status line by what the edit works on.
    properties::Input live = in;
    live.text_edit->live_layer = 3;
    EXPECT_TRUE(ui::text_content(properties::view({}, live)).contains("Text Properties Accept to create text layer Font:"));
    // The live layer is still set here, so this also shows that the layer being edited takes
    // precedence.
    live.text_edit->editing_layer = 12;
    EXPECT_TRUE(ui::text_content(properties::view({}, live)).contains("Text Properties Re-editing layer 12 Font:"));

    // Value fields show the typed texts and send what is typed; the content
    // field sends its whole text.
    const auto fields = ui::find_all<ui::TextInput>(root);
    // They come in the order size, angle, content.
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0]->value(), "250");
    EXPECT_EQ(fields[1]->value(), "abc");
    EXPECT_EQ(fields[2]->value(), "Hello");
    // The view does not parse or correct what is typed; "30x" goes out whole.
    EXPECT_EQ(fields[0]->message_for_input("30x")->as<msg::TextSizeInput>()->text, "30x");
    EXPECT_EQ(fields[1]->message_for_input("-90")->as<msg::TextAngleInput>()->text, "-90");
    EXPECT_EQ(fields[2]->message_for_input("Hello!")->as<msg::TextContentInput>()->text, "Hello!");
    EXPECT_EQ(fields[2]->submit_message(), nullptr);

    // Only Justify and Vertical are highlighted, on the theme's accent;
    // presses send the labels.
    const ui::Color selected = in.palette.accent;
    for (const char* name : {"Left", "Center", "Right", "Justify", "Horizontal", "Vertical"}) {
        const ui::Button* b = ui::find_button(root, name);
        ASSERT_NE(b, nullptr) << name;
        const bool on = std::string_view(name) == "Justify" || std::string_view(name) == "Vertical";
        EXPECT_EQ(b->style_for(ui::ButtonStatus::Active).background == selected, on) << name;
        // Each of these buttons carries one of two message types, so one of the pointers is null,
        // and the name is read from the other.
        const auto* align = b->message()->as<msg::SetTextAlignment>();
        const auto* orient = b->message()->as<msg::SetTextOrientation>();
        EXPECT_EQ(align ? align->name : orient->name, name);
    }
    // The choices follow the theme in every preset, and their labels read.
    for (std::uint8_t preset = 0; preset < kThemePresetCount; ++preset) {
        properties::Input themed = in;
        themed.palette = ThemePalette::for_preset(preset);
        const ui::Element v = properties::view({}, themed);
        for (const auto& [name, on] : {std::pair{"Justify", true}, std::pair{"Left", false}}) {
            const ui::ButtonStyle st = ui::find_button(v, name)->style_for(ui::ButtonStatus::Active);
            // A choice that is not selected still has a background of its own, taken from the
            // theme's pressed colour.
            EXPECT_EQ(*st.background, on ? themed.palette.accent : themed.palette.pressed_bg)
                << name << " in preset " << int(preset);
            // 4.5 to 1 is the WCAG AA minimum for text of normal size.
            EXPECT_GE(contrast_ratio(st.text_color, *st.background), 4.5f) << name << " in preset " << int(preset);
        }
    }
    // A number that matches no alignment highlights none of the four buttons, instead of falling
    // back to one of them.
    live.text_edit->alignment = 9;
    for (const char* name : {"Left", "Center", "Right", "Justify"})
        EXPECT_NE(ui::find_button(properties::view({}, live), name)->style_for(ui::ButtonStatus::Active).background,
                  selected);

    // The warp button has no action; Accept and Cancel have theirs.
    EXPECT_FALSE(ui::find_button(root, "Arc")->is_enabled());
    EXPECT_NE(ui::find_button(root, "Accept")->message()->as<msg::AcceptTextEdit>(), nullptr);
    EXPECT_NE(ui::find_button(root, "Cancel")->message()->as<msg::CancelTextEdit>(), nullptr);

    // The font list, the colour swatch and the two sliders.
    const auto* list = ui::find_all<ui::PickList>(root).at(0);
    // The selection is the position of the edit's font in the names passed in: "Noto Serif" is at
    // 2. The message carries the name and not the index.
    EXPECT_EQ(list->selected(), std::optional<std::size_t>(2));
    EXPECT_EQ(list->message_for(1).as<msg::SetTextFont>()->name, "DejaVu Sans");
    EXPECT_EQ(mouse_area_targets(root), (std::vector<std::string>{"7:" + std::to_string(edit.color)}));
    // These are plain sliders, a different type from the labelled ones the helpers look for, so
    // the layer's Opacity is not among them and the list holds just size and angle.
    const auto sliders = ui::find_all<ui::Slider>(root);
    ASSERT_EQ(sliders.size(), 2u);
    EXPECT_EQ(sliders[0]->value(), 48.0f);
    EXPECT_FLOAT_EQ(sliders[0]->message_for(30.0f).as<msg::SetTextSize>()->value, 30.0f);
    EXPECT_EQ(sliders[1]->value(), 12.0f);
    EXPECT_FLOAT_EQ(sliders[1]->message_for(-90.0f).as<msg::SetTextAngle>()->value, -90.0f);
    // A size past the end of the slider is shown at its top, 200.
    live.text_edit->size = 250.0f;
    EXPECT_EQ(ui::find_all<ui::Slider>(properties::view({}, live)).at(0)->value(), 200.0f);

    // A font the list lacks is still shown; no effects read as None.
    properties::Input other = in;
    other.text_edit->font = "Comic Mono";
    other.text_edit->effects = {};
    const ui::Element bare = properties::view({}, other);
    const auto* unlisted = ui::find_all<ui::PickList>(bare).at(0);
    // The list marks no entry, so another font is not presented as the chosen one.
    EXPECT_EQ(unlisted->selected(), std::nullopt);
    EXPECT_TRUE(ui::text_content(bare).contains("Warp: None amount: 0 3D Extrude: None"));
}

TEST(PropertiesPanel, WarpAmountRoundsHalvesToEven) {
    // With halves rounded up, 2.5 would read 3; to even it reads 2, while 3.5 reads 4 either way.
    // A small negative amount keeps its sign, so -0.4 reads "-0".
    for (const auto [amount, shown] : {std::pair{2.5f, "amount: 2"}, {3.5f, "amount: 4"}, {-0.4f, "amount: -0"}}) {
        const std::vector<TextEffect> effects = {mesk::protocol::text_effect::Warp{"Arc", amount}};
        properties::Input in = input_for(ToolKind::Text);
        in.text_edit = properties::TextEditSummary{};
        in.text_edit->effects = effects;
        EXPECT_TRUE(ui::text_content(properties::view({}, in)).contains(shown)) << amount;
    }
}

TEST(PropertiesPanel, SelectionAndMagicWand) {
    properties::Input in = input_for(ToolKind::Select);
    // The canvas size is needed here because selections are clipped to it.
    in.canvas_width = 200;
    in.canvas_height = 150;
    struct Case {
        std::optional<properties::DragRect> drag;
        std::string_view shown;
    };
    // The size of the selection the drag makes: both corner pixels, clipped.
    for (const Case& c : {Case{std::nullopt, "Selection Drag on canvas"},
                          {properties::DragRect{10.5f, 20.0f, 3.0f, 120.9f}, "Selection Size 8\u00D7101"},
                          {properties::DragRect{-5.0f, -3.0f, 300.0f, 400.0f}, "Selection Size 200\u00D7150"},
                          {properties::DragRect{4.0f, 4.0f, 4.0f, 4.0f}, "Selection Size 0\u00D70"},
                          {properties::DragRect{0.0f, NAN, 1e10f, 1.0f}, "Selection Size 0\u00D70"}}) {
        in.selection_drag = c.drag;
        // For the first drag, columns 3 to 10 make 8 and rows 20 to 120 make 101. The second
        // covers more than the canvas and is cut to 200 by 150. A drag that has not moved gives 0
        // by 0 and not a single pixel, and so does one with a NaN corner.
        EXPECT_EQ(ui::text_content(frame_children(properties::view({}, in))[2]), c.shown);
    }

    // Both tools must show the same section and send the same messages.
    for (const ToolKind tool : {ToolKind::MagicWand, ToolKind::SmartSelect}) {
        properties::Input wand = input_for(tool);
        wand.settings.magic_wand_tolerance = 16.0f;
        wand.settings.selection_contiguous = false;
        wand.settings.selection_anti_alias = true;
        const ui::Element root = properties::view({}, wand);
        EXPECT_EQ(ui::text_content(frame_children(root)[2]),
                  "Magic Wand Contiguous Anti-alias Click on canvas to select area");
        EXPECT_EQ(slider(root, "Tolerance")->value_text(), "Tolerance: 16");
        EXPECT_EQ(slider_message<msg::SetMagicWandTolerance>(root, "Tolerance", 255.0f).value, 255);
        // The tolerance is sent as a byte, so 400 is held at 255, the same as the top value
        // itself.
        EXPECT_EQ(slider_message<msg::SetMagicWandTolerance>(root, "Tolerance", 400.0f).value, 255);
        const auto boxes = ui::find_all<ui::Checkbox>(root);
        // Visibility comes first, then contiguous and anti-alias. Those two start in opposite
        // states, so a mix-up between them would show.
        ASSERT_EQ(boxes.size(), 3u);
        EXPECT_FALSE(boxes[1]->is_checked());
        EXPECT_TRUE(boxes[1]->toggle_message()->as<msg::SetSelectionContiguous>()->value);
        EXPECT_TRUE(boxes[2]->is_checked());
        EXPECT_FALSE(boxes[2]->toggle_message()->as<msg::SetSelectionAntiAlias>()->value);
    }
}

// No expectation is made about the pictures; the test only needs both views to be built, rendered
// and written without trouble.
TEST(PropertiesPanel, Pictures) {
    const std::vector<std::string> fonts = {"default", "DejaVu Sans"};
    const std::vector<TextEffect> effects = {mesk::protocol::text_effect::Warp{"Arc", 37.6f}};
    properties::Input text = input_for(ToolKind::Text);
    text.layer = {.id = 3, .name = "Title", .kind = mesk::protocol::LayerType::Text, .width = 640, .height = 480};
    text.font_names = fonts;
    text.text_size_input = "48";
    text.text_angle_input = "0";
    // The live layer has the same id as the active layer, as while a new text layer is being
    // typed.
    text.text_edit = properties::TextEditSummary{.live_layer = 3, .text = "Hello", .font = "DejaVu Sans",
                                                 .effects = effects, .size = 48.0f, .alignment = 1};
    test::write_panel_picture(properties::view({}, text), {280, 900}, "properties-text-edit");

    // Fill, outline and stroke are given clearly different values, so the swatches and sliders can
    // be told apart in the picture.
    shape::Star star;
    star.fill = true;
    star.fill_color = {240, 200, 40, 255};
    star.color = {30, 30, 30, 255};
    star.stroke = 3.0f;
    star.angle = 0.3f;
    const std::vector<VectorShape> shapes = {star};
    properties::Input select = input_for(ToolKind::VectorSelect);
    select.layer = {.id = 9, .name = "Shapes", .kind = mesk::protocol::LayerType::Vector, .width = 640, .height = 480};
    select.shapes = shapes;
    // Without an index the section would show only its hint and none of the star's properties.
    select.selected_shape = 0;
    test::write_panel_picture(properties::view({}, select), {280, 560}, "properties-vector-select");
}
