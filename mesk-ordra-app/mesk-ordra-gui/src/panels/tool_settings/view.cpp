/*
 * Builds the panel's element tree from one input struct. The current tool's kind picks a section,
 * and that section is placed in a scroll area above a rule and the reset button. Nothing is stored
 * or changed here apart from the input itself: the clone section's state is moved out of it, so
 * one input serves for one build. The reset button only emits its message, and the work is left to
 * that message's handler.
 */
#include "panels/tool_settings/view.hpp"

#include "messages/tool_settings.hpp"
#include "panels/panel_style.hpp"
#include "panels/tool_settings/brush_section.hpp"
#include "panels/tool_settings/recolor_section.hpp"
#include "panels/tool_settings/sections.hpp"
#include "tools/tool_settings.hpp"
#include "tools/tool_state.hpp"
#include "tools/tool_traits.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>

namespace mesk::ordra_gui::panels::tool_settings {

using protocol::ToolKind;
using ui::Length;

// A kind that passes the vector-shape test never reaches the switch, so giving such a kind a case
// below would have no effect.
ui::Element section_for_tool(ToolSettingsPanelInput& in) {
    const ToolSettings& s = in.settings;
    const ThemePalette& p = in.palette;
    if (is_vector_shape_tool(in.tool_state.tool.kind)) return vector_section(in.tool_state.tool, s, p, in.metrics);
    switch (in.tool_state.tool.kind) {
        case ToolKind::Pen:
        case ToolKind::Brush:
        case ToolKind::Eraser: return brush_settings_section(in.tool_state, s, p, in.metrics);
        case ToolKind::Spray: return spray_section(in.tool_state, s, p, in.metrics);
        case ToolKind::Recolor: return recolor_settings_section(s, in.recolor_locked_source, p, in.metrics);
        case ToolKind::FloodFill: return flood_fill_section(s, p, in.metrics);
        case ToolKind::Text:
            // The braces fill the argument by position, so their order has to follow the one
            // text_section declares.
            return text_section(
                {s, in.primary_color, in.text_edit, in.size_entry, in.angle_entry, in.font_names, in.metrics}, p);
        case ToolKind::Select:
        case ToolKind::Lasso:
        case ToolKind::PolygonSelect: return selection_section(s, p, in.metrics);
        case ToolKind::MagicWand:
        case ToolKind::SmartSelect: return magic_wand_section(s, p, in.metrics);
        case ToolKind::Gradient: return gradient_section(s, p, in.metrics);
        case ToolKind::Move: return move_section(s, p, in.metrics);
        case ToolKind::RedEyeRemoval: return red_eye_section(s, p, in.metrics);
        case ToolKind::SpotRemoval: return spot_removal_section(s, p, in.metrics);
        // The state is moved out of the caller's struct, which is why the parameter is a non-const
        // reference. A second call with the same input would hand over a moved-from state.
        case ToolKind::CloneStamp: return clone_stamp_settings_section(std::move(in.clone_input), p, in.metrics);
        // A kind without a case still gets an element, so the column below always has something to
        // scroll.
        default: return no_settings_section(in.metrics);
    }
}

// The input is taken by value, so the move inside section_for_tool empties this copy and not the
// caller's variable. What is read after that call is only the palette, the metrics and the font,
// which the move leaves alone.
ui::Element view(ToolSettingsPanelInput in) {
    ui::Element section = section_for_tool(in);
    // One line: wrapped in a narrow pane with large text, it took the
    // settings' whole height.
    ui::Element reset =
        ui::button(ui::text("Reset to Defaults").size(in.metrics.panel_text_size).font(in.ui_font).elide())
            .padding(ui::Padding(4.0f, 8.0f))
            .style(panels::panel_button_style(in.palette))
            .on_press(msg::ResetToolSettings{});
    // The settings scroll beside their bar, not under it.
    ui::Element column = ui::column(ui::scrollable(std::move(section))
                                        .fit(true)
                                        .bar_width(6.0f)
                                        .scroller_width(6.0f)
                                        .height(Length::fill())
                                        .width(Length::fill()),
                                    ui::Rule::horizontal(1.0f), std::move(reset))
                             .spacing(2.0f)
                             .padding(4.0f)
                             .width(Length::fill())
                             .height(Length::fill());
    return ui::container(std::move(column))
        .width(Length::fill())
        .height(Length::fill())
        .style(panel_card_style(in.palette));
}

}  // namespace mesk::ordra_gui::panels::tool_settings
