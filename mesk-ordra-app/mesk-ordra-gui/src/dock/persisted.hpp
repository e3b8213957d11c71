#pragma once
// The dock's arrangement as the settings keep it: the tree of docked panels,
// the side-rail panels, the floating panels and the focused panel. Pane and
// split ids, the maximised pane, the last viewport and the drag state are not
// kept. The live dock is captured into these records (DockState::to_persisted)
// and rebuilt from them, repaired (DockState::from_persisted).

#include "dock/dock_types.hpp"
#include "dock/panel_id.hpp"

#include <mesk/ui/pane_layout.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <variant>
#include <vector>

namespace mesk::ordra_gui {

using SplitAxis = ui::SplitAxis;

struct DockLayoutNode;

// A split of the saved tree: the first child is the left one of a Vertical
// split and the upper one of a Horizontal split; ratio is its share.
struct DockLayoutSplit {
    SplitAxis axis = SplitAxis::Vertical;
    float ratio = 0.5f;
    std::unique_ptr<DockLayoutNode> first;
    std::unique_ptr<DockLayoutNode> second;

    DockLayoutSplit() = default;
    DockLayoutSplit(SplitAxis axis, float ratio, DockLayoutNode first, DockLayoutNode second);
    DockLayoutSplit(const DockLayoutSplit& other);
    DockLayoutSplit& operator=(const DockLayoutSplit& other);
    DockLayoutSplit(DockLayoutSplit&&) noexcept = default;
    DockLayoutSplit& operator=(DockLayoutSplit&&) noexcept = default;
    ~DockLayoutSplit();
};

struct DockLayoutPanel {
    PanelId panel = PanelId::Canvas;
    friend bool operator==(const DockLayoutPanel&, const DockLayoutPanel&) = default;
};

// A node of the saved tree: a split or a panel.
struct DockLayoutNode {
    std::variant<DockLayoutSplit, DockLayoutPanel> value;

    static DockLayoutNode split(SplitAxis axis, float ratio, DockLayoutNode first, DockLayoutNode second);
    static DockLayoutNode panel(PanelId panel);
};

// Deep comparison: same shape, axes, ratios (exactly) and panels.
bool operator==(const DockLayoutNode& a, const DockLayoutNode& b);
bool operator==(const DockLayoutSplit& a, const DockLayoutSplit& b);

struct PersistedAutoHiddenPanel {
    PanelId panel = PanelId::None;
    DockEdge edge = DockEdge::Right;
    friend bool operator==(const PersistedAutoHiddenPanel&, const PersistedAutoHiddenPanel&) = default;
};

struct PersistedFloatingPanel {
    PanelId panel = PanelId::None;
    DockRect rect;
    friend bool operator==(const PersistedFloatingPanel&, const PersistedFloatingPanel&) = default;
};

struct PersistedDockLayout {
    // 1 in every layout the application writes; 0 in an empty or old one.
    std::uint32_t revision = 0;
    std::optional<DockLayoutNode> tree;
    std::vector<PersistedAutoHiddenPanel> auto_hidden;
    // Bottom to top.
    std::vector<PersistedFloatingPanel> floating;
    std::optional<PanelId> focused;
    friend bool operator==(const PersistedDockLayout&, const PersistedDockLayout&) = default;
};

namespace dock {

// The saved form of a subtree of the live tree, or nothing when a pane of it
// has no panel in the map. Ratios are stored clamped.
std::optional<DockLayoutNode> layout_node_from_panes(const ui::PaneNode& node, const std::map<ui::PaneId, PanelId>& panes);

// The repaired subtree, or nothing: a panel already in `seen` is dropped
// (the first occurrence, depth first and first child first, is kept), a split
// that lost a child is replaced by the other one, ratios are clamped. Adds
// the panels it keeps to `seen`.
std::optional<DockLayoutNode> sanitize_layout_node(const DockLayoutNode& node, std::set<PanelId>& seen);

}  // namespace dock
}  // namespace mesk::ordra_gui
