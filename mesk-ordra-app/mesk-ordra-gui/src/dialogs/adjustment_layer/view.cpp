/*
 * Builds the adjustment editor's widget tree from the session, without changing that session. The
 * kind of the working adjustment picks one set of controls, and their callbacks only return
 * messages carrying a new value or an index. The handlers in update.cpp apply those messages to
 * the session and the layer, so a control shows its new value once the tree is built again.
 * Gradient chips and the curve graph read the session's editable points and stops, while the
 * colour strip reads the lookup tables of the working adjustment.
 */
#include "dialogs/adjustment_layer/view.hpp"

#include "curves_graph/curves_graph.hpp"
#include "dialogs/kit/kit.hpp"
#include "messages/adjustments.hpp"
#include "widgets/plain_slider.hpp"

#include <mesk/support/numeric.hpp>
#include <mesk/ui/canvas.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>

#include <cmath>
#include <fmt/format.h>

namespace mesk::ordra_gui::dialogs::adjustment_layer {

namespace {

namespace pa = protocol::adjustment;

// A line height relative to the text size, so lines keep their proportions when the frame's text
// size changes.
const ui::LineHeight kLine = ui::LineHeight::relative(1.3f);

// Slider values to whole numbers: half away from zero, saturating, NaN as 0.
std::int32_t whole(float v) { return saturating_cast<std::int32_t>(std::round(v)); }

// The editor's texts and sliders are made for the default interface text
// (14) and follow the frame's text size.
ui::Element slider(std::string label, float value, float lo, float hi, float step, std::string unit, const Frame& f,
                   auto on_change) {
    return dialog_slider(std::move(label), value, {lo, hi}, step, std::move(unit), 0, f.palette, f.text_size,
                         std::move(on_change));
}

// The ranges match the limits the handlers clamp to: 180 either way for hue, 100 for the other
// two. The stored fields are integers, so each slider value passes through whole() first: 12.5 is
// sent as 13 and -12.5 as -13.
ui::Element hue_saturation(const pa::HueSaturation& h, const Frame& p) {
    return ui::column(
               slider("Hue", float(h.hue), -180, 180, 1, "\u00b0", p,
                      [](float v) { return msg::SetAdjustmentHue{whole(v)}; }),
               slider("Saturation", float(h.saturation), -100, 100, 1, "", p,
                      [](float v) { return msg::SetAdjustmentSaturation{whole(v)}; }),
               slider("Lightness", float(h.lightness), -100, 100, 1, "", p,
                      [](float v) { return msg::SetAdjustmentLightness{whole(v)}; }))
        .spacing(8.0f);
}

// Both fields are floats, so the slider value is sent unrounded, and the handler clamps it to the
// same -100 to 100.
ui::Element brightness_contrast(const pa::BrightnessContrast& b, const Frame& p) {
    return ui::column(slider("Brightness", b.brightness, -100, 100, 1, "", p,
                             [](float v) { return msg::SetAdjustmentBrightness{v}; }),
                      slider("Contrast", b.contrast, -100, 100, 1, "", p,
                             [](float v) { return msg::SetAdjustmentContrast{v}; }))
        .spacing(8.0f);
}

// The channel number is the index the session selects by, and must agree with the comparison that
// sets selected in curves().
ui::Element channel_button(const char* label, std::size_t channel, bool selected, const Frame& f) {
    const ThemePalette& p = f.palette;
    // The style callback runs with a button status supplied later, so it captures the palette by
    // value rather than through the frame.
    return ui::button(ui::text(label).size(f.text(13.0f)).line_height(kLine))
        .padding(ui::Padding(4.0f, 9.0f, 4.0f, 9.0f))
        .on_press(msg::SelectCurveChannel{channel})
        .style([p, selected](ui::ButtonStatus status) {
            ui::ButtonStyle s;
            s.text_color = p.text;
            // Selection is tested before hovering, so the chosen channel keeps its pressed
            // background under the pointer.
            s.background = selected                              ? p.pressed_bg
                           : status == ui::ButtonStatus::Hovered ? p.hover_bg
                                                                 : p.panel_bg;
            s.border = ui::Border{selected ? p.accent : p.divider, 1.0f, ui::Radius(3.0f)};
            return s;
        });
}

// Moving or adding a point changes only the session's points. The lookup table is rebuilt and the
// layer updated when the graph sends CommitCurve, so the canvas follows a finished gesture and not
// each step of it.
ui::Element curves(const AdjustmentSession& s, const Frame& f) {
    const std::size_t ch = s.curve_channel;
    // A point is named by its place in curve_points, which the handler keeps sorted by x after an
    // addition. With points at 0 and 255, adding one at 64 gives it index 1 and moves the last
    // point to index 2, so an index holds only for the order it was taken from.
    CurvesGraph graph = make_curves_graph(
        s.curve_points, f.palette, [](std::size_t i, float y) { return msg::MoveCurvePoint{i, y}; },
        [](float x, float y) { return msg::AddCurvePoint{x, y}; }, [] { return msg::CommitCurve{}; });
    graph.label_size = f.text(11.0f);
    return ui::column(ui::row(channel_button("Red", 0, ch == 0, f), channel_button("Green", 1, ch == 1, f),
                              channel_button("Blue", 2, ch == 2, f))
                          .spacing(4.0f),
                      ui::canvas(std::move(graph)).width(ui::Length::fill()).height(ui::Length::fixed(360.0f)),
                      ui::text("Each channel retains its own lookup table.").size(f.text(12.0f)).line_height(kLine))
        .spacing(8.0f);
}

ui::Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return ui::Color::rgba(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); }

// A table too short to hold entry e reads as the identity: entry 131 then gives 131, and the strip
// shows a grey ramp instead of reading past the end.
std::uint8_t entry_or_index(const Lut& lut, std::size_t e) {
    return e < lut.size() ? lut[e] : static_cast<std::uint8_t>(e);
}

// Samples the tables at 32 evenly spread entries, one per equal-width cell. It shows the colours
// the working adjustment holds, not an interpolation of the stops made here.
ui::Element strip(const pa::GradientMap& g, const ThemePalette& p) {
    ui::Row cells;
    for (std::size_t k = 0; k < 32; ++k) {
        const std::size_t e = strip_entry(k);
        ui::BoxStyle fill;
        fill.background = rgb(entry_or_index(g.lut_r, e), entry_or_index(g.lut_g, e), entry_or_index(g.lut_b, e));
        cells.push(ui::container(ui::Space(ui::Length::fill(), ui::Length::fill()))
                       .width(ui::Length::fill())
                       .height(ui::Length::fill())
                       .style(fill));
    }
    cells.width(ui::Length::fill()).height(ui::Length::fixed(28.0f));
    ui::BoxStyle frame;
    frame.border = ui::Border{p.border, 1.0f, ui::Radius(0.0f)};
    return ui::container(std::move(cells)).width(ui::Length::fill()).style(frame);
}

// The index sent on a press is the stop's place in the session's list when the chip was built; the
// handler limits it to the last stop.
ui::Element chip(const GradientStop& stop, std::size_t index, bool selected, const Frame& f) {
    const ThemePalette& p = f.palette;
    const auto [r, g, b] = stop.color;
    // Picks a label colour that reads on the fill. Channels 128, 128, 128 sum to 384 and get white
    // text; 129, 128, 128 sum to 385 and get black.
    const bool dark = int(r) + int(g) + int(b) <= 384;
    const ui::Color text_color = dark ? ui::Color::rgba(1, 1, 1, 1) : ui::Color::rgba(0, 0, 0, 1);
    ui::Element label = ui::container(ui::text(stop_chip_text(stop.position)).size(f.text(9.0f)).line_height(kLine))
                            .padding(ui::Padding(4.0f, 5.0f, 4.0f, 5.0f));
    const ui::Color fill = rgb(r, g, b);
    return ui::button(std::move(label))
        .padding(ui::Padding(0.0f))
        .on_press(msg::SelectGradientStop{index})
        .style([p, fill, text_color, selected](ui::ButtonStatus) {
            ui::ButtonStyle s;
            s.background = fill;
            s.text_color = text_color;
            s.border = selected ? ui::Border{p.accent, 2.0f, ui::Radius(3.0f)} : ui::Border{p.border, 1.0f, ui::Radius(3.0f)};
            return s;
        });
}

// The sliders edit the selected stop only. Changing a position sorts the stops again, so chips can
// change order while a position is being dragged.
ui::Element gradient_map(const AdjustmentSession& s, const pa::GradientMap& g, const Frame& p) {
    ui::Row chips;
    chips.spacing(4.0f);
    for (std::size_t i = 0; i < s.gradient_stops.size(); ++i)
        chips.push(chip(s.gradient_stops[i], i, i == s.selected_stop, p));
    // With no stops, or a selection past the end, the sliders show a default stop instead of
    // indexing out of range. The handlers make the same check before they write a position or
    // colour.
    const bool valid = s.selected_stop < s.gradient_stops.size();
    const GradientStop shown = valid ? s.gradient_stops[s.selected_stop] : GradientStop{};
    return ui::column(
               strip(g, p.palette), std::move(chips),
               ui::row(dialog_secondary_button("Add Stop", msg::AddGradientStop{}, p),
                       dialog_secondary_button("Remove Stop", msg::RemoveGradientStop{}, p))
                   .spacing(8.0f),
               dialog_slider("Position", shown.position, {0.0f, 1.0f}, 0.01f, "%", 0, p.palette, p.text_size,
                             [](float v) { return msg::SetGradientStopPosition{v}; }),
               slider("Red", shown.color[0], 0, 255, 1, "", p, [](float v) { return msg::SetGradientStopColor{0, v}; }),
               slider("Green", shown.color[1], 0, 255, 1, "", p,
                      [](float v) { return msg::SetGradientStopColor{1, v}; }),
               slider("Blue", shown.color[2], 0, 255, 1, "", p,
                      [](float v) { return msg::SetGradientStopColor{2, v}; }))
        .spacing(8.0f);
}

// Any kind not matched above gets the curve editor, so a new adjustment kind needs its own branch
// here.
ui::Element editor(const AdjustmentSession& s, const Frame& p) {
    if (const auto* h = std::get_if<pa::HueSaturation>(&s.working)) return hue_saturation(*h, p);
    if (const auto* b = std::get_if<pa::BrightnessContrast>(&s.working)) return brightness_contrast(*b, p);
    if (const auto* g = std::get_if<pa::GradientMap>(&s.working)) return gradient_map(s, *g, p);
    return curves(s, p);
}

// The controls stay visible below this notice. The handlers drop edits to a locked layer, but
// choosing a curve channel or a gradient stop still works, since that changes only the session.
ui::Element locked_notice(const Frame& f) {
    const ThemePalette& p = f.palette;
    ui::BoxStyle box;
    box.text_color = p.text_secondary;
    box.background = p.hover_bg;
    box.border = ui::Border{p.border, 1.0f, ui::Radius(0.0f)};
    return ui::container(ui::text("Layer is locked. Unlock it to edit this adjustment.")
                             .size(f.text(12.0f))
                             .line_height(kLine)
                             .color(p.text_secondary))
        .padding(ui::Padding(6.0f))
        .width(ui::Length::fill())
        .style(box);
}

// A plain container with no press message, so Apply cannot be sent from here while the layer is
// locked. Cancel stays a real button.
ui::Element inert_apply(const Frame& f) {
    return ui::container(ui::text("Apply").size(f.text(12.0f)).line_height(kLine).color(f.palette.text_muted))
        .padding(ui::Padding(8.0f, 16.0f, 8.0f, 16.0f));
}

}  // namespace

std::string stop_chip_text(float position) {
    return fmt::format("{:>3}%", saturating_cast<std::int32_t>(std::round(position * 100.0f)));
}

// Multiplying before dividing lets the last cell reach the last entry: 255 * 31 / 31 is 255, while
// 255 / 31 * 31 would stop at 248. Cell 16 gives 131.
std::size_t strip_entry(std::size_t cell) { return 255 * cell / 31; }

ui::Element view(const Input& in) {
    const AdjustmentSession& s = in.session;
    const auto kind = static_cast<std::uint8_t>(adjustment_session::kind_of(s.working));
    // An unlocked layer gets a zero-height space, so the column has the same two children in both
    // cases.
    ui::Element notice =
        in.locked ? locked_notice(in) : ui::Element(ui::Space(ui::Length::shrink(), ui::Length::fixed(0.0f)));
    ui::Element apply = in.locked ? inert_apply(in) : dialog_primary_button("Apply", msg::ApplyAdjustmentEdit{}, in);
    // The filling space takes the spare width and pushes both buttons to the right edge.
    ui::Element buttons = ui::row(ui::Space(ui::Length::fill(), ui::Length::shrink()),
                                  dialog_secondary_button("Cancel", msg::CancelAdjustmentEdit{}, in), std::move(apply))
                              .spacing(8.0f);
    // The editor gives way in a low window; the buttons stay in view.
    ui::Element body = ui::column(yielding_body(ui::column(std::move(notice), editor(s, in)).spacing(10.0f)),
                                  ui::Rule::horizontal(1.0f), std::move(buttons))
                           .spacing(10.0f)
                           .padding(ui::Padding(16.0f))
                           .width(ui::Length::fixed(520.0f));
    return dialog_frame(fmt::format("{} Adjustment", adjustment_session::kind_name(kind)), std::move(body), in);
}

}  // namespace mesk::ordra_gui::dialogs::adjustment_layer
