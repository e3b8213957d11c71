/*
 * Builds the column of controls for each simple tool. Every builder starts from section() and
 * pushes its controls in display order, reading the current values from ToolSettings; the Spray
 * section also reads the live ToolState. The controls hold no state and change nothing themselves:
 * their callbacks wrap the new value in a message, which the handlers store before the section is
 * built again with the result. Whole-number settings travel through float sliders, so their
 * callbacks pass through the truncate functions here.
 */
#include "panels/tool_settings/sections.hpp"
#include "settings/control_ranges.hpp"

#include "messages/brushes.hpp"
#include "messages/text_settings.hpp"
#include "messages/tool_settings.hpp"
#include "messages/vector_settings.hpp"
#include "panels/tool_settings/section_controls.hpp"
#include "panels/tool_settings/widgets.hpp"
#include "tools/tool_settings.hpp"
#include "tools/tool_state.hpp"
#include "widgets/plain_slider.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/wrap.hpp>

#include <algorithm>
#include <cmath>

namespace mesk::ordra_gui::panels::tool_settings {

using protocol::ToolKind;
using ui::Length;

namespace {

// A section slider: the unit suffix, step and decimals as given; whether it
// is logarithmic follows from the range.
template <class F>
ui::Element slider(std::string label, float value, float min, float max, float step, std::uint16_t decimals,
                   std::string unit, const ThemePalette& p, const UiMetrics& m, F on_change) {
    // Where fine() fixes a 0.1 step, one decimal and no unit, this leaves all three to the caller.
    // Both use the same panel text style and send SliderReleased on release, so the two kinds can
    // stand in one section.
    return ui::ValueSlider(std::move(label), value, {min, max}, step, std::move(unit), decimals,
                           in_panel_text(plain_slider_style(p), m), std::move(on_change))
        .on_release(msg::SliderReleased{});
}

// Returns a column holding only the header, by value, so that each caller can go on pushing
// controls below it.
ui::Column section(std::string_view title, const ThemePalette& p, const UiMetrics& m) {
    return std::move(ui::column(settings_section_header(title, p, m))).spacing(4.0f);
}

}  // namespace

// A float that is not a number, is negative or is too large has no defined conversion to an
// unsigned integer, so those cases are settled before the cast.
std::uint32_t truncate_to_u32(float v) {
    // Written as a negated test so that not-a-number, which fails every comparison, also ends up
    // as 0.
    if (!(v > 0.0f)) return 0;
    // The bound is 2^32 because a float cannot hold 4294967295. The largest float below it is
    // 4294967040, which the cast takes without trouble.
    if (v >= 4294967296.0f) return 4294967295u;
    return static_cast<std::uint32_t>(v);
}

std::uint8_t truncate_to_u8(float v) {
    // Not-a-number has to be caught here: std::min(v, 255.0f) would hand it on to the cast. Past
    // this test 254.9 gives 254, while 300 and infinity give 255.
    if (!(v > 0.0f)) return 0;
    return static_cast<std::uint8_t>(std::min(v, 255.0f));
}

ui::Element no_settings_section(const UiMetrics& m) {
    return ui::column(ui::text("No settings").size(m.panel_text_size).font(m.font)).spacing(4.0f);
}

// Draws on two sources: size, particle size and density come from the stored settings, while
// opacity, hardness, the colour variant and the cyclic colour come from the live state. The brush
// controls therefore show and change the same brush values that other brush messages write.
ui::Element spray_section(const ToolState& t, const ToolSettings& s, const ThemePalette& p, const UiMetrics& m) {
    ui::Column c = section("Spray Settings", p, m);
    // Shows the spray radius but sends the general tool size message, not one of the spray's own.
    c.push(fine("Size", s.spray_radius, controls::kSize.min, controls::kSize.max, p, m,
                [](float v) { return msg::SetToolSize{v}; }));
    c.push(fine("Particle Size", s.spray_particle_size, controls::kSprayParticleSize.min,
                controls::kSprayParticleSize.max, p, m, [](float v) { return msg::SetSprayParticleSize{v}; }));
    // The setting is a whole number on a slider with 0.1 steps, so the fraction is dropped on the
    // way out: 99.9 is sent as 99.
    c.push(fine("Density", static_cast<float>(s.spray_density), 10.0f, 1000.0f, p, m,
                [](float v) { return msg::SetSprayDensity{truncate_to_u32(v)}; }));
    // An opacity of 0.35 stands at 35 on the slider, and moving it to 40 sends 0.4.
    c.push(percent<msg::SetBrushOpacity>("Opacity", t.brush.opacity, p, m));
    c.push(percent<msg::SetBrushHardness>("Hardness", t.brush.hardness, p, m));
    c.push(check<msg::SetBrushColorVariant>("Color Variant", t.brush.color_variant, m));
    c.push(percent<msg::SetBrushVariantAmount>("Variant Amount", t.brush.variant_amount, p, m));
    c.push(check<msg::SetBrushCyclicColor>("Cyclic Color", t.brush_cyclic_color, m));
    // The handler keeps the speed just as it was sent, so the live value may lie outside the
    // slider's range. The clamp here affects only what is shown.
    c.push(fine("Cyclic Speed", controls::kCyclicSpeed.clamp(t.brush_cyclic_speed), controls::kCyclicSpeed.min,
                controls::kCyclicSpeed.max, p, m, [](float v) { return msg::SetBrushCyclicSpeed{v}; }));
    return c;
}

ui::Element red_eye_section(const ToolSettings& s, const ThemePalette& p, const UiMetrics& m) {
    ui::Column c = section("Red Eye Removal", p, m);
    // Sizes span 1..500 px as the size messages, the toolbar and the [ ] keys
    // keep them: a narrower slider pins a larger size at its end.
    c.push(slider("Size", s.red_eye_size, controls::kSize.min, controls::kSize.max, 1.0f, 0, "px", p, m,
                  [](float v) { return msg::SetRedEyeSize{v}; }));
    // Unlike percent(), this slider runs on the fraction itself, so the message carries v
    // undivided and a step of 0.01 is one percent.
    c.push(slider("Opacity", s.red_eye_opacity, 0.0f, 1.0f, 0.01f, 0, "%", p, m,
                  [](float v) { return msg::SetRedEyeOpacity{v}; }));
    c.push(slider("Tolerance", s.red_eye_tolerance, controls::kRedEyeTolerance.min, controls::kRedEyeTolerance.max,
                  0.01f, 0, "%", p, m, [](float v) { return msg::SetRedEyeTolerance{v}; }));
    return c;
}

ui::Element spot_removal_section(const ToolSettings& s, const ThemePalette& p, const UiMetrics& m) {
    ui::Column c = section("Spot Removal", p, m);
    // Uses the same kSize limits as the Red Eye size. The handler also copies the value to the
    // live brush while Spot Removal is the active tool.
    c.push(slider("Size", s.spot_size, controls::kSize.min, controls::kSize.max, 1.0f, 0, "px", p, m,
                  [](float v) { return msg::SetSpotSize{v}; }));
    c.push(slider("Opacity", s.spot_opacity, 0.0f, 1.0f, 0.01f, 0, "%", p, m,
                  [](float v) { return msg::SetSpotOpacity{v}; }));
    return c;
}

// Width, opacity and fill apply to every vector tool; the tool's kind then decides whether one
// more slider follows.
ui::Element vector_section(const protocol::Tool& tool, const ToolSettings& s, const ThemePalette& p,
                           const UiMetrics& m) {
    ui::Column c = section("Vector Settings", p, m);
    c.push(fine("Stroke Width", s.vector_stroke_width, controls::kStrokeWidth.min, controls::kStrokeWidth.max, p, m,
                [](float v) { return msg::SetVectorStrokeWidth{v}; }));
    c.push(percent<msg::SetVectorOpacity>("Opacity", s.vector_opacity, p, m));
    c.push(check<msg::SetVectorFill>("Fill", s.vector_fill, m));
    switch (tool.kind) {
        case ToolKind::VectorRect:
            c.push(fine("Corner Radius", s.vector_radius, controls::kCornerRadius.min, controls::kCornerRadius.max, p,
                        m, [](float v) { return msg::SetVectorRadius{v}; }));
            break;
        case ToolKind::VectorStar:
            // The count is an integer shown as a float, and the message truncates it: 5.9 gives 5
            // points, and 6 is reached only at 6.0.
            c.push(fine("Points", static_cast<float>(s.vector_points), 3.0f, 20.0f, p, m,
                        [](float v) { return msg::SetVectorPoints{truncate_to_u32(v)}; }));
            break;
        case ToolKind::VectorPolygon:
            c.push(fine("Sides", static_cast<float>(s.vector_sides), 3.0f, 12.0f, p, m,
                        [](float v) { return msg::SetVectorSides{truncate_to_u32(v)}; }));
            break;
        // Other kinds have no setting of their own and keep just the three shared controls.
        default: break;
    }
    return c;
}

ui::Element gradient_section(const ToolSettings& s, const ThemePalette& p, const UiMetrics& m) {
    const float t = text_row_size(m);
    // The type travels as a number, 0 for linear and 1 for radial, which the last row of this
    // section reads back.
    auto type_button = [t](std::string label, std::uint32_t type) {
        return ui::button(ui::text(std::move(label)).size(t))
            .padding(ui::Padding(2.0f, 6.0f))
            .on_press(msg::SetGradientType{type});
    };
    ui::Column c = section("Gradient Settings", p, m);
    // Scales with the text: 40 wide at size 11, 80 at size 22.
    const float label_width = 40.0f * t / 11.0f;
    // The last argument is the room needed to stay on one line: the label, a gap of 4 and one
    // \"Linear\" button. One button is enough, since the wrap can move the other to a second line.
    c.push(
        beside_or_below(ui::text("Type:").size(t).width(Length::fixed(label_width)),
                        ui::wrap(type_button("Linear", 0), type_button("Radial", 1)).spacing(3.0f).line_spacing(3.0f),
                        label_width + 4.0f + segment_width("Linear", t)));
    c.push(percent<msg::SetGradientOpacity>("Opacity", s.gradient_opacity, p, m));
    // The two buttons look alike whichever is chosen, so this line tells the current type. A value
    // other than 1 reads as Linear.
    c.push(ui::text(s.gradient_type == 1 ? "Radial" : "Linear").size(t));
    return c;
}

ui::Element selection_section(const ToolSettings& s, const ThemePalette& p, const UiMetrics& m) {
    ui::Column c = section("Selection Settings", p, m);
    c.push(fine("Feather", s.select_feather, controls::kSelectFeather.min, controls::kSelectFeather.max, p, m,
                [](float v) { return msg::SetSelectFeather{v}; }));
    // The same stored switch as in the Magic Wand section, so changing it in one changes it in
    // both.
    c.push(check<msg::SetSelectionAntiAlias>("Anti-alias", s.selection_anti_alias, m));
    return c;
}

ui::Element magic_wand_section(const ToolSettings& s, const ThemePalette& p, const UiMetrics& m) {
    ui::Column c = section("Magic Wand Settings", p, m);
    // The message holds a whole number of 0..255, so a slider position of 32.7 is stored as 32 and
    // the handle settles there.
    c.push(fine("Tolerance", s.magic_wand_tolerance, 0.0f, 255.0f, p, m,
                [](float v) { return msg::SetMagicWandTolerance{truncate_to_u8(v)}; }));
    c.push(check<msg::SetSelectionContiguous>("Contiguous", s.selection_contiguous, m));
    c.push(check<msg::SetSelectionAntiAlias>("Anti-alias", s.selection_anti_alias, m));
    return c;
}

ui::Element flood_fill_section(const ToolSettings& s, const ThemePalette& p, const UiMetrics& m) {
    ui::Column c = section("Flood Fill Settings", p, m);
    c.push(fine("Tolerance", s.flood_fill_tolerance, 0.0f, 255.0f, p, m,
                [](float v) { return msg::SetFloodFillTolerance{truncate_to_u8(v)}; }));
    // Shared with the Magic Wand: both checkboxes read and write selection_contiguous.
    c.push(check<msg::SetSelectionContiguous>("Contiguous", s.selection_contiguous, m));
    return c;
}

ui::Element move_section(const ToolSettings& s, const ThemePalette& p, const UiMetrics& m) {
    ui::Column c = section("Move Settings", p, m);
    // This message belongs to the text settings group, so it is handled with the Text tool's
    // messages and not with the other tool settings.
    c.push(check<msg::SetToolApplyToNewLayer>("Apply to New Layer", s.tool_apply_to_new_layer, m));
    return c;
}

}  // namespace mesk::ordra_gui::panels::tool_settings
