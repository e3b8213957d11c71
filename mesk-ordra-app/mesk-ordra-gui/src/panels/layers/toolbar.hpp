#pragma once
// The layer action toolbar under the Layers panel's tree: the commands that
// apply to the active layer as icon buttons, wrapped into rows of 36-px
// cells 4 px apart. Commands that do not apply are left out.

#include "layer_ui/layer_ui.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/ui/geometry.hpp>
#include <mesk/ui/message.hpp>
#include <mesk/ui/widget.hpp>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace mesk::ordra_gui::panels::layers {

struct ToolbarRecord {
    std::uint64_t layer_id = 0;  // the active layer's id; may match no row
    std::optional<layer_ui::LayerActions> actions;
    ThemePalette palette;
    bool has_mask = false;
};

struct ToolbarButton {
    std::string_view icon;
    std::string_view label;
    ui::Msg message;
};

// The buttons in order: New Layer, the conditional ones, then Flatten
// Image, Layer Style, Add or Remove Mask and Delete Layer.
std::vector<ToolbarButton> toolbar_buttons(const ToolbarRecord& record);
// Each button fills a cell 22 px wide (the 18 px icon and its padding), the
// cells 2 px apart: the nine buttons of a layer among siblings fit in a row
// at the panel's least width.
inline constexpr float kToolbarCell = 22.0f;
inline constexpr float kToolbarSpacing = 2.0f;
// floor((width + 2) / 24), at least 1; a negative or NaN width counts as 0.
std::size_t toolbar_columns(float width);
// The buttons cut into rows of toolbar_columns(available.width) cells.
ui::Element action_toolbar(const ToolbarRecord& record, ui::Size available);

}  // namespace mesk::ordra_gui::panels::layers
