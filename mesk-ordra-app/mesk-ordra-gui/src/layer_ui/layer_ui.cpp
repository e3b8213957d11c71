/*
 * Derives what the layer views show from a flat list of layer rows, and places popup menus. Parent
 * ids alone give the tree: sibling_position counts the rows that share a parent, while
 * visible_rows groups row indices by parent and lets push_children walk them depth first. No state
 * is kept between calls.
 */
#include "layer_ui/layer_ui.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace mesk::ordra_gui::layer_ui {

std::string_view layer_kind_label(protocol::LayerType kind) {
    static constexpr std::array<std::string_view, 5> kNames = {"Raster", "Vector", "Text", "Mask", "Group"};
    const auto i = static_cast<std::size_t>(kind);
    // A value outside the table is shown as "Raster" instead of reading past the array.
    return i < kNames.size() ? kNames[i] : kNames[0];
}

using protocol::LayerType;

std::optional<LayerActions> sibling_position(std::span<const protocol::LayerInfo> rows, std::uint64_t id) {
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.id == id; });
    if (found == rows.end()) return std::nullopt;
    const protocol::LayerInfo& row = *found;
    std::size_t index = 0, count = 0;
    bool seen = false;
    for (const auto& r : rows) {
        // Only rows with the same parent count, so index and count are positions among siblings,
        // not in the whole list.
        if (r.parent_id != row.parent_id) continue;
        if (!seen && r.id == id) {
            index = count;
            seen = true;
        }
        ++count;
    }
    LayerActions a;
    a.can_group = row.layer_type != LayerType::Group;
    a.in_group = row.parent_id.has_value();
    a.is_group = row.layer_type == LayerType::Group;
    a.is_adjustment = row.has_adjustment;
    a.can_add_adjustment = !row.has_adjustment && row.layer_type != LayerType::Group;
    a.is_text = row.layer_type == LayerType::Text;
    // With three siblings, index 2 is the top: 3 < 3 is false, so it can only move down.
    a.can_move_up = index + 1 < count;
    a.can_move_down = index > 0;
    return a;
}

std::vector<LayerTreeEntry> visible_rows(std::span<const protocol::LayerInfo> rows) {
    ChildMap children;
    // Walking backwards puts the top of the stack first in each list. For rows A and B in group G,
    // then G, then C, the display becomes C, G, B, A, with B and A at depth 1.
    for (std::size_t i = rows.size(); i-- > 0;) children[rows[i].parent_id].push_back(i);
    std::vector<LayerTreeEntry> out;
    out.reserve(rows.size());
    push_children(std::nullopt, 0, rows, children, out);
    return out;
}

void push_children(std::optional<std::uint64_t> parent, std::uint32_t depth, std::span<const protocol::LayerInfo> rows,
                   const ChildMap& children, std::vector<LayerTreeEntry>& out) {
    const auto it = children.find(parent);
    if (it == children.end()) return;
    for (const std::size_t i : it->second) {
        const auto& row = rows[i];
        const bool group = row.layer_type == LayerType::Group;
        out.push_back({i, depth, group});
        // A collapsed group keeps its own line, but its children are not visited.
        if (group && !row.collapsed) push_children(row.id, depth + 1, rows, children, out);
    }
}

MenuPlacement clamp_menu_origin(float cursor_x, float cursor_y, float window_width, float window_height,
                                float menu_width, float menu_height, float margin) {
    const float bw = std::isnan(window_width) ? 0.0f : std::max(window_width, 0.0f);
    const float bh = std::isnan(window_height) ? 0.0f : std::max(window_height, 0.0f);
    const float max_height = std::max(0.0f, bh - 2.0f * margin);
    const float h = std::min(menu_height, max_height);
    // The menu flips to the other side of the pointer when it would cross the margin: window 800,
    // menu 200, margin 8 and pointer 700 give 908 > 800, so x becomes 500.
    float x = cursor_x + menu_width + margin > bw ? cursor_x - menu_width : cursor_x;
    float y = cursor_y + h + margin > bh ? cursor_y - h : cursor_y;
    // std::clamp needs its upper bound to be no less than the lower one, hence the inner max; a
    // menu too wide for the window starts at the margin.
    x = std::clamp(x, margin, std::max(margin, bw - menu_width - margin));
    y = std::clamp(y, margin, std::max(margin, bh - h - margin));
    return {x, y, max_height};
}

}  // namespace mesk::ordra_gui::layer_ui
