/*
 * Builds the brush editor window as an element tree from an Input: a header with the preview and
 * name, the tab list beside the chosen page, and the buttons. view() picks the page through
 * tab_content(), and the page functions fill it with setting_group() sliders and switch_row()
 * switches that read the live ToolState. The tool state is only read here: a moved control sends a
 * message, and its new value shows once the view is built again. idle() asks whether the chosen
 * brush uses a control; a reason returned both disables the control and is printed under its help
 * line.
 */
#include "dialogs/brush_editor/view.hpp"
#include "settings/control_ranges.hpp"
#include "theme/readable_on.hpp"

#include "dialogs/brush_editor/preview.hpp"
#include "dialogs/kit/frame.hpp"
#include "dialogs/kit/kit.hpp"
#include "messages/brushes.hpp"
#include "messages/custom_brushes.hpp"
#include "messages/tool_settings.hpp"
#include "tools/brush_controls.hpp"
#include "widgets/bordered_box.hpp"
#include "widgets/plain_slider.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/image.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/toggler.hpp>

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cmath>
#include <optional>

namespace mesk::ordra_gui::brush_editor {

namespace {

constexpr ui::Length kFill = ui::Length::fill();
const ui::Font kSans = ui::Font::generic(ui::Font::Family::SansSerif);

// A size made for the default interface text (14) at `text_size`.
float sized(float default_size, float text_size) { return default_size * text_size / 14.0f; }

// The 12 is the size at the default interface text of 14 and grows with it: at a text size of 21
// it becomes 12 * 21 / 14 = 18.
ui::Text label_text(std::string text, const ThemePalette& p, float t) {
    return ui::text(std::move(text)).size(sized(12.0f, t)).line_height(ui::LineHeight::relative(1.3f)).color(p.text);
}

ui::Text help_text(std::string text, const ThemePalette& p, float t) {
    return ui::text(std::move(text))
        .font(kSans)
        .size(sized(12.0f, t))
        .line_height(ui::LineHeight::relative(1.3f))
        .color(p.text_secondary);
}

ui::Element note(std::string text, const ThemePalette& p, float t) {
    return ui::container(ui::text(std::move(text))
                             .size(sized(12.0f, t))
                             .line_height(ui::LineHeight::relative(1.3f))
                             .color(p.text_secondary))
        .padding(ui::Padding(8.0f, 0.0f));
}

// A section title with its help line and a switch at the right.
// Without a toggle function (an idle control) the switch is disabled and the
// reason follows the help line.
ui::Element switch_row(std::string title, std::string help, bool on, std::function<ui::Msg(bool)> on_toggle,
                       const ThemePalette& p, float t, std::optional<std::string> idle = std::nullopt) {
    ui::Column texts = ui::column(label_text(std::move(title), p, t), help_text(std::move(help), p, t));
    // Moving the string out leaves the optional itself engaged, so the test of `idle` for the
    // switch below still sees that there was a reason.
    if (idle) texts.push(help_text(std::move(*idle), p, t));
    const float knob = sized(16.0f, t);
    // The idle switch is built without on_toggle, so a press has no message to send; it still
    // shows the stored on or off state.
    ui::Element toggle = idle ? ui::Element(ui::toggler(on).size(knob).spacing(8.0f))
                              : ui::Element(ui::toggler(on).size(knob).spacing(8.0f).on_toggle(std::move(on_toggle)));
    // The text column takes the spare width, which keeps the switch at the right edge however
    // short the help line is.
    return ui::row(std::move(texts).spacing(2.0f).width(kFill), std::move(toggle))
        .spacing(0.0f)
        .align_y(ui::Alignment::Center);
}

// Makes the slider callback for a message that carries the value as shown. M must be constructible
// from one float in braces; switches carry a bool and so write out their own lambda.
template <class M>
std::function<ui::Msg(float)> send() {
    return [](float v) { return ui::Msg(M{v}); };
}

// For sliders that run in degrees while the brush keeps radians: a slider at 90 sends about
// 1.5708. Each use must be paired with a value multiplied by kDegreesPerRadian, or the slider
// would jump after the first move.
template <class M>
std::function<ui::Msg(float)> send_degrees() {
    return [](float degrees) { return ui::Msg(M{degrees * kRadiansPerDegree}); };
}

// The common column of the four pages, so their rows keep the same spacing when the tab changes.
ui::Column tab_column() {
    ui::Column c;
    c.spacing(10.0f).padding(ui::Padding(0.0f));
    return c;
}

// Used both for the chosen tab's background and for the colour its text is matched against. The
// two must share one value, or the text would be made readable on a colour that is not drawn.
constexpr float kTabTint = 0.12f;

// The chosen tab's name: the accent, made to read on the accent's tint of the card.
ui::Color active_tab_text(const ThemePalette& p) {
    return readable_on(p.accent, tinted(p.panel_bg, p.accent, kTabTint));
}

// The chosen tab is settled first, so hovering does not change its look. For the others only
// Hovered gets a background; a pressed or resting tab stays transparent.
ui::ButtonStyle tab_button_style(const ThemePalette& p, bool active, ui::ButtonStatus status) {
    ui::ButtonStyle s;
    if (active) {
        s.background = p.accent.with_alpha(kTabTint);
        s.text_color = active_tab_text(p);
        s.border = ui::Border{p.accent, 1.0f, ui::Radius(4)};
        return s;
    }
    s.background = status == ui::ButtonStatus::Hovered ? p.hover_bg : ui::Color::Transparent;
    s.text_color = p.text;
    return s;
}

// The position in this list is the index that SelectBrushEditorTab carries and tab_content()
// switches on. Reordering or adding a name needs the same change there, or a tab opens another
// page.
constexpr std::array<std::string_view, 4> kTabs = {"Brush Tip", "Dynamics", "Color", "Texture"};

}  // namespace

std::string value_text(float value, int decimals, std::string_view unit) {
    // Room for the largest float in fixed notation: a sign, 39 digits and the point leave 87
    // places for decimals.
    char digits[128];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    // to_chars writes no terminating zero, so the string is cut at `end`. If the digits do not
    // fit, the fallback prints the value in its shortest form and `decimals` is not applied.
    std::string out = ec == std::errc{} ? std::string(digits, end) : fmt::format("{}", value);
    out += unit;
    return out;
}

ui::Element tab_heading(std::string title, const ThemePalette& p, float text_size) {
    return ui::text(std::move(title)).size(text_size).line_height(ui::LineHeight::relative(1.3f)).color(p.accent);
}

// `value`, `range` and `step` must be in the unit shown to the user, and `on_change` receives that
// same unit. `decimals` should match `step`, as 2 goes with 0.01, 1 with 0.1 and 0 with 1: with
// fewer decimals, neighbouring steps would show the same text.
ui::Element setting_group(std::string label, float value, int decimals, std::string explanation,
                          std::pair<float, float> range, float step, const ThemePalette& p, float t,
                          std::function<ui::Msg(float)> on_change, std::string_view unit,
                          std::optional<std::string> idle) {
    ui::Element line = ui::row(label_text(std::move(label), p, t), ui::Space(kFill, ui::Length::shrink()),
                               ui::text(value_text(value, decimals, unit))
                                   .font(kSans)
                                   .size(sized(13.0f, t))
                                   .line_height(ui::LineHeight::relative(1.3f))
                                   .color(p.text_secondary))
                           .spacing(0.0f)
                           .align_y(ui::Alignment::Center);
    // The slider's own texts are left empty because the label and value are already in the line
    // above it. Moving it sends on_change's message, while letting go sends SliderReleased, the
    // same for each setting.
    ui::ValueSlider slider =
        ui::ValueSlider(std::string(), value, range, step, std::string(), static_cast<std::uint16_t>(decimals),
                        at_text_size(plain_slider_style(p), t), std::move(on_change))
            .on_release(msg::SliderReleased{});
    if (!idle)
        return ui::column(std::move(line), help_text(std::move(explanation), p, t), std::move(slider)).spacing(2.0f);
    // The disabled slider still gets the value, so the user sees what is stored although the
    // chosen brush does not use it.
    return ui::column(std::move(line), help_text(std::move(explanation), p, t), help_text(std::move(*idle), p, t),
                      std::move(slider).disabled())
        .spacing(2.0f);
}

namespace {

// Why the chosen brush would ignore the control; none when it acts.
std::optional<std::string> idle(const ToolState& t, BrushControl control) {
    // The style is derived from the brush type each time the view is built, so choosing another
    // brush enables or disables the controls without any state kept here. The brush's parameters
    // go along with the style for the decision.
    return idle_brush_control(brush_engine::style_for_type(static_cast<std::uint32_t>(t.brush_type)), control, t.brush);
}

}  // namespace

// Diameter and Spacing pass no idle reason, so they stay enabled for every brush; the other rows
// ask idle() about their own control.
ui::Element tip_tab(const ToolState& t, const ThemePalette& p, float text_size) {
    ui::Column c = tab_column();
    c.push(tab_heading("Brush Tip", p, text_size));
    c.push(setting_group("Diameter", t.brush.size, 0, "Base brush tip size in canvas pixels", controls::kSize.pair(),
                         1.0f, p, text_size, send<msg::SetToolSize>(), "px"));
    // The {} before the idle reason is the empty unit. It has to be written out because the reason
    // is the last parameter.
    c.push(setting_group("Hardness", t.brush.hardness, 2, "Core opacity falloff — 1.0 = hard edge, 0.0 = fully soft",
                         {0.0f, 1.0f}, 0.01f, p, text_size, send<msg::SetBrushHardness>(), {},
                         idle(t, BrushControl::Hardness)));
    // The range starts at 0.01, which keeps a spacing of zero off the slider.
    c.push(setting_group("Spacing", t.brush.spacing, 2, "Distance between dabs as a fraction of diameter",
                         {0.01f, 1.0f}, 0.01f, p, text_size, send<msg::SetBrushSpacing>()));
    // The brush holds radians, so the value is converted to degrees for the slider and back by
    // send_degrees(): a stored 0.7854 shows as 45°. The range is in degrees too.
    c.push(setting_group("Angle", t.brush.angle * kDegreesPerRadian, 0, "Base rotation of the brush tip in degrees",
                         controls::kAngleDegrees.pair(), 1.0f, p, text_size, send_degrees<msg::SetBrushAngle>(), "°",
                         idle(t, BrushControl::Angle)));
    c.push(setting_group("Roundness", t.brush.roundness, 2,
                         "Vertical squash of the tip — 1.0 = circle, 0.01 = thin line", {0.01f, 1.0f}, 0.01f, p,
                         text_size, send<msg::SetBrushSizeVariance>(), {}, idle(t, BrushControl::Roundness)));
    c.push(switch_row(
        "Drawing Angle", "When enabled, tip rotation follows stroke direction", t.brush.drawing_angle,
        [](bool on) { return ui::Msg(msg::SetBrushDrawingAngle{on}); }, p, text_size,
        idle(t, BrushControl::DrawingAngle)));
    c.push(setting_group("Rotation Random", t.brush.rotation_random, 2,
                         "Random per-dab rotation variation (0 = none, 1 = full random)", {0.0f, 1.0f}, 0.01f, p,
                         text_size, send<msg::SetBrushRotationRandom>(), {}, idle(t, BrushControl::RotationRandom)));
    return c;
}

// Opacity is the one slider here without an idle check. The closing note is fixed text and is not
// tied to any setting.
ui::Element dynamics_tab(const ToolState& t, const ThemePalette& p, float text_size) {
    ui::Column c = tab_column();
    c.push(tab_heading("Dynamics", p, text_size));
    c.push(setting_group("Opacity", t.brush.opacity, 2, "Maximum alpha of each dab", {0.0f, 1.0f}, 0.01f, p, text_size,
                         send<msg::SetBrushOpacity>()));
    c.push(setting_group("Flow", t.brush.flow, 2, "Alpha accumulation per dab — low values build up gradually",
                         {0.0f, 1.0f}, 0.01f, p, text_size, send<msg::SetBrushFlow>(), {},
                         idle(t, BrushControl::Flow)));
    c.push(setting_group("Jitter", t.brush.jitter_amount, 2,
                         "Random positional offset of each dab from the stroke path", {0.0f, 1.0f}, 0.01f, p, text_size,
                         send<msg::SetBrushJitter>(), {}, idle(t, BrushControl::Jitter)));
    c.push(setting_group("Scatter", t.brush.scatter_amount, 2,
                         "Random positional scatter of each dab around the stroke", {0.0f, 1.0f}, 0.01f, p, text_size,
                         send<msg::SetBrushScatter>(), {}, idle(t, BrushControl::Scatter)));
    c.push(note("Pressure curve: smoothstep (built-in)", p, text_size));
    return c;
}

// Each switch is followed by its sliders only while it is on, so the page grows and shrinks with
// the state. Hiding sliders sends no message, so their values are still there when the switch is
// turned on again.
ui::Element color_tab(const ToolState& t, const ThemePalette& p, float text_size) {
    ui::Column c = tab_column();
    c.push(tab_heading("Color", p, text_size));
    c.push(switch_row(
        "Color Variant", "Enable slight random hue/saturation shift per dab", t.brush.color_variant,
        [](bool on) { return ui::Msg(msg::SetBrushColorVariant{on}); }, p, text_size,
        idle(t, BrushControl::ColorVariant)));
    // Shares the idle check of its switch: if the brush ignores colour variation while the switch
    // is on, both rows are disabled and both give the reason.
    if (t.brush.color_variant)
        c.push(setting_group("Variant Amount", t.brush.variant_amount, 2, "Magnitude of the per-dab color variation",
                             {0.0f, 1.0f}, 0.01f, p, text_size, send<msg::SetBrushVariantAmount>(), {},
                             idle(t, BrushControl::ColorVariant)));
    // The cyclic switch and speed are read from ToolState itself, not from its `brush` parameters
    // as the page's other settings are.
    c.push(switch_row(
        "Cyclic Color", "Cycle through the hue wheel over stroke distance", t.brush_cyclic_color,
        [](bool on) { return ui::Msg(msg::SetBrushCyclicColor{on}); }, p, text_size,
        idle(t, BrushControl::CyclicColor)));
    if (t.brush_cyclic_color)
        c.push(setting_group("Cyclic Speed", t.brush_cyclic_speed, 2, "How fast the hue rotates along the stroke",
                             {0.01f, 5.0f}, 0.01f, p, text_size, send<msg::SetBrushCyclicSpeed>(), "x",
                             idle(t, BrushControl::CyclicColor)));
    // No idle reason is passed, so this switch and its six sliders stay enabled for every brush.
    c.push(switch_row(
        "Time Dynamics", "Interpolate size, opacity, and angle over stroke length", t.brush.time_enabled,
        [](bool on) { return ui::Msg(msg::SetBrushTimeEnabled{on}); }, p, text_size));
    if (t.brush.time_enabled) {
        // The size multipliers reach 3.0, so they can enlarge as well as shrink, while the opacity
        // ones below stop at 1.0 and can only reduce.
        c.push(setting_group("Size Start", t.brush.time_size_start, 2, "Size multiplier at stroke start", {0.01f, 3.0f},
                             0.01f, p, text_size, send<msg::SetBrushTimeSizeStart>()));
        c.push(setting_group("Size End", t.brush.time_size_end, 2, "Size multiplier at stroke end", {0.01f, 3.0f},
                             0.01f, p, text_size, send<msg::SetBrushTimeSizeEnd>()));
        c.push(setting_group("Opacity Start", t.brush.time_opacity_start, 2, "Opacity multiplier at stroke start",
                             {0.0f, 1.0f}, 0.01f, p, text_size, send<msg::SetBrushTimeOpacityStart>()));
        c.push(setting_group("Opacity End", t.brush.time_opacity_end, 2, "Opacity multiplier at stroke end",
                             {0.0f, 1.0f}, 0.01f, p, text_size, send<msg::SetBrushTimeOpacityEnd>()));
        // Stored in radians and edited in degrees, as the tip's own angle is; both conversions are
        // needed here and for the end angle.
        c.push(setting_group("Angle Start", t.brush.time_angle_start * kDegreesPerRadian, 0,
                             "Angle at stroke start (degrees)", controls::kAngleDegrees.pair(), 1.0f, p, text_size,
                             send_degrees<msg::SetBrushTimeAngleStart>(), "°"));
        c.push(setting_group("Angle End", t.brush.time_angle_end * kDegreesPerRadian, 0,
                             "Angle at stroke end (degrees)", controls::kAngleDegrees.pair(), 1.0f, p, text_size,
                             send_degrees<msg::SetBrushTimeAngleEnd>(), "°"));
    }
    return c;
}

// Density moves in steps of 0.1 and so shows one decimal, unlike the fractions on the other pages
// with their two.
ui::Element texture_tab(const ToolState& t, const ThemePalette& p, float text_size) {
    ui::Column c = tab_column();
    c.push(tab_heading("Texture", p, text_size));
    c.push(setting_group("Density", t.brush.density, 1, "Particle density multiplier for spray/natural-media brushes",
                         {0.2f, 3.0f}, 0.1f, p, text_size, send<msg::SetBrushDensity>(), {},
                         idle(t, BrushControl::Density)));
    c.push(note("Only Meadow / Leaf / Dirt brushes use density", p, text_size));
    return c;
}

// An index outside the list still yields a page: 7 shows Brush Tip, though view() then marks no
// tab as chosen because none equals it.
ui::Element tab_content(std::size_t tab, const ToolState& tool, const ThemePalette& palette, float text_size) {
    switch (tab) {
        case 1: return dynamics_tab(tool, palette, text_size);
        case 2: return color_tab(tool, palette, text_size);
        case 3: return texture_tab(tool, palette, text_size);
        default: return tip_tab(tool, palette, text_size);
    }
}

// Lays out the window from top to bottom. The whole tree is rebuilt on each call, so anything that
// must last between calls, such as the tab or the window offset, has to come in through `in`.
ui::Element view(const Input& in) {
    const ThemePalette& p = in.palette;
    const dialogs::Frame frame{p, in.offset.first, in.offset.second, in.text_size};
    const float t = in.text_size;

    ui::Column tabs;
    tabs.spacing(2.0f).padding(ui::Padding(4.0f, 0.0f));
    for (std::size_t i = 0; i < kTabs.size(); ++i) {
        const bool active = i == in.tab;
        // The style function runs after this function has returned, so it captures its own copies
        // of the palette and `active` instead of referring to `in` or the loop. The index is
        // copied into the message for the same reason.
        tabs.push(ui::button(ui::text(std::string(kTabs[i]))
                                 .size(sized(13.0f, t))
                                 .line_height(ui::LineHeight::relative(1.3f))
                                 .color(active ? active_tab_text(p) : p.text))
                      .padding(ui::Padding(5.0f, 10.0f))
                      .style([p, active](ui::ButtonStatus status) { return tab_button_style(p, active, status); })
                      .on_press(msg::SelectBrushEditorTab{i}));
    }
    // In a low window the tabs scroll as the page beside them does.
    ui::Element tab_list = ui::scrollable(std::move(tabs))
                               .fit(true)
                               .width(sized(150.0f, t))
                               .height(kFill)
                               .bar_width(6.0f)
                               .scroller_width(6.0f);
    // The scroll bar keeps to the right of the value texts.
    ui::Element page =
        ui::container(tab_content(in.tab, in.tool, p, t)).width(kFill).padding(ui::Padding(0.0f, 14.0f, 0.0f, 0.0f));
    // The bar's 10 fits inside the page's right padding of 14, which leaves 4 between it and the
    // value texts. Widening the bar means widening that padding.
    ui::Element content = ui::scrollable(std::move(page))
                              .width(kFill)
                              .height(ui::Length::shrink())
                              .bar_width(10.0f)
                              .bar_margin(0.0f)
                              .scroller_width(10.0f);

    const ui::BoxStyle box = bordered_box(p.panel_bg, p.divider, 1.0f, 6.0f);
    // 280 x 120 is the size editor_preview() paints, so the picture is shown unscaled and does not
    // follow the text size. Rebuilding the view with an unchanged brush can reuse the kept picture
    // rather than paint it again.
    ui::Element preview = ui::container(ui::image(editor_preview(in.tool)).width(280.0f).height(120.0f))
                              .width(280.0f)
                              .height(120.0f)
                              .center()
                              .style(box);
    ui::Element names = ui::column(ui::text(in.preset_name.value_or("Custom Brush"))
                                       .size(sized(15.0f, t))
                                       .line_height(ui::LineHeight::relative(1.3f))
                                       .color(p.text),
                                   ui::text("MESK Brush Engine")
                                       .size(sized(12.0f, t))
                                       .line_height(ui::LineHeight::relative(1.3f))
                                       .color(p.text_secondary))
                            .spacing(4.0f);
    ui::Element header = ui::row(std::move(preview), std::move(names)).spacing(8.0f).align_y(ui::Alignment::Center);

    // The name is fixed when the view is built, not when the button is pressed: 1000 gives "Custom
    // 1000", and a negative time is raised to 0. Two saves from the same view share a name, but
    // SaveCustomBrush gives each preset an id of its own.
    const std::string save_name = fmt::format("Custom {}", std::max<std::int64_t>(in.unix_seconds, 0));
    // The leading space takes the spare width and pushes both buttons to the right.
    ui::Element buttons =
        ui::row(ui::Space(kFill, ui::Length::shrink()),
                dialogs::dialog_primary_button("Save as Custom", msg::SaveCustomBrush{save_name}, frame),
                dialogs::dialog_secondary_button("Close", msg::CloseBrushEditor{}, frame))
            .spacing(8.0f);
    // This row alone fills the height left by the header, rules and buttons, so a long page
    // scrolls within it and the buttons keep their place.
    ui::Element middle = ui::row(std::move(tab_list), ui::Rule::vertical(1.0f), std::move(content)).height(kFill);
    ui::Element body = ui::column(std::move(header), ui::Rule::horizontal(1.0f), std::move(middle),
                                  ui::Rule::horizontal(1.0f), std::move(buttons))
                           .spacing(8.0f)
                           .padding(ui::Padding(12.0f))
                           .width(kFill)
                           .height(kFill);
    return dialogs::dialog_fixed_frame("Brush Editor", std::move(body), 860.0f, 620.0f, frame);
}

}  // namespace mesk::ordra_gui::brush_editor
