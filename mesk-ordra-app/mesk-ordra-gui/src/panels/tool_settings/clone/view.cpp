/*
 * Lays out the Clone Stamp section from a state snapshot: the how-to, a status line, the source
 * buttons and the options. The small helpers give texts, checkboxes and sliders one look, with
 * sizes derived from the panel's metrics. Controls only send messages; the new values show up when
 * the section is built again from fresh state.
 */
#include "panels/tool_settings/clone/view.hpp"
#include "settings/control_ranges.hpp"

#include "messages/clone.hpp"
#include "widgets/plain_slider.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/font.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/wrap.hpp>

#include <cmath>

#include <fmt/format.h>

namespace mesk::ordra_gui::panels::tool_settings {

namespace {

const ui::Font kSans = ui::Font::generic(ui::Font::Family::SansSerif);

// Sets size and font together, so the section's texts keep the same typeface.
ui::Text label(std::string text, float size) { return ui::text(std::move(text)).size(size).font(kSans); }

// The sizes of the section's texts from the panel text size P: the title
// P + 2, the how-to P + 1, the status, buttons and checkboxes P, the notes
// the small size (15, 14, 13 and 12 at the default setting).
struct Sizes {
    float title, how_to, body, note;
    explicit Sizes(const UiMetrics& m)
        : title(m.panel_text_size + 2.0f),
          how_to(m.panel_text_size + 1.0f),
          body(m.panel_text_size),
          note(m.small_text_size) {}
};

// M is the message type, built from the new checkbox value, so one helper serves the section's
// switches.
template <class M>
ui::Element check(std::string text, bool on, float text_size) {
    return ui::checkbox(std::move(text), on)
        .size(11.0f)
        .spacing(8.0f)
        .text_size(text_size)
        .font(kSans)
        .on_toggle([](bool v) { return M{v}; });
}

// Moving the slider sends what on_change makes of the value; letting go sends SliderReleased as a
// separate message. The 0 is the number of decimals shown.
template <class F>
ui::Element slider(std::string text, std::string unit, float value, float min, float max, float step,
                   const ThemePalette& p, const UiMetrics& m, F on_change) {
    return ui::ValueSlider(std::move(text), value, {min, max}, step, std::move(unit), 0,
                           in_panel_text(plain_slider_style(p), m), std::move(on_change))
        .on_release(msg::SliderReleased{});
}

// The status line: the last message first, then the pick in progress, then
// the source point.
std::string status_text(const CloneStampPanelState& s) {
    // A message outranks the other states, so a failed pick stays readable even when an older
    // source is still set.
    if (s.message) return *s.message;
    // Tested before the source because choosing again keeps the old source until the next pick;
    // the prompt would otherwise be hidden behind its coordinates.
    if (s.picking_source) return "Select a source on the canvas";
    if (!s.source) return "No source selected";
    // Rounding first sends halves away from zero, where the format alone would round them to even:
    // 2.5 is shown as 3, not 2.
    return fmt::format("Source: {:.0f}, {:.0f} (Merged Visible)", std::round(s.source->first),
                       std::round(s.source->second));
}

}  // namespace

// The caller must fill the state for the current document beforehand; nothing is looked up here.
// The first button's label depends on whether a source exists, not on whether a pick is running,
// so it reads Reselect Source during a repeated pick.
ui::Element clone_stamp_settings_section(CloneStampPanelState s, const ThemePalette& p, const UiMetrics& m) {
    const std::string status = status_text(s);
    const Sizes z(m);
    ui::Column column = ui::column(
        label("Object Removal", z.title),  // "Ctrl+Alt+Click" breaks where a narrow pane cannot hold it whole.
        label("Ctrl+Alt+Click a clean area, then paint over the object.", z.how_to).wrapping(ui::Wrapping::WordOrGlyph),
        label(status, z.body),
        ui::wrap(ui::button(label(s.source ? "Reselect Source" : "Choose Source", z.body))
                     .on_press(msg::ChooseCloneSource{}),
                 ui::button(label("Clear Source", z.body)).on_press(msg::ClearCloneSource{}))
            .spacing(4.0f),
        slider("Size", "px", s.size, controls::kSize.min, controls::kSize.max, 1.0f, p, m,
               [](float v) { return msg::SetCloneSize{v}; }),
        slider("Opacity", "%", s.opacity, 0.0f, 1.0f, 0.01f, p, m, [](float v) { return msg::SetCloneOpacity{v}; }),
        slider("Smooth", "%", s.smooth, 0.0f, 1.0f, 0.01f, p, m, [](float v) { return msg::SetCloneSmooth{v}; }),
        check<msg::SetCloneAligned>("Aligned", s.aligned, z.body),
        label("Aligned keeps the source-to-target offset across strokes. Off restarts from the source anchor on each "
              "stroke.",
              z.note),
        ui::wrap(check<msg::SetCloneMirrorX>("Mirror X", s.mirror_x, z.body),
                 check<msg::SetCloneMirrorY>("Mirror Y", s.mirror_y, z.body))
            .spacing(8.0f),
        check<msg::SetCloneColorMatch>("Color Match", s.color_match, z.body),
        check<msg::SetCloneSnapshotOnCtrlAltOnly>("Snapshot only with Ctrl+Alt", s.snapshot_on_ctrl_alt_only, z.body),
        label(s.snapshot_on_ctrl_alt_only ? "The frozen source updates only when Ctrl+Alt is pressed."
                                          : "The merged source snapshot refreshes on every target click.",
              z.note),
        check<msg::SetCloneColorVariation>("Color Variation", s.color_variation, z.body));
    // The amount slider exists only while Color Variation is on. The state carries 0 for the
    // amount when it is off, which would be a misleading value to show.
    if (s.color_variation)
        column.push(slider("Variation", "%", s.color_variation_amount, 0.0f, 1.0f, 0.01f, p, m,
                           [](float v) { return msg::SetCloneColorVariationAmount{v}; }));
    // The column is a local built up in steps, so it is moved into the returned element.
    return std::move(column).spacing(5.0f);
}

}  // namespace mesk::ordra_gui::panels::tool_settings
