/*
 * Builds the layer menu in two steps: facts about the layer become a flat list of labels and
 * messages, and that list is then measured, placed and drawn. The same list feeds the height sum
 * and the buttons, so the two have to agree on padding, line height and separator thickness. The
 * overlay puts this off until the window size is known, because placement needs it. The picker
 * skips the list and the placement: it centres a fixed set of buttons over the same backdrop, and
 * its Cancel sends the message a press on the backdrop sends.
 */
#include "menus/layer_context_menu/view.hpp"

#include "layer_ui/layer_ui.hpp"
#include "messages/adjustments.hpp"
#include "messages/layer_styles.hpp"
#include "messages/layers.hpp"
#include "messages/masks.hpp"
#include "messages/rename.hpp"
#include "messages/text_edit.hpp"
#include "menus/layer_context_menu/styles.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/mouse_area.hpp>
#include <mesk/ui/responsive.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/stack.hpp>
#include <mesk/ui/text.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace mesk::ordra_gui::layer_context_menu {

namespace {

constexpr ui::Length kFill = ui::Length::fill();
constexpr float kMargin = 8.0f;

// Fills the window; a left or right press closes the menu and the picker.
ui::Element backdrop() {
    return ui::mouse_area(ui::container(ui::Space(kFill, kFill)).width(kFill).height(kFill))
        .on_press(msg::CloseLayerContextMenu{})
        .on_right_press(msg::CloseLayerContextMenu{});
}

}  // namespace

std::vector<Line> menu_lines(const Input& in) {
    // Most entries below depend on this position, so a layer without one counts as a broken
    // precondition and stops the program.
    const auto place = layer_ui::sibling_position(in.rows, in.layer_id);
    if (!place) {
        std::fputs("context layer was validated before rendering\n", stderr);
        std::abort();
    }
    const std::uint64_t id = in.layer_id;
    std::vector<Line> lines;
    auto entry = [&](std::string label, ui::Msg message) { lines.push_back({std::move(label), std::move(message)}); };
    // The empty label is what marks a separator for menu_height and view, so no entry may be given
    // one.
    auto rule = [&] { lines.push_back({}); };
    entry(in.row.visible ? "Hide Layer" : "Show Layer", msg::ToggleLayerVisibility{id});
    entry(in.row.locked ? "Unlock Layer" : "Lock Layer", msg::ToggleLayerLock{id});
    entry("Rename", msg::LayerRenameStart{id});
    rule();
    if (place->can_move_up) entry("Move Up", msg::MoveLayerUp{id});
    if (place->can_move_down) entry("Move Down", msg::MoveLayerDown{id});
    // A group gets Ungroup and any other layer gets Group, so this section has an entry even for a
    // lone layer that cannot move.
    if (!place->is_group) entry("Group Layer", msg::GroupLayer{id});
    if (place->in_group) entry("Remove from Group", msg::RemoveLayerFromGroup{id});
    if (place->is_group) entry("Ungroup Group", msg::UngroupGroup{id});
    rule();
    if (in.mask_present) entry("Remove Mask", msg::RemoveLayerMask{id});
    else entry("Add Mask", msg::AddLayerMask{id});
    entry("Layer Style", msg::OpenLayerStyleDialog{});
    rule();
    if (place->is_adjustment) {
        entry("Edit Adjustment", msg::LayerAdjustmentEdit{id});
        entry("Remove Adjustment", msg::RemoveLayerAdjustment{id});
    }
    if (!place->is_adjustment && !place->is_group) entry("Add Adjustment Layer", msg::OpenAdjustmentPicker{id});
    if (place->is_text) entry("Edit Text", msg::EditTextLayer{id});
    rule();
    entry(place->is_group ? "Delete Group and Contents" : "Delete Layer", msg::DeleteLayer{id});
    return lines;
}

// At 14 px text this is 14 * 1.3 + 12 = 30.2 px. Both constants repeat item_button's line height
// and vertical padding and must change together with them.
float entry_height(float text_size) { return text_size * 1.3f + 12.0f; }

// Text below 14 px keeps the full 220 px; 21 px text gives 220 * 21 / 14 = 330 px.
float menu_width(float text_size) { return std::max(kMenuWidth, kMenuWidth * text_size / 14.0f); }

// At 14 px text, three entries and one separator give 8 + 3 * 30.2 + 1 = 99.6 px.
float menu_height(std::span<const Line> lines, float text_size) {
    float height = 2.0f * kPanelPadding;
    for (const Line& line : lines) height += line.label.empty() ? kSeparatorHeight : entry_height(text_size);
    return height;
}

// The style callback holds its own copy of the palette, since it can be called after this function
// has returned, when the reference may no longer be valid.
ui::Element item_button(std::string label, ui::Msg message, const ThemePalette& p, const UiMetrics& m) {
    return ui::button(ui::text(std::move(label))
                          .font(m.font)
                          .size(m.menu_text_size)
                          .line_height(ui::LineHeight::relative(1.3f)))
        .padding(ui::Padding(6.0f, 10.0f))
        .width(kFill)
        .on_press(std::move(message))
        .style([p](ui::ButtonStatus status) { return item_style(p, status); });
}

ui::Element separator(const ThemePalette& p) {
    // The thickness has to equal kSeparatorHeight, which menu_height adds for each separator.
    return ui::Rule::horizontal(1.0f).style([c = p.divider] { return rule_style(c); });
}

ui::Element view(const Input& in, float available_width, float available_height) {
    const std::vector<Line> lines = menu_lines(in);
    const float text_size = in.metrics.menu_text_size;
    const float wanted = menu_height(lines, text_size);
    const float width = menu_width(text_size);
    // The wanted size goes in with the pointer position; the x and y that come back offset the
    // panel, and max_height caps the list.
    const layer_ui::MenuPlacement at =
        layer_ui::clamp_menu_origin(in.x, in.y, available_width, available_height, width, wanted, kMargin);
    ui::Column column = ui::column().spacing(0.0f).width(kFill);
    for (const Line& line : lines)
        column.push(line.label.empty() ? separator(in.palette)
                                       : item_button(line.label, line.message, in.palette, in.metrics));
    // The panel is as tall as its lines; a window too short for them leaves
    // the list scrolling inside what is left of it.
    const float list_height = std::max(std::min(wanted, at.max_height) - 2.0f * kPanelPadding, 0.0f);
    // With 300 px wanted and a max_height of 200 the list gets 192 px, and the panel's padding
    // takes the other 8. A max_height under 8 gives 0 and not a negative height.
    ui::Element list = ui::scrollable(std::move(column)).height(ui::Length::fixed(list_height));
    ui::Element panel = ui::container(std::move(list))
                            .width(ui::Length::fixed(width))
                            .padding(ui::Padding(kPanelPadding))
                            .style(panel_style(in.palette));
    // The panel is positioned by padding: this container fills the window, and its top and left
    // insets are the chosen y and x.
    ui::Element placed = ui::container(std::move(panel))
                             .width(kFill)
                             .height(kFill)
                             .padding(ui::Padding(at.y, 0.0f, 0.0f, at.x));
    // The backdrop comes first so that the panel is stacked above it.
    return ui::stack(backdrop(), std::move(placed)).width(kFill).height(kFill);
}

ui::Element context_menu_overlay(Input input) {
    // The closure owns the input because it can be called again at a new size after this function
    // has returned; view only reads it.
    return ui::responsive([in = std::move(input)](ui::Size size) { return view(in, size.width, size.height); });
}

ui::Element adjustment_layer_picker(const ThemePalette& p, const UiMetrics& m) {
    ui::Element title = ui::text("Adjustment Layer")
                            .font(m.font)
                            .size(m.title_text_size)
                            .line_height(ui::LineHeight::relative(1.3f));
    // Each button's number tells the receiver which adjustment to add, so when buttons are
    // reordered the number must move with its label.
    ui::Element column = ui::column(std::move(title),
                                    item_button("Hue / Saturation", msg::AddAdjustmentLayer{0}, p, m),
                                    item_button("Curves", msg::AddAdjustmentLayer{1}, p, m),
                                    item_button("Gradient Map", msg::AddAdjustmentLayer{2}, p, m),
                                    item_button("Brightness / Contrast", msg::AddAdjustmentLayer{3}, p, m),
                                    separator(p), item_button("Cancel", msg::CloseLayerContextMenu{}, p, m))
                             .spacing(4.0f)
                             .width(kFill);
    // Widens with the text as the menu does: 260 px up to 14 px text, 390 px at 21 px.
    ui::Element panel = ui::container(std::move(column))
                            .width(ui::Length::fixed(std::max(260.0f, 260.0f * m.menu_text_size / 14.0f)))
                            .padding(ui::Padding(10.0f))
                            .style(picker_panel_style(p));
    return ui::stack(backdrop(), ui::container(std::move(panel)).width(kFill).height(kFill).center())
        .width(kFill)
        .height(kFill);
}

}  // namespace mesk::ordra_gui::layer_context_menu
