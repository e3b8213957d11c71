// The selection and retouch tools' sections: "Selection" (the size of the
// rectangle being dragged), "Magic Wand" (also for Smart Select), and the
// hints of Red Eye Removal and Spot Removal, whose options live in Tool
// Settings.
#include "messages/tool_settings.hpp"
#include "panels/properties/sections.hpp"
#include "selection/selection_drag.hpp"
#include "widgets/plain_slider.hpp"

#include <fmt/format.h>
#include <mesk/support/numeric.hpp>
#include <mesk/ui/flex.hpp>

namespace mesk::ordra_gui::panels::properties::sections {

namespace {

template <class F>
ui::Element option_row(std::string name, bool checked, const UiMetrics& m, F on_toggle) {
    return ui::row(body_text(std::move(name), m), small_checkbox(checked, std::move(on_toggle)))
        .spacing(4.0f)
        .align_y(ui::Alignment::Center);
}

ui::Element hint_section(std::string title, std::string hint, const ThemePalette& palette, const UiMetrics& m) {
    // A word longer than a narrow pane breaks instead of running past it.
    return ui::column(heading_text(std::move(title), m),
                      body_text(std::move(hint), m).color(palette.text_secondary).wrapping(ui::Wrapping::WordOrGlyph))
        .spacing(4.0f);
}

}  // namespace

ui::Element selection_section(const Input& in) {
    const UiMetrics& m = in.metrics;
    ui::Column c;
    c.spacing(4.0f);
    c.push(label("Selection", m.panel_text_size).font(m.font));
    if (const auto& d = in.selection_drag) {
        // The pixels the selection will hold, not the pointer's travel.
        const auto [w, h] = selected_rect_size({d->x1, d->y1}, {d->x2, d->y2}, in.canvas_width, in.canvas_height);
        c.push(ui::row(label("Size", m.panel_text_size).font(m.font),
                       label(fmt::format("{}\u00D7{}", w, h), m.small_text_size).font(m.font))
                   .spacing(4.0f));
    }
    else
        c.push(label("Drag on canvas", m.small_text_size).font(m.font));
    return c;
}

ui::Element magic_wand_section(const Input& in) {
    const ToolSettings& ts = in.settings;
    ui::Column c;
    c.spacing(4.0f);
    c.push(heading_text("Magic Wand", in.metrics));
    c.push(panel_slider("Tolerance", ts.magic_wand_tolerance, {0.0f, 255.0f}, 1.0f, "", 0, in.palette, in.metrics,
                        [](float v) { return msg::SetMagicWandTolerance{.value = saturating_cast<std::uint8_t>(v)}; }));
    c.push(option_row("Contiguous", ts.selection_contiguous, in.metrics, [](bool on) {
        msg::SetSelectionContiguous m;
        m.value = on;
        return m;
    }));
    c.push(option_row("Anti-alias", ts.selection_anti_alias, in.metrics, [](bool on) {
        msg::SetSelectionAntiAlias m;
        m.value = on;
        return m;
    }));
    c.push(body_text("Click on canvas to select area", in.metrics).color(in.palette.text_secondary));
    return c;
}

ui::Element red_eye_section(const ThemePalette& palette, const UiMetrics& metrics) {
    return hint_section("Red Eye Removal", "Click or drag over red pupil reflections to restore natural tone", palette,
                        metrics);
}

ui::Element spot_section(const ThemePalette& palette, const UiMetrics& metrics) {
    return hint_section("Spot Removal", "Click or drag over blemishes to heal using surrounding neighborhood", palette,
                        metrics);
}

}  // namespace mesk::ordra_gui::panels::properties::sections
