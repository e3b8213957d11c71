/*
 * Turns the active layer's record into a wrapped grid of icon buttons. The button list is built
 * first, then the width decides how many cells go in a row, and the list is cut at that count.
 * Nothing is kept between calls, so each call reflects the record it is given.
 */
#include "panels/layers/toolbar.hpp"

#include "messages/adjustments.hpp"
#include "messages/layer_styles.hpp"
#include "messages/layers.hpp"
#include "messages/masks.hpp"
#include "panels/layers/icon_button.hpp"

#include <mesk/support/numeric.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>

#include <cmath>
#include <string>

namespace mesk::ordra_gui::panels::layers {

std::vector<ToolbarButton> toolbar_buttons(const ToolbarRecord& r) {
    const std::uint64_t id = r.layer_id;
    std::vector<ToolbarButton> b;
    b.reserve(10);
    b.push_back({"icons/layer-add.svg", "New Layer", msg::AddLayer{}});
    // Without actions only the five unconditional buttons remain.
    if (const auto& a = r.actions) {
        if (a->can_group) b.push_back({"icons/group-add.svg", "Group Layer", msg::GroupLayer{id}});
        if (a->in_group) b.push_back({"icons/remove-from-group.svg", "Remove from Group", msg::RemoveLayerFromGroup{id}});
        if (a->is_group) b.push_back({"icons/ungroup.svg", "Ungroup Group", msg::UngroupGroup{id}});
        // One slot for both adjustment commands: adding wins if both flags are set.
        if (a->can_add_adjustment)
            b.push_back({"icons/adjustment.svg", "Add Adjustment Layer", msg::OpenAdjustmentPicker{id}});
        else if (a->is_adjustment)
            b.push_back({"icons/adjustment-edit.svg", "Edit Adjustment", msg::LayerAdjustmentEdit{id}});
        if (a->can_move_up) b.push_back({"icons/move-up.svg", "Move Up", msg::MoveLayerUp{id}});
        if (a->can_move_down) b.push_back({"icons/move-down.svg", "Move Down", msg::MoveLayerDown{id}});
    }
    b.push_back({"icons/flatten.svg", "Flatten Image", msg::FlattenImage{}});
    b.push_back({"icons/layer-style.svg", "Layer Style", msg::OpenLayerStyleDialog{}});
    if (r.has_mask)
        b.push_back({"icons/mask-remove.svg", "Remove Mask", msg::RemoveLayerMask{id}});
    else
        b.push_back({"icons/mask-add.svg", "Add Mask", msg::AddLayerMask{id}});
    b.push_back({"icons/layer-delete.svg", "Delete Layer", msg::DeleteLayer{id}});
    return b;
}

// n cells have only n - 1 gaps, so one spacing is added to the width before dividing: 214 gives
// 216 / 24 = 9 columns, 213 gives 8.
std::size_t toolbar_columns(float width) {
    if (std::isnan(width) || width < 0) width = 0;
    const float columns = std::floor((width + kToolbarSpacing) / (kToolbarCell + kToolbarSpacing));
    // At least one column, even when no cell fits: action_toolbar steps by this count and would
    // never finish with 0.
    return std::max<std::size_t>(1, saturating_cast<std::size_t>(columns));
}

ui::Element action_toolbar(const ToolbarRecord& record, ui::Size available) {
    auto buttons = toolbar_buttons(record);
    const std::size_t columns = toolbar_columns(available.width);
    ui::Column rows;
    rows.spacing(4);
    // The last row may be short: nine buttons in four columns give rows of 4, 4 and 1.
    for (std::size_t start = 0; start < buttons.size(); start += columns) {
        ui::Row row;
        row.spacing(kToolbarSpacing);
        for (std::size_t i = start; i < std::min(buttons.size(), start + columns); ++i) {
            auto& b = buttons[i];
            // The message is moved out of the local list, which is fine as each button is visited
            // once.
            row.push(ui::container(icon_button(b.icon, std::string(b.label), std::move(b.message), record.palette, 18,
                                               ui::Padding(2)))
                         .width(ui::Length::fixed(kToolbarCell)));
        }
        rows.push(std::move(row));
    }
    return rows;
}

}  // namespace mesk::ordra_gui::panels::layers
