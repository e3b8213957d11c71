// The Layer Info block and the sections of the painting and picking tools:
// Brush, Spray, Flood Fill and Eyedropper.
#include "messages/brushes.hpp"
#include "messages/layers.hpp"
#include "messages/tool_settings.hpp"
#include "panels/panel_style.hpp"
#include "panels/properties/sections.hpp"
#include "panels/tool_settings/widgets.hpp"
#include "settings/control_ranges.hpp"
#include "widgets/bordered_box.hpp"
#include "widgets/plain_slider.hpp"

#include <mesk/blend/blend_modes.hpp>
#include <mesk/support/numeric.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>

#include <algorithm>
#include <array>
#include <fmt/format.h>
#include <vector>

namespace mesk::ordra_gui::panels::properties {

namespace {

// The width of the names in the Layer Info rows: 58 px at the default text
// size, growing with it so "Visible" stays whole.
float info_name_width(const UiMetrics& m) { return 58.0f * m.panel_text_size / 13.0f; }

// "Name", "Blend" ... : the name in a column of its own and its value, or
// the value under its name where a narrow pane leaves it less than a short
// word beside it; a value longer than the room ends in "…".
ui::Element info_row(std::string name, std::string value, const UiMetrics& m) {
    return tool_settings::beside_or_below(
        sections::body_text(std::move(name), m).width(ui::Length::fixed(info_name_width(m))),
        sections::body_text(std::move(value), m).width(ui::Length::fill()).elide(),
        info_name_width(m) + 4.0f + 4.5f * m.panel_text_size, ui::Alignment::Start);
}

ui::Element info_header(const ThemePalette& palette, const UiMetrics& m) {
    const ui::BoxStyle style = bordered_box(raised_surface(palette), palette.divider, 1.0f, 2.0f);
    return ui::container(ui::row(sections::label("\u25A0", 8.0f).color(palette.accent),
                                 sections::heading_text("Layer Info", m).color(palette.text))
                             .spacing(6.0f)
                             .align_y(ui::Alignment::Center))
        .width(ui::Length::fill())
        .padding(ui::Padding(4.0f, 8.0f))
        .style([style] { return style; });
}

// The rows shared by the Brush and Spray sections after their own sliders.
void push_variant_rows(ui::Column& c, const BrushValues& b, const ThemePalette& palette, const UiMetrics& metrics) {
    c.push(ui::row(ui::checkbox("Color Variant", b.color_variant)
                       .size(11.0f)
                       .spacing(8.0f)
                       .text_size(sections::checkbox_text_size(metrics))
                       .on_toggle([](bool on) {
                           msg::SetBrushColorVariant m;
                           m.value = on;
                           return m;
                       }))
               .spacing(4.0f));
    c.push(panel_slider("Variant Amount", b.variant_amount, {0.0f, 1.0f}, 0.01f, "%", 0, palette, metrics,
                        [](float v) { return msg::SetBrushVariantAmount{.value = v}; }));
    c.push(ui::row(ui::checkbox("Cyclic Color", b.cyclic_color)
                       .size(11.0f)
                       .spacing(8.0f)
                       .text_size(sections::checkbox_text_size(metrics))
                       .on_toggle([](bool on) {
                           msg::SetBrushCyclicColor m;
                           m.value = on;
                           return m;
                       }))
               .spacing(4.0f));
    c.push(panel_slider("Cyclic Speed", controls::kCyclicSpeed.clamp(b.cyclic_speed), controls::kCyclicSpeed.pair(),
                        0.01f, "x", 2, palette, metrics, [](float v) { return msg::SetBrushCyclicSpeed{.value = v}; }));
}

// The Brush and Spray sections: the title and size, the tool's own sliders,
// then opacity, hardness and the colour-variant rows. The size range is the one
// the size message keeps, as in Tool Settings and the toolbar: a narrower one
// would pin a large brush at its end and shrink it when touched.
ui::Element painting_section(const Input& in, std::string title, std::vector<ui::Element> own) {
    const BrushValues& b = in.brush;
    ui::Column c;
    c.spacing(4.0f);
    c.push(sections::heading_text(std::move(title), in.metrics));
    c.push(panel_slider("Size", b.size, controls::kSize.pair(), 1.0f, "px", 0, in.palette, in.metrics,
                        [](float v) { return msg::SetToolSize{.size = v}; }));
    for (ui::Element& e : own) c.push(std::move(e));
    c.push(panel_slider("Opacity", b.opacity, {0.0f, 1.0f}, 0.01f, "%", 0, in.palette, in.metrics,
                        [](float v) { return msg::SetBrushOpacity{.value = v}; }));
    c.push(panel_slider("Hardness", b.hardness, {0.0f, 1.0f}, 0.01f, "%", 0, in.palette, in.metrics,
                        [](float v) { return msg::SetBrushHardness{.value = v}; }));
    push_variant_rows(c, b, in.palette, in.metrics);
    return c;
}

}  // namespace

std::string_view blend_mode_label(blend::BlendMode mode) { return blend::blend_mode_row(mode).label; }

namespace sections {

ui::Element layer_info(const Input& in) {
    const LayerSummary& l = in.layer;
    const std::uint64_t id = l.id;
    ui::Column c;
    c.spacing(4.0f);
    c.push(info_header(in.palette, in.metrics));
    c.push(info_row("Name", std::string(l.name), in.metrics));
    c.push(panel_slider("Opacity", l.opacity, {0.0f, 1.0f}, 0.01f, "%", 0, in.palette, in.metrics,
                        [id](float v) { return msg::SetLayerOpacity{.layer_id = id, .opacity = v}; }));
    c.push(ui::row(body_text("Visible", in.metrics).width(ui::Length::fixed(info_name_width(in.metrics))),
                   small_checkbox(l.visible, [id](bool) { return msg::ToggleLayerVisibility{.layer_id = id}; }))
               .spacing(4.0f)
               .align_y(ui::Alignment::Center));
    c.push(info_row("Blend", std::string(blend_mode_label(l.blend_mode)), in.metrics));
    c.push(info_row("Type", std::string(layer_kind_label(l.kind)), in.metrics));
    c.push(info_row("Size", fmt::format("{}\u00D7{}", l.width, l.height), in.metrics));
    return c;
}

ui::Element brush_section(const Input& in) { return painting_section(in, "Brush Properties", {}); }

ui::Element spray_section(const Input& in) {
    std::vector<ui::Element> own;
    own.push_back(panel_slider("Particle Size", in.settings.spray_particle_size, controls::kSprayParticleSize.pair(),
                               0.1f, "px", 1, in.palette, in.metrics,
                               [](float v) { return msg::SetSprayParticleSize{.value = v}; }));
    own.push_back(panel_slider(
        "Density", static_cast<float>(in.settings.spray_density), {10.0f, 1000.0f}, 1.0f, "", 0, in.palette, in.metrics,
        [](float v) { return msg::SetSprayDensity{.value = saturating_cast<std::uint32_t>(v)}; }));
    return painting_section(in, "Spray Properties", std::move(own));
}

ui::Element flood_fill_section(const Input& in) {
    ui::Column c;
    c.spacing(4.0f);
    c.push(heading_text("Flood Fill", in.metrics));
    c.push(panel_slider("Tolerance", in.settings.flood_fill_tolerance, {0.0f, 255.0f}, 1.0f, "", 0, in.palette,
                        in.metrics,
                        [](float v) { return msg::SetFloodFillTolerance{.value = saturating_cast<std::uint8_t>(v)}; }));
    c.push(ui::row(body_text("Contiguous", in.metrics), small_checkbox(in.settings.selection_contiguous,
                                                                       [](bool on) {
                                                                           msg::SetSelectionContiguous m;
                                                                           m.value = on;
                                                                           return m;
                                                                       }))
               .spacing(4.0f)
               .align_y(ui::Alignment::Center));
    c.push(body_text("Click on canvas to fill area", in.metrics).color(in.palette.text_secondary));
    return c;
}

ui::Element eyedropper_section(const UiMetrics& metrics) {
    return ui::column(heading_text("Eyedropper", metrics), body_text("Click on canvas to pick color", metrics))
        .spacing(4.0f);
}

}  // namespace sections
}  // namespace mesk::ordra_gui::panels::properties
