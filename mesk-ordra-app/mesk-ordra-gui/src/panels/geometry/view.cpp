// The Geometry panel: a header, the shape rows (newest on top) with the
// raise, lower and delete buttons, the path boolean section for two or more
// shapes, and the geometry section of the selected shape.
#include "panels/geometry/view.hpp"

#include "dialogs/svg_editor/open_button.hpp"
#include "messages/history.hpp"
#include "messages/shapes.hpp"
#include "panels/color_picker/widgets.hpp"
#include "panels/panel_style.hpp"
#include "shapes/shape_look.hpp"
#include "widget_messages/converters.hpp"
#include "widgets/bordered_box.hpp"

#include <mesk/ui/beside_or_below.hpp>
#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/pick_list.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/text_input.hpp>
#include <mesk/ui/wrap.hpp>

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

namespace mesk::ordra_gui::panels::geometry {

namespace {

using protocol::ShapeKind;
using protocol::VectorShape;
namespace shape = protocol::shape;

// shape_list_height repeats this 1.3 when it computes the height of a row, so both must change
// together or the list would cut its rows.
const ui::LineHeight kLine = ui::LineHeight::relative(1.3f);

// The panel's texts are made for its default text size (13) and follow the
// panel text size `t`.
ui::Text label(std::string text, float t) { return ui::text(std::move(text)).size(t).line_height(kLine); }

// A width or size made for the default text, at `t`.
float scaled(float default_width, float t) { return default_width * t / 13.0f; }

// The columns that use this set no spacing of their own, so each distance between sections is one
// of these spacers.
ui::Element gap(float height) { return ui::Space::with_height(ui::Length::fixed(height)); }

// Rows, buttons and operand lists of the shape list.
ui::Element small_button(std::string text, ui::Msg message, ui::Padding padding, float t) {
    ui::Button b(label(std::move(text), t));
    b.padding(padding);
    b.on_press(std::move(message));
    return b;
}

// These two kinds get neither the Fill check box nor its colour swatch in geometry_section.
bool shows_fill(ShapeKind k) { return k != ShapeKind::Line && k != ShapeKind::FreePath; }

ui::Element swatch(const protocol::Color& c, std::string text, ColorPickerTarget target, float t) {
    // Named at the panel text size, as "Fill" beside its check box is.
    return color_picker::color_swatch_button(Rgba8{c[0], c[1], c[2], c[3]}, std::move(text), target, 0, t);
}

ui::Element cap_row(std::string name, protocol::LineCap cap, bool start, float t) {
    std::vector<std::string> options(cap_labels.begin(), cap_labels.end());
    // The enum's value serves as the index into cap_labels, so the labels must stand in the enum's
    // order. A value past the last label leaves the list without a choice.
    const auto selected = static_cast<std::size_t>(cap);
    ui::PickList list(options, selected < options.size() ? std::optional(selected) : std::nullopt,
                      [options, start](std::size_t i) {
                          // The pick list reports an index while the converters look up a label,
                          // so the index is turned back into its text; one out of range becomes an
                          // empty text. `options` is captured by value because the callback runs
                          // after this function has returned.
                          const std::string_view chosen = i < options.size() ? options[i] : std::string_view{};
                          return start ? widget_messages::line_cap_start_message(options, chosen)
                                       : widget_messages::line_cap_end_message(options, chosen);
                      });
    list.width(ui::Length::fill()).text_size(t).padding(ui::Padding(5.0f, 10.0f));
    // The name's column grows with the text, from 48 at size 13 to 96 at size 26, so the Start and
    // End lists begin at the same place.
    return ui::row(ui::container(label(std::move(name), t)).width(ui::Length::fixed(scaled(48.0f, t))), std::move(list))
        .spacing(4.0f)
        .align_y(ui::Alignment::Center);
}

ui::Element operand_list(const std::vector<std::string>& captions, std::optional<std::size_t> chosen, bool first,
                         const ThemePalette& palette, float t) {
    const std::size_t n = captions.size();
    // An operand index can outlast the shapes it was chosen from: with three shapes, an index of 3
    // or more shows the placeholder instead of a caption.
    ui::PickList list(captions, chosen && *chosen < n ? chosen : std::nullopt, [captions, first](std::size_t i) {
        const std::string_view text = i < captions.size() ? captions[i] : std::string_view{};
        return first ? widget_messages::boolean_operand_a_message(captions, text)
                     : widget_messages::boolean_operand_b_message(captions, text);
    });
    list.placeholder(first ? "Shape A" : "Shape B")
        .text_size(t)
        .padding(ui::Padding(5.0f, 10.0f))
        .width(ui::Length::fill());
    return ui::container(std::move(list)).width(ui::Length::fill()).style(picker_frame_style(palette));
}

ui::Element boolean_section(const Input& in) {
    const float t = in.metrics.panel_text_size;
    std::vector<std::string> captions;
    captions.reserve(in.shapes.size());
    // Captions are pushed in shape order, so a caption's position is the shape's index, which is
    // what operand_list compares `shape_a` and `shape_b` with.
    for (std::size_t i = 0; i < in.shapes.size(); ++i) captions.push_back(shape_label(in.shapes, i));
    ui::Column c;
    c.push(gap(8.0f));
    c.push(section_header("PATH BOOLEAN", in.palette, t));
    c.push(gap(4.0f));
    // Side by side where each list keeps room for a shape's name, else one
    // above the other.
    ui::Element a = operand_list(captions, in.shape_a, true, in.palette, t);
    ui::Element b = operand_list(captions, in.shape_b, false, in.palette, t);
    const auto plus = [&] { return ui::container(label(" + ", t)); };
    // Two lists of 100, 20 for the plus sign and the row's two gaps of 4: 228 at text size 13, 448
    // at 26. Only the 8 for the gaps stays fixed, as the spacing does not scale.
    const float beside = 2.0f * scaled(100.0f, t) + scaled(20.0f, t) + 8.0f;
    // Both arrangements are built up front from the same two lists, so `a` and `b` must not be
    // moved into the first one. The plus sign is made anew for each, since the column also
    // stretches and centres it.
    c.push(ui::beside_or_below(
        ui::row(a, plus(), b).spacing(4.0f).align_y(ui::Alignment::Center),
        ui::column(a, plus().width(ui::Length::fill()).align_x(ui::Alignment::Center), b).spacing(2.0f), beside));
    c.push(gap(4.0f));
    // A narrow pane at large text takes the buttons on two lines.
    ui::Wrap ops;
    ops.spacing(4.0f).line_spacing(4.0f);
    // A name's position is sent as the operation number (Union 0, Intersect 1, Subtract 2, Xor 3),
    // so reordering the names changes what the buttons do.
    constexpr std::array<std::string_view, 4> kOps = {"Union", "Intersect", "Subtract", "Xor"};
    for (std::size_t i = 0; i < kOps.size(); ++i)
        ops.push(small_button(std::string(kOps[i]), msg::PathBoolean{.operation = static_cast<std::uint8_t>(i)},
                              ui::Padding(3.0f, 8.0f), t));
    c.push(std::move(ops));
    return c;
}

// `s` must be less than the number of shapes, as it is used here without a check; view tests it
// before the call.
ui::Element geometry_section(const Input& in, std::size_t s) {
    const VectorShape& sh = in.shapes[s];
    const ThemePalette& p = in.palette;
    const shapes::ShapeLook look = shapes::shape_look(sh);
    const protocol::ShapeBox box = sh.coords();
    const UiMetrics& m = in.metrics;
    const float t = m.panel_text_size;
    ui::Column c;
    c.push(gap(8.0f));
    // The heading counts from one, while the messages below carry the zero-based `s`: shape 0 is
    // titled [#1].
    c.push(section_header(fmt::format("GEOMETRY [#{}]", s + 1), p, t));
    c.push(gap(4.0f));
    // Each edit sends the whole text at once, together with the shape's index. Submitting the
    // field sends SliderReleased and not the name again.
    c.push(
        ui::row(ui::container(label("Name", t)).width(ui::Length::fixed(scaled(42.0f, t))),
                ui::text_input("Shape name", sh.name())
                    .size(t)
                    .on_input([s](std::string text) { return msg::RenameShape{.shape = s, .name = std::move(text)}; })
                    .on_submit(msg::SliderReleased{}))
            .spacing(4.0f)
            .align_y(ui::Alignment::Center));
    c.push(gap(4.0f));
    if (sh.kind() == ShapeKind::SvgShape) {
        c.push(svg_editor::edit_svg_button(in.layer_id, s, p));
        c.push(gap(4.0f));
    }
    // Unlike RenameShape, the coordinate messages and the fill, opacity and hardness ones below
    // carry a value but no shape index.
    c.push(geometry_slider("X1", box.x1, -2000.0f, 5000.0f, [](float v) { return msg::SetShapeX1{.value = v}; }, p, m));
    c.push(geometry_slider("Y1", box.y1, -2000.0f, 5000.0f, [](float v) { return msg::SetShapeY1{.value = v}; }, p, m));
    c.push(geometry_slider("X2", box.x2, -2000.0f, 5000.0f, [](float v) { return msg::SetShapeX2{.value = v}; }, p, m));
    c.push(geometry_slider("Y2", box.y2, -2000.0f, 5000.0f, [](float v) { return msg::SetShapeY2{.value = v}; }, p, m));
    // The corners may stand in either order, so the sizes are absolute differences: X1 = 300 and
    // X2 = 100 read as a width of 200.
    c.push(label(fmt::format("Size: {:.0f} x {:.0f}", std::fabs(box.x2 - box.x1), std::fabs(box.y2 - box.y1)), t)
               .color(p.text_secondary));
    if (shows_fill(sh.kind())) {
        c.push(gap(4.0f));
        // The check box has an empty caption and the word stands beside it as a label, which
        // follows the panel text size while the box stays at 16.
        c.push(ui::row(ui::checkbox("", look.fill).size(16.0f).spacing(8.0f).on_toggle([](bool on) {
                   return msg::SetShapeFill{.value = on};
               }),
                       label("Fill", t))
                   .spacing(4.0f)
                   .align_y(ui::Alignment::Center));
        // The fill colour can be picked only while the fill is on; the stroke swatch below has no
        // such condition.
        if (look.fill) {
            c.push(gap(2.0f));
            c.push(swatch(look.fill_color, "Fill", ColorPickerTarget::ShapeFill, t));
        }
    }
    c.push(gap(4.0f));
    c.push(swatch(look.color, "Stroke", ColorPickerTarget::ShapeStroke, t));
    c.push(gap(4.0f));
    c.push(fraction_slider("Opacity", look.opacity, [](float v) { return msg::SetShapeOpacity{.value = v}; }, p, m));
    c.push(fraction_slider("Hardness", look.hardness, [](float v) { return msg::SetShapeHardness{.value = v}; }, p, m));
    // The cap fields are read from the Line alternative of the variant, so the other kinds get no
    // caps section.
    if (const auto* line = std::get_if<shape::Line>(&sh)) {
        c.push(gap(4.0f));
        c.push(section_header("LINE CAPS", p, t));
        c.push(gap(2.0f));
        c.push(cap_row("Start", line->cap_start, true, t));
        c.push(gap(2.0f));
        c.push(cap_row("End", line->cap_end, false, t));
    }
    return c;
}

}  // namespace

// `i` must be a valid index: the vector is read without a bounds check.
std::string shape_label(const std::vector<VectorShape>& shapes, std::size_t i) {
    return shapes::shape_list_label(shapes[i], i);
}

ui::Element section_header(std::string title, const ThemePalette& palette, float text_size) {
    const ui::BoxStyle style = bordered_box(palette.hover_bg, palette.border);
    // A word wider than a narrow pane breaks rather than run past the box.
    return ui::container(
               ui::row(label(std::move(title), text_size + 1.0f).wrapping(ui::Wrapping::WordOrGlyph)).spacing(4.0f))
        .width(ui::Length::fill())
        .padding(ui::Padding(3.0f, 6.0f))
        .style(style);
}

// Gives the list just the height of the rows it shows, and the rest scroll. At text size 13 a row
// is 24.9 high; in a room of 400 with ten shapes six rows fit, so the result is 6 * 24.9 + 5 =
// 154.4.
float shape_list_height(std::size_t shapes, float text_size, std::optional<float> room) {
    // A row is its text line and 4 px above and below; rows are 1 px apart.
    const float row = text_size * 1.3f + 8.0f;
    std::size_t fit = 5;
    // The list takes at most two fifths of the room, each row counted with its 1 px gap and the
    // quotient rounded down, but never fewer than three rows: a room of 100 gives 40 / 25.9, so 1,
    // raised to 3. An unknown or zero room keeps five.
    if (room && *room > 0.0f) fit = std::max<std::size_t>(3, static_cast<std::size_t>(*room * 0.4f / (row + 1.0f)));
    // `fit` is at least 3, so the clamp's bounds stay in order, and zero shapes still give the
    // height of one row.
    const auto shown = static_cast<float>(std::clamp<std::size_t>(shapes, 1, fit));
    return shown * row + (shown - 1.0f);
}

ui::ButtonStyle shape_row_style(const ThemePalette& p, bool selected, ui::ButtonStatus status) {
    ui::ButtonStyle s;
    s.border = ui::Border{ui::Color::Transparent, 0.0f, ui::Radius(0)};
    const bool active = status == ui::ButtonStatus::Active;
    const bool hovered = status == ui::ButtonStatus::Hovered;
    // Selection wins over hovering, but only in these two states: a selected row being pressed
    // drops to the plain background, so the press shows.
    if (selected && (active || hovered)) {
        s.background = p.accent;
        s.text_color = text_on(p.accent);
    } else if (hovered) {
        s.background = p.pressed_bg;
        s.text_color = p.text;
    } else {
        s.background = p.hover_bg;
        s.text_color = p.text;
    }
    return s;
}

ui::BoxStyle picker_frame_style(const ThemePalette& p) { return bordered_box(p.pressed_bg, p.border, 1.0f, 2.0f); }

ui::Element view(const State&, const Input& in) {
    const ThemePalette& p = in.palette;
    const std::size_t n = in.shapes.size();
    const float t = in.metrics.panel_text_size;
    ui::Column c;
    c.padding(ui::Padding(4.0f));
    c.push(section_header("SHAPES", p, t));
    if (n == 0) {
        c.push(ui::column(label("No vector shapes", t), label("Use vector tools to create shapes", t)).spacing(2.0f));
    } else {
        // Up means towards a higher index, as the list shows the last shape first. With three
        // shapes, index 2 gets only the down arrow, index 0 only the up arrow and index 1 both.
        if (in.selected) {
            const std::size_t s = *in.selected;
            ui::Row buttons;
            buttons.spacing(4.0f);
            buttons.push(ui::horizontal_space());
            const ui::Padding pad(2.0f, 6.0f);
            if (s + 1 < n) buttons.push(small_button("\u25B2", msg::MoveShapeUp{}, pad, t));
            if (s > 0) buttons.push(small_button("\u25BC", msg::MoveShapeDown{}, pad, t));
            buttons.push(small_button("X", msg::DeleteSelectedShape{}, pad, t));
            c.push(ui::container(std::move(buttons)).padding(ui::Padding(2.0f, 0.0f)));
        }
        ui::Column rows;
        rows.spacing(1.0f);
        // Counts down from n - 1 to 0. The test comes before the decrement because `k` is
        // unsigned, and a test for k >= 0 would never fail.
        for (std::size_t k = n; k-- > 0;) {
            const bool selected = in.selected == k;
            ui::Button row(label(shape_label(in.shapes, k), t));
            // The style callback holds its own copy of the palette, as it can be called after this
            // function has returned. Pressing the selected row sends an empty shape, which asks
            // for no selection; another row sends its index.
            row.width(ui::Length::fill())
                .padding(ui::Padding(4.0f, 6.0f))
                .style([p, selected](ui::ButtonStatus st) { return shape_row_style(p, selected, st); })
                .on_press(msg::SelectShape{.shape = selected ? std::nullopt : std::optional(k)});
            rows.push(std::move(row));
        }
        // The rows end beside the bar, not under it.
        c.push(ui::scrollable(std::move(rows))
                   .fit(true)
                   .width(ui::Length::fill())
                   .height(ui::Length::fixed(shape_list_height(n, t, in.room)))
                   .bar_width(10.0f)
                   .scroller_width(10.0f)
                   .bar_margin(0.0f));
        // With a single shape there is no second operand to combine it with.
        if (n >= 2) c.push(boolean_section(in));
        // The selected index comes from the tab and the shapes from the active layer, so the index
        // may lie past this layer's list; this test keeps geometry_section within bounds.
        if (in.selected && *in.selected < n) c.push(geometry_section(in, *in.selected));
    }
    // The panel scrolls beside its bar, not under it.
    return ui::container(
               ui::scrollable(std::move(c)).fit(true).bar_width(6.0f).scroller_width(6.0f).width(ui::Length::fill()))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .style(panel_card_style(p));
}

}  // namespace mesk::ordra_gui::panels::geometry
