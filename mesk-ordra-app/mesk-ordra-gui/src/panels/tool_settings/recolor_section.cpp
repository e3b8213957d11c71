/*
 * Lays out the Recolor tool's settings: the locked source, the brush sliders, the sample size, the
 * mode and the switches. The values come from the stored settings and the optional locked colour,
 * and changes go out as messages. Fractions are multiplied by 100 for their sliders and divided
 * again in the message, so both directions must use the same factor.
 */
#include "panels/tool_settings/recolor_section.hpp"
#include "settings/control_ranges.hpp"

#include "messages/tool_settings.hpp"
#include "panels/tool_settings/section_controls.hpp"
#include "panels/tool_settings/widgets.hpp"
#include "tools/tool_settings.hpp"
#include "widgets/plain_slider.hpp"

#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/wrap.hpp>

#include <fmt/format.h>


namespace mesk::ordra_gui::panels::tool_settings {

using ui::Length;

namespace {

// The notes a step under the small text size (11 at the default setting).
float note_size(const UiMetrics& m) { return m.small_text_size - 1.0f; }

// Used for the hints and the small captions, in the secondary colour so that they stand back from
// the controls.
ui::Element muted(std::string text, const ThemePalette& p, const UiMetrics& m) {
    return ui::text(std::move(text)).size(note_size(m)).font(m.font).color(p.text_secondary);
}

// The unit is left empty, so a label or its caption has to make the scale clear. Releasing the
// slider sends SliderReleased in addition to the change messages sent while it moves.
template <class F>
ui::Element slider(std::string label, float value, float min, float max, float step, std::uint16_t decimals,
                   const ThemePalette& p, const UiMetrics& m, F on_change) {
    return ui::ValueSlider(std::move(label), value, {min, max}, step, "", decimals,
                           in_panel_text(plain_slider_style(p), m), std::move(on_change))
        .on_release(msg::SliderReleased{});
}

ui::Element source_line(std::optional<PackedColor> locked, const ThemePalette& p, const UiMetrics& m) {
    const float z = note_size(m);
    // With nothing locked there is no swatch and no Clear button, only the note on how the source
    // is found.
    if (!locked) return muted("Source: automatic first click sampling", p, m);
    const PackedColor c = *locked;
    ui::BoxStyle swatch;
    // The packed colour holds red in the lowest byte and alpha in the highest. 0xFF3366CC gives
    // red 0xCC (0.8), green 0x66 (0.4), blue 0x33 (0.2) and alpha 1.
    swatch.background = ui::Color::rgba(static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                                        static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>(c >> 24) / 255.0f);
    swatch.border = {p.border, 1.0f, 2.0f};
    // The label fills the free width and so pushes swatch, code and button to the right edge. The
    // code is written red first and leaves alpha out: the colour above reads #CC6633, whatever its
    // alpha.
    return ui::row(ui::text("Locked source").size(z).font(m.font).width(Length::fill()),
                   ui::container(ui::text("")).width(Length::fixed(16.0f)).height(Length::fixed(16.0f)).style(swatch),
                   ui::text(fmt::format("#{:02X}{:02X}{:02X}", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF))
                       .size(z)
                       .font(m.font),
                   ui::button(ui::text("Clear").size(z).font(m.font))
                       .padding(ui::Padding(2.0f, 5.0f))
                       .on_press(msg::ClearRecolorSource{}))
        .spacing(5.0f)
        .align_y(ui::Alignment::Center);
}

}  // namespace

ui::Element recolor_settings_section(const ToolSettings& s, std::optional<PackedColor> locked_source,
                                     const ThemePalette& p, const UiMetrics& m) {
    ui::Wrap samples = ui::wrap().spacing(3.0f).line_spacing(3.0f);
    // Four common sizes as shortcuts to the setting that the custom slider below also edits. Each
    // button is given its own size and the current one.
    for (std::uint32_t n : {1u, 3u, 5u, 9u})
        samples.push(recolor_sample_size_button(n, s.recolor_sample_size, p, note_size(m)));
    // A stored opacity of 0.25 is shown as 25.0, and a slider step of 0.1 changes the stored value
    // by 0.001. The custom sample slider starts at 1 and moves by 2, so it offers the odd sizes 1,
    // 3, 5 up to 31; its float is rounded to the whole number the setting holds. The caption
    // repeats that number as the area, such as 5x5. Modes are passed as numbers, 0 for the brush
    // and 1 for the flood.
    return ui::column(
               settings_section_header("Recolor Settings", p, m), source_line(locked_source, p, m),
               muted("Alt+click locks the source; primary color is the target.", p, m),
               slider("Size", s.recolor_size, controls::kSize.min, controls::kSize.max, 0.1f, 1, p, m,
                      [](float v) { return msg::SetRecolorSize{v}; }),
               slider("Opacity", s.recolor_opacity * 100.0f, 0.0f, 100.0f, 0.1f, 1, p, m,
                      [](float v) { return msg::SetRecolorOpacity{v / 100.0f}; }),
               slider("Hardness", s.recolor_hardness * 100.0f, 0.0f, 100.0f, 0.1f, 1, p, m,
                      [](float v) { return msg::SetRecolorHardness{v / 100.0f}; }),
               slider("Tolerance", s.recolor_tolerance * 100.0f, 0.0f, 100.0f, 0.1f, 1, p, m,
                      [](float v) { return msg::SetRecolorTolerance{v / 100.0f}; }),
               muted("Source sample area", p, m), std::move(samples),
               slider(fmt::format("Custom sample ({}x{})", s.recolor_sample_size, s.recolor_sample_size),
                      static_cast<float>(s.recolor_sample_size), 1.0f, 31.0f, 2.0f, 0, p, m,
                      [](float v) { return msg::SetRecolorSampleSize{round_to_u32(v)}; }),
               muted("Application Mode", p, m),
               ui::wrap(recolor_mode_button(0, s.recolor_mode, "Brush Mode", p, note_size(m)),
                        recolor_mode_button(1, s.recolor_mode, "One-Click Flood", p, note_size(m)))
                   .spacing(4.0f),
               check<msg::SetRecolorPreserveAlpha>("Preserve alpha", s.recolor_preserve_alpha, m),
               check<msg::SetRecolorSingleSample>("1-time sample (Ctrl+Click to sample)", s.recolor_single_sample, m),
               check<msg::SetRecolorCompletePartial>("Complete partial pixels", s.recolor_complete_partial, m),
               check<msg::SetRecolorContiguous>("Contiguous", s.recolor_contiguous, m),
               muted("Flood mode: Recolors connected region or all matching colors.", p, m))
        .spacing(4.0f);
}

}  // namespace mesk::ordra_gui::panels::tool_settings
