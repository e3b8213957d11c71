/*
 * Builds the Text tool's column from a TextSectionInput. Each value is taken from the running edit
 * when there is one, and otherwise from the stored settings or a fixed default, so the same
 * controls serve new text and text being edited. The controls only send messages; the text
 * handlers store the values and redraw the running edit. Size and angle come in twice, as a number
 * for the slider and as the typed entry, so that an unfinished entry is not overwritten by the
 * number.
 */
#include "panels/tool_settings/text/view.hpp"
#include "settings/control_ranges.hpp"

#include "messages/text_edit.hpp"
#include "messages/text_settings.hpp"
#include "panels/tool_settings/widgets.hpp"
#include "tools/tool_settings.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/pick_list.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/text_input.hpp>
#include <mesk/ui/wrap.hpp>

#include <algorithm>

namespace mesk::ordra_gui::panels::tool_settings {

using ui::Length;

namespace {

// A row's label, 50 wide at text 11.
ui::Text label(std::string text, float size) {
    // text_section works out label_width with this same formula to judge whether a row fits, so
    // the two must change together.
    return ui::text(std::move(text)).size(size).width(Length::fixed(50.0f * size / 11.0f));
}

// Looks for the current font by exact name and selects its position in the list. With an empty
// list or an unlisted font nothing is selected.
ui::Element font_list(const std::string& current, std::span<const std::string> names, float size) {
    std::vector<std::string> options(names.begin(), names.end());
    const auto it = std::ranges::find(options, current);
    std::optional<std::size_t> selected;
    if (it != options.end()) selected = static_cast<std::size_t>(it - options.begin());
    // The callback runs after this function has returned, so it holds its own copy of the names.
    // The index it receives refers to that copy, in the same order as the list shown.
    ui::PickList list(options, selected, [options](std::size_t i) { return msg::SetTextFont{options.at(i)}; });
    // A font the list does not offer still reads as the current choice.
    if (!selected) list.placeholder(current);
    return std::move(list).width(Length::fill()).text_size(size - 1.0f);
}

ui::Element action_button(std::string text, ui::Msg message, float size) {
    ui::Button b = ui::button(ui::text(std::move(text)).size(size));
    b.padding(ui::Padding(4.0f, 10.0f));
    return std::move(b).on_press(std::move(message));
}

}  // namespace

ui::Element text_section(const TextSectionInput& in, const ThemePalette& p) {
    const ToolSettings& s = in.settings;
    const RunningTextEdit* e = in.edit;
    const std::string& font = e ? e->font : s.text_font;
    const float size = e ? e->size : s.text_size;
    const float angle = e ? e->angle : s.text_angle;
    // New text takes the primary colour from the input, not a colour from the tool settings.
    const PackedColor color = e ? e->color : in.primary_color;
    // Alignment and orientation are not kept in the settings: without a running edit the handlers
    // ignore those messages, so the buttons stay at left and horizontal.
    const std::uint8_t align = e ? e->alignment : 0;
    const std::uint8_t orient = e ? e->orientation : 0;
    const float t = text_row_size(in.metrics);

    // Each label keeps its control beside it where the pane leaves the
    // control room, else above it.
    const float label_width = 50.0f * t / 11.0f;
    // control_width is the least room the control needs. At text size 11 the font row asks for 50
    // + 4 + 90 = 144 before the label may stay beside it. The align parameter here places the
    // row's items and hides the outer align, which is the text's alignment.
    const auto labeled = [&](std::string text, ui::Element control, float control_width,
                             ui::Alignment align = ui::Alignment::Center) {
        return beside_or_below(label(std::move(text), t), std::move(control), label_width + 4.0f + control_width,
                               align);
    };
    ui::Column c = std::move(ui::column(settings_section_header("Text Settings", p, in.metrics))).spacing(4.0f);
    c.push(labeled("Font:", font_list(font, in.font_names, t), 90.0f * t / 11.0f));
    // The two callbacks differ on purpose. The slider's message clamps the value and rewrites the
    // entry, while the typed one keeps the entry as typed and applies it only if it is a number of
    // 4 to 200.
    c.push(labeled_slider_row(
        "Size:", size, controls::kTextSize.min, controls::kTextSize.max, std::string(in.size_entry),
        [](float v) -> ui::Msg { return msg::SetTextSize{v}; },
        [](std::string text) -> ui::Msg { return msg::TextSizeInput{std::move(text)}; }, t));
    // Works as the size row does; a typed angle is applied only from -180 to 180.
    c.push(labeled_slider_row(
        "Angle:", angle, controls::kAngleDegrees.min, controls::kAngleDegrees.max, std::string(in.angle_entry),
        [](float v) -> ui::Msg { return msg::SetTextAngle{v}; },
        [](std::string text) -> ui::Msg { return msg::TextAngleInput{std::move(text)}; }, t));
    // Read from the settings even while an edit runs, because a new anchor applies to the next box
    // and the edit holds none of its own.
    c.push(transform_origin_picker(static_cast<std::uint8_t>(s.text_origin), p, in.metrics.small_text_size - 1.0f));
    c.push(color_row(color, t));
    c.push(labeled("Content:",
                   ui::text_input("Type text here...", e ? e->text : std::string())
                       .on_input([](std::string text) { return msg::TextContentInput{std::move(text)}; })
                       .size(t)
                       .width(Length::fill()),
                   90.0f * t / 11.0f));
    // The choices wrap beside their label in a narrow pane, or under it
    // where the widest would not fit beside it.
    ui::Wrap aligns;
    aligns.spacing(3.0f).line_spacing(3.0f);
    // The order is fixed by the numbers in RunningTextEdit::alignment: the loop index picks the
    // name and also serves as the button's value.
    const char* align_names[] = {"Left", "Center", "Right", "Justify"};
    for (std::uint8_t i = 0; i < 4; ++i) aligns.push(text_alignment_button(align, align_names[i], i, p, t));
    // Start keeps the label level with the first line of buttons when they wrap onto several.
    c.push(labeled("Align:", std::move(aligns), segment_width("Justify", t), ui::Alignment::Start));
    c.push(labeled("Orient:",
                   ui::wrap(text_orientation_button(orient, "Horizontal", 0, p, t),
                            text_orientation_button(orient, "Vertical", 1, p, t))
                       .spacing(3.0f)
                       .line_spacing(3.0f),
                   segment_width("Horizontal", t), ui::Alignment::Start));
    // Accept and Cancel need an edit to act on, so without one a hint takes their place.
    if (e)
        c.push(ui::wrap(action_button("Accept", msg::AcceptTextEdit{}, in.metrics.panel_text_size),
                        action_button("Cancel", msg::CancelTextEdit{}, in.metrics.panel_text_size))
                   .spacing(6.0f)
                   .line_spacing(4.0f));
    else c.push(ui::text("Click canvas to place text or select a text layer").size(t).color(p.text_secondary));
    return c;
}

}  // namespace mesk::ordra_gui::panels::tool_settings
