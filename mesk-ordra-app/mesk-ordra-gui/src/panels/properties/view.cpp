// The Properties panel's frame: the card, the scrolling column, the Layer
// Info block, a rule and the current tool's section.
#include "panels/properties/view.hpp"

#include "messages/text_settings.hpp"
#include "panels/panel_style.hpp"
#include "panels/properties/sections.hpp"
#include "panels/tool_settings/recolor_section.hpp"
#include "panels/tool_settings/widgets.hpp"
#include "tools/tool_traits.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/space.hpp>

namespace mesk::ordra_gui::panels::properties {

namespace {

using protocol::ToolKind;

// Picks and frames the panel's content from a const Input, with no state kept between calls.
// Control goes from view to tool_section, which only chooses by in.tool.kind and leaves the rows
// to the section builders, handing them the whole Input or just the fields they take. Buttons from
// properties_option_button change nothing themselves: a press sends a message, and the highlight
// moves once the button is rebuilt with a new current value.
ui::Element tool_section(const Input& in) {
    // A kind accepted here never reaches the switch, so a case added below for such a kind would
    // not run.
    if (is_vector_shape_tool(in.tool.kind)) return sections::vector_shape_section(in);
    switch (in.tool.kind) {
        case ToolKind::Pen:
        case ToolKind::Brush:
        case ToolKind::Eraser: return sections::brush_section(in);
        case ToolKind::Spray: return sections::spray_section(in);
        case ToolKind::Recolor:
            return tool_settings::recolor_settings_section(in.settings, in.recolor_locked_source, in.palette,
                                                           in.metrics);
        case ToolKind::CloneStamp: return tool_settings::clone_stamp_settings_section(in.clone, in.palette, in.metrics);
        case ToolKind::FloodFill: return sections::flood_fill_section(in);
        case ToolKind::Eyedropper: return sections::eyedropper_section(in.metrics);
        case ToolKind::VectorSelect: return sections::vector_select_section(in);
        case ToolKind::Text: return sections::text_section(in);
        case ToolKind::Select: return sections::selection_section(in);
        case ToolKind::MagicWand:
        case ToolKind::SmartSelect: return sections::magic_wand_section(in);
        case ToolKind::RedEyeRemoval: return sections::red_eye_section(in.palette, in.metrics);
        case ToolKind::SpotRemoval: return sections::spot_section(in.palette, in.metrics);
        // Because of this default, a kind without a case still compiles and falls through to the
        // name heading.
        default: break;
    }
    // Tools without options here show their name, ending in "…" in a narrow pane.
    return sections::heading_text(protocol::tool_name(in.tool), in.metrics).width(ui::Length::fill()).elide();
}

}  // namespace

// The State stays unnamed because everything drawn comes from Input.
ui::Element view(const State&, const Input& in) {
    ui::Column column;
    column.spacing(4.0f).padding(ui::Padding(4.0f));
    column.push(sections::layer_info(in));
    column.push(ui::Rule::horizontal(1.0f));
    column.push(tool_section(in));
    // The rows scroll beside the bar, not under it.
    return ui::container(ui::scrollable(std::move(column))
                             .fit(true)
                             .bar_width(6.0f)
                             .scroller_width(6.0f)
                             .width(ui::Length::fill()))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .style(panel_card_style(in.palette));
}

ui::Element properties_option_button(std::string label, std::uint8_t index, std::uint8_t current, const ui::Font& font,
                                     float text_size, OptionKind kind, const ThemePalette& palette) {
    // The label is passed without a move, since the press message below still needs its text.
    ui::Button b(sections::label(label, text_size).font(font));
    // The index serves only the highlight: with current 2, the button of index 2 is lit and those
    // of 0, 1 and 3 are not.
    b.padding(ui::Padding(2.0f, 5.0f)).style(tool_settings::segment_style(palette, index == current));
    // The message carries the label's text, not its index, so rewording a button also changes the
    // name that is sent.
    if (kind == OptionKind::Orientation) b.on_press(msg::SetTextOrientation{.name = std::move(label)});
    else b.on_press(msg::SetTextAlignment{.name = std::move(label)});
    return b;
}

}  // namespace mesk::ordra_gui::panels::properties
