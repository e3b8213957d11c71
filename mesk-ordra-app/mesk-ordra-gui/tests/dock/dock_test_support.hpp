#pragma once
// Small helpers for the dock tests: the tree written out as text, and the
// split that holds a pane.

#include "dock/dock_state.hpp"

#include <gtest/gtest.h>

#include <string>

namespace mesk::ordra_gui::test {

// "V(Canvas|H(ColorPicker/Layers))": V splits left|right, H top/bottom.
inline std::string shape_of(const ui::PaneNode& node, const DockState& dock) {
    if (!node.is_split) return std::string(as_str(dock.panel_at(node.pane)));
    const bool vertical = node.axis == ui::SplitAxis::Vertical;
    return std::string(vertical ? "V(" : "H(") + shape_of(*node.first, dock) + (vertical ? "|" : "/") +
           shape_of(*node.second, dock) + ")";
}

inline std::string shape_of(const DockState& dock) { return shape_of(dock.grid.layout().root(), dock); }

// The split whose direct child is the pane, or null.
inline const ui::PaneNode* parent_of(const ui::PaneNode& node, PaneId pane) {
    if (!node.is_split) return nullptr;
    for (const auto* child : {node.first.get(), node.second.get()})
        if (!child->is_split && child->pane == pane) return &node;
    if (const auto* found = parent_of(*node.first, pane)) return found;
    return parent_of(*node.second, pane);
}

inline PaneId pane_of(const DockState& dock, PanelId panel) {
    const auto pane = dock.pane_of(panel);
    EXPECT_TRUE(pane) << as_str(panel) << " is not docked";
    return pane.value_or(0);
}

}  // namespace mesk::ordra_gui::test
