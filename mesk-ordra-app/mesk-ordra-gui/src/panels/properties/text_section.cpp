// The Text tool's section: without an inline edit, the anchor of new text
// and a hint; during an edit, every property of the edit, a summary of its
// stored text effects, and Accept and Cancel.
#include "messages/text_edit.hpp"
#include "settings/control_ranges.hpp"
#include "messages/text_settings.hpp"
#include "panels/properties/sections.hpp"
#include "panels/tool_settings/widgets.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/pick_list.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text_input.hpp>
#include <mesk/ui/wrap.hpp>

#include <algorithm>
#include <memory>
#include <fmt/format.h>

namespace mesk::ordra_gui::panels::properties {

namespace {

namespace effect = protocol::text_effect;

// The text styles and label layout shared by the builders below. It holds references to the
// metrics and the palette, so it must not outlive the Input it was made from; the builders keep it
// as a local or pass it by reference.
struct Look {
    const UiMetrics& m;
    const ThemePalette& p;
    // The helpers stack: `text` sets the font, `small` adds the small size and `muted` adds the
    // secondary colour, so a font change here reaches the labels too.
    ui::Text text(std::string s, float size) const { return sections::label(std::move(s), size).font(m.font); }
    ui::Text small(std::string s) const { return text(std::move(s), m.small_text_size); }
    ui::Text muted(std::string s) const { return small(std::move(s)).color(p.text_secondary); }
    // A row's label: 58 wide at the default text size, growing with it so
    // "Content:" stays whole.
    float label_width() const { return 58.0f * m.panel_text_size / 13.0f; }
    // The fixed width lines the controls up in one column from row to row.
    ui::Text label(std::string s) const {
        return text(std::move(s), m.panel_text_size).width(ui::Length::fixed(label_width()));
    }
    // The label with its control beside it where the pane leaves the control
    // `control_width`, else above it.
    ui::Element labeled(std::string s, ui::Element control, float control_width,
                        ui::Alignment align = ui::Alignment::Center) const {
        // The width passed on is label, gap and control together: at the default text size a
        // control needing 120 px asks for 58 + 4 + 120 = 182 px before it may sit beside its
        // label.
        return tool_settings::beside_or_below(label(std::move(s)), std::move(control),
                                              label_width() + 4.0f + control_width, align);
    }
};

// Finds the edit's font by exact name; with duplicate names the first match is selected. An empty
// name list selects nothing and takes the placeholder path below.
ui::Element font_list(const TextEditSummary& edit, std::span<const std::string> names, const UiMetrics& m) {
    const auto it = std::find(names.begin(), names.end(), edit.font);
    std::optional<std::size_t> selected;
    if (it != names.end()) selected = static_cast<std::size_t>(it - names.begin());
    // The names are a borrowed span, but a pick can arrive after this call. The callback therefore
    // shares ownership of a copy and looks the index up in the same list the options came from.
    auto options = std::make_shared<const std::vector<std::string>>(names.begin(), names.end());
    ui::PickList list(*options, selected,
                      [options](std::size_t i) { return msg::SetTextFont{.name = options->at(i)}; });
    list.text_size(m.panel_text_size).width(ui::Length::fill()).padding(ui::Padding(5.0f, 10.0f));
    // A font the list does not offer is still shown as the chosen one.
    if (!selected)
        return std::move(list).placeholder(std::string(edit.font)).style([](ui::PickListStatus) {
            // Drawing the placeholder in the normal text colour makes the missing font look like a
            // real choice instead of a prompt.
            ui::PickListStyle s;
            s.placeholder_color = s.text_color;
            return s;
        });
    return list;
}

// Shows stored effects without changing them: none of its rows sends a message.
ui::Element effects_summary(const TextEditSummary& edit, const Look& look) {
    const effect::Warp* warp = nullptr;
    bool extruded = false;
    for (const auto& e : edit.effects) {
        // The first warp in the list is the one shown and later ones are ignored, while an extrude
        // counts wherever it stands. The pointer refers into `edit.effects`, so it is used only
        // within this call.
        if (!warp) warp = std::get_if<effect::Warp>(&e);
        extruded = extruded || std::holds_alternative<effect::Extrude3D>(e);
    }
    // Without a warp the row reads "None" with an amount of 0. The amount is shown without
    // decimals, so 12.6 appears as 13.
    const float amount = warp ? warp->amount : 0.0f;
    ui::Column c;
    c.spacing(4.0f);
    c.push(ui::Rule::horizontal(1.0f));
    c.push(tool_settings::settings_section_header("Text Effects (metadata only)", look.p, look.m));
    c.push(look.labeled("Rotation", look.muted("Controlled by Angle slider"), 8.0f * look.m.small_text_size,
                        ui::Alignment::Start));
    c.push(look.labeled(
        "Warp:",
        ui::wrap(ui::button(look.small(warp ? warp->kind : std::string("None"))).padding(ui::Padding(2.0f, 5.0f)),
                 look.muted(fmt::format("amount: {:.0f}", amount)))
            .spacing(4.0f),
        8.0f * look.m.small_text_size));
    c.push(look.labeled("3D Extrude:", look.muted(extruded ? "Stored" : "None"), 4.0f * look.m.small_text_size));
    return c;
}

// Builds the rows from the edit's current values. Each control sends its own message, and nothing
// is written to `edit` here, so a change shows once the panel is rebuilt from a new Input.
ui::Element editing_section(const Input& in, const TextEditSummary& edit) {
    const Look look{in.metrics, in.palette};
    const UiMetrics& m = in.metrics;
    ui::Column c;
    c.spacing(4.0f);
    c.push(tool_settings::settings_section_header("Text Properties", in.palette, in.metrics));
    // A layer being re-edited takes precedence over a live one when both are set. With neither, an
    // empty text fills the place, so the column has the same number of children in each case.
    if (edit.editing_layer) c.push(look.muted(fmt::format("Re-editing layer {}", *edit.editing_layer)));
    else if (edit.live_layer) c.push(look.muted("Accept to create text layer"));
    else c.push(look.small(""));
    c.push(look.labeled("Font:", font_list(edit, in.font_names, m), 120.0f * m.panel_text_size / 13.0f));
    c.push(look.small(""));
    // The slider follows `edit.size`, while the field shows the separate typed text and reports it
    // as text. A half-typed number can therefore stay in the field without being a valid size; the
    // angle row works the same way.
    c.push(tool_settings::labeled_slider_row(
        "Size:", edit.size, controls::kTextSize.min, controls::kTextSize.max, std::string(in.text_size_input),
        [](float v) -> ui::Msg { return msg::SetTextSize{.value = v}; },
        [](std::string t) -> ui::Msg { return msg::TextSizeInput{.text = std::move(t)}; },
        tool_settings::text_row_size(in.metrics)));
    c.push(tool_settings::labeled_slider_row(
        "Angle:", edit.angle, controls::kAngleDegrees.min, controls::kAngleDegrees.max,
        std::string(in.text_angle_input), [](float v) -> ui::Msg { return msg::SetTextAngle{.value = v}; },
        [](std::string t) -> ui::Msg { return msg::TextAngleInput{.text = std::move(t)}; },
        tool_settings::text_row_size(in.metrics)));
    c.push(tool_settings::transform_origin_picker(static_cast<std::uint8_t>(in.settings.text_origin), in.palette,
                                                  in.metrics.small_text_size - 1.0f));
    c.push(tool_settings::color_row(edit.color, tool_settings::text_row_size(in.metrics)));
    c.push(look.labeled("Content:",
                        ui::text_input("Text", std::string(edit.text))
                            .font(m.font)
                            .size(m.panel_text_size)
                            .width(ui::Length::fill())
                            .on_input([](std::string t) { return msg::TextContentInput{.text = std::move(t)}; }),
                        90.0f * m.panel_text_size / 13.0f));
    // The choices wrap beside their label, or go under it where the widest
    // would not fit beside it.
    const auto choices = [&](std::initializer_list<const char*> names, std::uint8_t current, OptionKind kind) {
        ui::Wrap wrap;
        wrap.spacing(3.0f).line_spacing(3.0f);
        // Each button's value is its position in the list, so the order of the names must match
        // the stored numbers: an `alignment` of 2 marks "Right". Reordering or inserting a name
        // changes what the buttons send.
        std::uint8_t i = 0;
        float widest = 0.0f;
        for (const char* name : names) {
            wrap.push(properties_option_button(name, i++, current, m.font, m.small_text_size, kind, in.palette));
            // The room needed is that of the widest button, not the sum, since the row can break
            // between buttons: widths of 30, 45 and 48 ask for 48.
            widest = std::max(widest, tool_settings::segment_width(name, m.small_text_size));
        }
        // The width travels with the buttons because it can't be read back from the wrap once that
        // has become a plain element.
        return std::pair{std::move(wrap), widest};
    };
    auto [align, align_width] = choices({"Left", "Center", "Right", "Justify"}, edit.alignment, OptionKind::Alignment);
    c.push(look.labeled("Align:", std::move(align), align_width, ui::Alignment::Start));
    auto [orient, orient_width] = choices({"Horizontal", "Vertical"}, edit.orientation, OptionKind::Orientation);
    c.push(look.labeled("Orient:", std::move(orient), orient_width, ui::Alignment::Start));
    c.push(effects_summary(edit, look));
    // Neither message carries data, as the rows above have already reported each change when it
    // was made.
    c.push(ui::wrap(ui::button(look.text("Accept", m.panel_text_size))
                        .padding(ui::Padding(4.0f, 10.0f))
                        .on_press(msg::AcceptTextEdit{}),
                    ui::button(look.text("Cancel", m.panel_text_size))
                        .padding(ui::Padding(4.0f, 10.0f))
                        .on_press(msg::CancelTextEdit{}))
               .spacing(6.0f)
               .line_spacing(4.0f));
    return c;
}

}  // namespace

namespace sections {

// The presence of an edit alone decides which form is shown. Selecting a text layer without
// starting an edit changes only the hint at the end.
ui::Element text_section(const Input& in) {
    if (in.text_edit) return editing_section(in, *in.text_edit);
    const Look look{in.metrics, in.palette};
    ui::Column c;
    c.spacing(4.0f);
    c.push(tool_settings::settings_section_header("Text Properties", in.palette, in.metrics));
    c.push(tool_settings::transform_origin_picker(static_cast<std::uint8_t>(in.settings.text_origin), in.palette,
                                                  in.metrics.small_text_size - 1.0f));
    // The hint names the layer by its id, as in "Selected text layer 7", not by its name.
    if (in.layer.kind == protocol::LayerType::Text)
        c.push(look.muted(fmt::format("Selected text layer {} (select Text tool and click to edit)", in.layer.id)));
    else
        c.push(look.muted("Click on canvas with the Text tool to place text"));
    return c;
}

}  // namespace sections
}  // namespace mesk::ordra_gui::panels::properties
