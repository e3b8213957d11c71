// The vector tools' sections: "Vector Shape" for the fifteen drawing tools
// (the options of the next shape) and, for Vector Select, the properties of
// the selected shape or a hint.
#include "messages/shapes.hpp"
#include "settings/control_ranges.hpp"
#include "dialogs/svg_editor/open_button.hpp"
#include "messages/vector_settings.hpp"
#include "panels/properties/sections.hpp"
#include "panels/properties/swatch.hpp"
#include "shapes/shape_look.hpp"
#include "widgets/plain_slider.hpp"

#include <mesk/support/angles.hpp>
#include <mesk/support/numeric.hpp>
#include <mesk/ui/button.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/space.hpp>

#include <array>
#include <cmath>
#include <fmt/format.h>

namespace mesk::ordra_gui::panels::properties {

namespace {

using protocol::ShapeKind;
using protocol::VectorShape;
namespace shape = protocol::shape;

// A section title at the plain panel text size, one step smaller than `heading_text`; the drawing
// tools' section uses it for its row names as well.
ui::Text title(std::string text, const UiMetrics& m) {
    return sections::label(std::move(text), m.panel_text_size).font(m.font);
}

// The caller passes a finished text, so each section keeps its own text style. Both send the same
// message, which doesn't say whether a selected shape or the next one is meant.
ui::Element fill_row(ui::Text name, bool fill) {
    return ui::row(std::move(name), sections::small_checkbox(fill, [](bool on) { return msg::SetVectorFill{.value = on}; }))
        .spacing(4.0f)
        .align_y(ui::Alignment::Center);
}

// `index` is the shape's position in `in.shapes` and must belong to `s`, since the list label and
// the SVG editor button use it to identify the shape. The slider messages carry only a value, so
// the receiver has to know which shape is selected.
ui::Element shape_properties(const Input& in, const VectorShape& s, std::size_t index) {
    const shapes::ShapeLook look = shapes::shape_look(s);
    const ThemePalette& p = in.palette;
    ui::Column c;
    c.spacing(4.0f);
    c.push(sections::heading_text("Shape Properties", in.metrics));
    c.push(ui::row(sections::body_text("Shape", in.metrics),
                   sections::body_text(shapes::shape_list_label(s, index), in.metrics))
               .spacing(4.0f));
    c.push(
        ui::row(sections::body_text("Type", in.metrics), sections::body_text(shapes::shape_kind_label(s), in.metrics))
            .spacing(4.0f));
    // Other kinds get an empty text in the button's place, so the number of rows stays the same
    // when the selection changes kind.
    if (s.kind() == ShapeKind::SvgShape) c.push(svg_editor::edit_svg_button(in.layer.id, index, p));
    else c.push(sections::body_text("", in.metrics));
    c.push(panel_slider("Stroke", look.stroke, controls::kStrokeWidth.pair(), 0.5f, "px", 1, p, in.metrics,
                        [](float v) { return msg::SetVectorStrokeWidth{.value = v}; }));
    c.push(panel_slider("Opacity", look.opacity, {0.0f, 1.0f}, 0.01f, "%", 0, p, in.metrics,
                        [](float v) { return msg::SetVectorOpacity{.value = v}; }));
    c.push(panel_slider("Hardness", look.hardness, {0.0f, 1.0f}, 0.01f, "%", 0, p, in.metrics,
                        [](float v) { return msg::SetShapeHardness{.value = v}; }));
    // The shape stores radians, but the slider and its message use degrees: a quarter turn, about
    // 1.571, shows as 90°.
    c.push(panel_slider("Angle", look.angle * kDegreesPerRadian, controls::kAngleDegrees.pair(), 1.0f, "\u00B0", 0, p,
                        in.metrics, [](float v) { return msg::SetVectorAngle{.degrees = v}; }));
    c.push(fill_row(sections::body_text("Fill", in.metrics), look.fill));
    // The fill colour is offered only while the fill is on; otherwise an empty text takes its
    // place. The look holds unpacked colours and `swatch_button` takes packed ones, hence the
    // conversion.
    if (look.fill)
        c.push(swatch_button(protocol::pack_color(look.fill_color), "Fill Color", ColorPickerTarget::ShapeFill,
                             in.metrics));
    else c.push(sections::body_text("", in.metrics));
    c.push(swatch_button(protocol::pack_color(look.color), "Stroke Color", ColorPickerTarget::ShapeStroke, in.metrics));
    return c;
}

}  // namespace

// The absolute differences make the result independent of the drag direction and keep negative
// numbers out of the unsigned cast: a drag from (100, 80) to (40, 120) gives 60×40.
std::string drag_size_text(const DragRect& r) {
    return fmt::format("{}\u00D7{}", saturating_cast<std::uint32_t>(std::fabs(r.x2 - r.x1)),
                       saturating_cast<std::uint32_t>(std::fabs(r.y2 - r.y1)));
}

namespace sections {

// The values come from the tool settings, not from a shape, so this section works with nothing
// selected.
ui::Element vector_shape_section(const Input& in) {
    const ToolSettings& ts = in.settings;
    const ThemePalette& p = in.palette;
    const UiMetrics& m = in.metrics;
    ui::Column c;
    c.spacing(4.0f);
    c.push(title("Vector Shape", m));
    c.push(panel_slider("Stroke", ts.vector_stroke_width, controls::kStrokeWidth.pair(), 0.5f, "px", 1, p, in.metrics,
                        [](float v) { return msg::SetVectorStrokeWidth{.value = v}; }));
    c.push(panel_slider("Opacity", ts.vector_opacity, {0.0f, 1.0f}, 0.01f, "%", 0, p, in.metrics,
                        [](float v) { return msg::SetVectorOpacity{.value = v}; }));
    c.push(fill_row(title("Fill", m), ts.vector_fill));
    // New shapes are filled with the secondary colour and stroked with the primary one. These
    // swatches therefore target the background and foreground colours, where the selected shape's
    // swatches target the shape's own.
    if (ts.vector_fill)
        c.push(swatch_button(in.secondary_color, "Fill Color", ColorPickerTarget::Background, in.metrics));
    else c.push(label("", m.panel_text_size));
    c.push(swatch_button(in.primary_color, "Stroke Color", ColorPickerTarget::Foreground, in.metrics));
    // Only these three tools have an option of their own; the other tools add no row.
    switch (in.tool.kind) {
        case protocol::ToolKind::VectorRect:
            c.push(panel_slider("Radius", ts.vector_radius, controls::kCornerRadius.pair(), 1.0f, "px", 1, p,
                                in.metrics, [](float v) { return msg::SetVectorRadius{.value = v}; }));
            break;
        // The slider works in floats, so the whole-number count is converted on the way in and
        // cast back for the message; the step of 1 matches whole points. Sides below work the same
        // way.
        case protocol::ToolKind::VectorStar:
            c.push(
                panel_slider("Points", static_cast<float>(ts.vector_points), {3.0f, 20.0f}, 1.0f, "", 0, p, in.metrics,
                             [](float v) { return msg::SetVectorPoints{.value = saturating_cast<std::uint32_t>(v)}; }));
            break;
        case protocol::ToolKind::VectorPolygon:
            c.push(
                panel_slider("Sides", static_cast<float>(ts.vector_sides), {3.0f, 12.0f}, 1.0f, "", 0, p, in.metrics,
                             [](float v) { return msg::SetVectorSides{.value = saturating_cast<std::uint32_t>(v)}; }));
            break;
        default: break;
    }
    // The size exists only during a drag. Being last, it can appear and vanish without moving the
    // controls above it.
    if (in.shape_drag) {
        c.push(ui::Rule::horizontal(1.0f));
        c.push(ui::row(title("Size", m), label(drag_size_text(*in.shape_drag), m.small_text_size).font(m.font))
                   .spacing(4.0f));
    }
    return c;
}

// The index is checked against the current list before use, so one left over from a longer list
// falls back to the hint: index 3 with three shapes is already out of range. The test for a
// selection must come first, because the second one dereferences it.
ui::Element vector_select_section(const Input& in) {
    if (in.selected_shape && *in.selected_shape < in.shapes.size())
        return shape_properties(in, in.shapes[*in.selected_shape], *in.selected_shape);
    return ui::column(heading_text("Vector Select", in.metrics), body_text("Click a shape on canvas", in.metrics))
        .spacing(4.0f);
}

}  // namespace sections
}  // namespace mesk::ordra_gui::panels::properties
