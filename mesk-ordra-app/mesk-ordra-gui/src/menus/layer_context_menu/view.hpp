#pragma once
// The context menu of a Layers-panel row and the adjustment-layer picker.
// The menu's entries depend on the layer (visibility, lock, place among its
// siblings, group, mask, adjustment, text); each sends one layer message
// with the layer id. Pure functions of their inputs.

#include "settings/ui_metrics.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/protocol/layer_info.hpp>
#include <mesk/ui/message.hpp>
#include <mesk/ui/widget.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace mesk::ordra_gui::layer_context_menu {

// The menu's width at the default 14 px text; larger text widens it in
// proportion, so the longest entry stays on one line.
inline constexpr float kMenuWidth = 220.0f;
// An entry: its label at line height 1.3 with 6 px above and below; a
// separator is a 1 px rule. The panel adds 4 px padding on every side.
inline constexpr float kSeparatorHeight = 1.0f;
inline constexpr float kPanelPadding = 4.0f;
float entry_height(float text_size);
float menu_width(float text_size);

struct Input {
    std::uint64_t layer_id = 0;
    float x = 0;  // where the right button was pressed, in window pixels
    float y = 0;
    // The layer's row among all rows of the document (stored order).
    protocol::LayerInfo row;
    std::vector<protocol::LayerInfo> rows;
    bool mask_present = false;  // the layer record carries a mask
    ThemePalette palette;
    // The entries are in the menus' font and size.
    UiMetrics metrics;
};

// One line of the menu: an entry with its label and message, or a separator.
struct Line {
    std::string label;  // empty for a separator
    ui::Msg message;
};

// The lines for the layer, in order; the layer must be among the rows.
std::vector<Line> menu_lines(const Input& input);

// The panel's height: its entries (labels of text_size) and separators as
// drawn, plus its padding.
float menu_height(std::span<const Line> lines, float text_size);

// The menu placed by the pointer within a window of the given size, over a
// backdrop that closes it on a left or right press.
ui::Element view(const Input& input, float available_width, float available_height);
// The menu laid out at the window's size each time it is laid out.
ui::Element context_menu_overlay(Input input);

// The four kinds of adjustment layer and Cancel, centred over a backdrop.
ui::Element adjustment_layer_picker(const ThemePalette& palette, const UiMetrics& metrics);

ui::Element item_button(std::string label, ui::Msg message, const ThemePalette& palette, const UiMetrics& metrics);
ui::Element separator(const ThemePalette& palette);

}  // namespace mesk::ordra_gui::layer_context_menu
