#pragma once
// Small pure helpers that the layer views share: which layer commands apply
// to a layer, the Layers panel's display list, where a popup menu opens, and
// the names of the layer kinds.

#include <mesk/protocol/layer_info.hpp>

#include <cstdint>
#include <optional>
#include <string_view>
#include <span>
#include <unordered_map>
#include <vector>

namespace mesk::ordra_gui::layer_ui {

// "Raster", "Vector", "Text", "Mask" or "Group".
std::string_view layer_kind_label(protocol::LayerType kind);

// Which layer commands apply to one layer, from its kind and its position
// among its siblings ("up" is towards the top of the stack, the end of the
// stored list).
struct LayerActions {
    bool can_group = false;
    bool in_group = false;
    bool is_group = false;
    bool is_adjustment = false;
    bool can_add_adjustment = false;
    bool is_text = false;
    bool can_move_up = false;
    bool can_move_down = false;
    friend bool operator==(const LayerActions&, const LayerActions&) = default;
};

// One line of the Layers panel's tree.
struct LayerTreeEntry {
    std::size_t row_index = 0;  // into the rows
    std::uint32_t depth = 0;    // 0 at the top level
    bool is_group = false;
    friend bool operator==(const LayerTreeEntry&, const LayerTreeEntry&) = default;
};

struct MenuPlacement {
    float x = 0;
    float y = 0;
    float max_height = 0;
    friend bool operator==(const MenuPlacement&, const MenuPlacement&) = default;
};

// Rows are a document's layer summaries in stored postorder (index 0 is
// the bottom of the stack, every group follows its children). Absent when
// no row has the id.
std::optional<LayerActions> sibling_position(std::span<const protocol::LayerInfo> rows, std::uint64_t id);

// Children of each parent key, top of the stack first; the key of the top
// level is nullopt.
using ChildMap = std::unordered_map<std::optional<std::uint64_t>, std::vector<std::size_t>>;

// The display list: top of the stack first, each expanded group followed by
// its children one level deeper; collapsed groups hide their descendants.
std::vector<LayerTreeEntry> visible_rows(std::span<const protocol::LayerInfo> rows);
// The recursive step of visible_rows.
void push_children(std::optional<std::uint64_t> parent, std::uint32_t depth, std::span<const protocol::LayerInfo> rows,
                   const ChildMap& children, std::vector<LayerTreeEntry>& out);

// The top-left corner of a popup menu opened at the pointer so that it stays
// inside the window, and the tallest menu that fits between the margins.
MenuPlacement clamp_menu_origin(float cursor_x, float cursor_y, float window_width, float window_height,
                                float menu_width, float menu_height, float margin);

}  // namespace mesk::ordra_gui::layer_ui
