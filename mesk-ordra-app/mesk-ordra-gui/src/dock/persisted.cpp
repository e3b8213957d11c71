// Capturing the live dock into its saved records and rebuilding a live dock
// from them, with the repairs a hand-edited or outdated file may need.
#include "dock/dock_state.hpp"
#include "dock/persisted.hpp"

#include <mesk/support/log.hpp>

#include <algorithm>
#include <cstdlib>

namespace mesk::ordra_gui {

// The children arrive by value and are moved to the heap. They are held by pointer because a node
// contains a split, and a split could not contain nodes directly.
DockLayoutSplit::DockLayoutSplit(SplitAxis axis, float ratio, DockLayoutNode first, DockLayoutNode second)
    : axis(axis), ratio(ratio), first(std::make_unique<DockLayoutNode>(std::move(first))),
      second(std::make_unique<DockLayoutNode>(std::move(second))) {}

// Copies the whole subtree, since each child's copy comes back here for its own splits. A missing
// child stays missing.
DockLayoutSplit::DockLayoutSplit(const DockLayoutSplit& other)
    : axis(other.axis), ratio(other.ratio),
      first(other.first ? std::make_unique<DockLayoutNode>(*other.first) : nullptr),
      second(other.second ? std::make_unique<DockLayoutNode>(*other.second) : nullptr) {}

// The full copy is made first and then moved in, so a failed allocation leaves this split as it
// was, and a source that lies inside this split's own subtree is read before the old children are
// freed.
DockLayoutSplit& DockLayoutSplit::operator=(const DockLayoutSplit& other) {
    if (this != &other) *this = DockLayoutSplit(other);
    return *this;
}

// Defined here because the header declares the split before DockLayoutNode is complete, and
// destroying the child pointers needs the complete type.
DockLayoutSplit::~DockLayoutSplit() = default;

DockLayoutNode DockLayoutNode::split(SplitAxis axis, float ratio, DockLayoutNode first, DockLayoutNode second) {
    return DockLayoutNode{DockLayoutSplit(axis, ratio, std::move(first), std::move(second))};
}

DockLayoutNode DockLayoutNode::panel(PanelId panel) { return DockLayoutNode{DockLayoutPanel{panel}}; }

bool operator==(const DockLayoutSplit& a, const DockLayoutSplit& b) {
    // Compares the nodes pointed to, not the addresses. Two missing children are equal; a missing
    // one and a present one are not.
    const auto same_child = [](const std::unique_ptr<DockLayoutNode>& x, const std::unique_ptr<DockLayoutNode>& y) {
        return x && y ? *x == *y : !x && !y;
    };
    return a.axis == b.axis && a.ratio == b.ratio && same_child(a.first, b.first) && same_child(a.second, b.second);
}

bool operator==(const DockLayoutNode& a, const DockLayoutNode& b) { return a.value == b.value; }

namespace dock {

// One pane without a panel empties the result all the way up to the root, unlike
// sanitize_layout_node, which drops just the lost child. to_persisted would then save no tree.
std::optional<DockLayoutNode> layout_node_from_panes(const ui::PaneNode& node,
                                                     const std::map<ui::PaneId, PanelId>& panes) {
    if (!node.is_split) {
        const auto it = panes.find(node.pane);
        if (it == panes.end()) return std::nullopt;
        return DockLayoutNode::panel(it->second);
    }
    auto first = layout_node_from_panes(*node.first, panes);
    auto second = layout_node_from_panes(*node.second, panes);
    if (!first || !second) return std::nullopt;
    return DockLayoutNode::split(node.axis, ui::clamp_ratio(node.ratio), std::move(*first), std::move(*second));
}

// The split below must visit its first child before its second, because both share `seen`. For
// Layers beside a split of Layers and History, the outer Layers is kept, the inner one is dropped,
// and the inner split shrinks to History. The result is Layers beside History with the outer
// split's ratio.
std::optional<DockLayoutNode> sanitize_layout_node(const DockLayoutNode& node, std::set<PanelId>& seen) {
    if (const auto* leaf = std::get_if<DockLayoutPanel>(&node.value)) {
        // None is no panel: a pane cannot show it.
        if (!is_panel(leaf->panel) || !seen.insert(leaf->panel).second) return std::nullopt;
        return node;
    }
    const auto& split = std::get<DockLayoutSplit>(node.value);
    auto first = split.first ? sanitize_layout_node(*split.first, seen) : std::nullopt;
    auto second = split.second ? sanitize_layout_node(*split.second, seen) : std::nullopt;
    if (!first) return second;
    if (!second) return first;
    return DockLayoutNode::split(split.axis, ui::clamp_ratio(split.ratio), std::move(*first), std::move(*second));
}

}  // namespace dock

namespace {

constexpr std::string_view kLogTarget = "mesk_ordra_gui::dock";

// Dereferences both children unchecked, so the tree must have none missing, as in what
// sanitize_layout_node and DockLayoutNode::split produce.
DockState::Grid::Configuration configuration_of(const DockLayoutNode& node) {
    using Config = DockState::Grid::Configuration;
    if (const auto* leaf = std::get_if<DockLayoutPanel>(&node.value)) return Config::pane(leaf->panel);
    const auto& split = std::get<DockLayoutSplit>(node.value);
    return Config::split(split.axis, split.ratio, configuration_of(*split.first), configuration_of(*split.second));
}

}  // namespace

PersistedDockLayout DockState::to_persisted() const {
    PersistedDockLayout layout;
    layout.revision = 1;
    layout.tree = dock::layout_node_from_panes(grid.layout().root(), grid.panes());
    layout.auto_hidden = persisted_auto_hidden();
    layout.floating = floating;
    // If the focused pane is no longer in the grid, no focus is saved, and from_persisted then
    // falls back to the Canvas.
    if (focus && grid.get(*focus)) layout.focused = *grid.get(*focus);
    return layout;
}

// Goes edge by edge and keeps the order within each rail. from_persisted appends entries in the
// same order, so the rails come back unchanged.
std::vector<PersistedAutoHiddenPanel> DockState::persisted_auto_hidden() const {
    std::vector<PersistedAutoHiddenPanel> out;
    for (std::uint8_t e = 0; e < kDockEdgeCount; ++e)
        for (PanelId panel : rails[e]) out.push_back({panel, static_cast<DockEdge>(e)});
    return out;
}

// Places are filled in a fixed order: tree, rails, then floating panels. Each step skips panels
// already placed, so a panel saved both docked and floating comes back docked only.
DockState DockState::from_persisted(const PersistedDockLayout& layout) {
    std::set<PanelId> seen;
    std::optional<DockLayoutNode> tree;
    if (layout.tree) tree = dock::sanitize_layout_node(*layout.tree, seen);
    // Covers a missing tree, one that lost all its panels and one without the Canvas. After this
    // block `tree` has a value, which building the grid relies on.
    if (!seen.contains(PanelId::Canvas)) {
        DockLayoutNode canvas = DockLayoutNode::panel(PanelId::Canvas);
        // The Canvas takes the left three quarters beside what was saved.
        tree = tree ? DockLayoutNode::split(SplitAxis::Vertical, 0.75f, std::move(canvas), std::move(*tree))
                    : std::move(canvas);
    }
    DockState dock;
    dock.grid = Grid(configuration_of(*tree));
    // Pane ids are not saved, so the focus has to be found by panel in the new grid.
    dock.focus = dock.pane_of(PanelId::Canvas);
    if (!dock.focus) {
        log::error(kLogTarget, "sanitized dock layout always has Canvas");
        std::abort();
    }
    for (const auto& entry : layout.auto_hidden) {
        // The edge is checked before it selects a rail. A panel listed on two edges stays on the
        // first.
        if (!is_panel(entry.panel) || static_cast<std::uint8_t>(entry.edge) >= kDockEdgeCount ||
            entry.panel == PanelId::Canvas || dock.is_docked(entry.panel) || dock.is_on_rail(entry.panel))
            continue;
        dock.rail(entry.edge).push_back(entry.panel);
    }
    // The saved stacking order is kept, and of two entries for one panel the first, with its
    // rectangle, wins.
    for (const auto& entry : layout.floating) {
        if (!is_panel(entry.panel) || entry.panel == PanelId::Canvas || dock.is_docked(entry.panel) ||
            dock.is_on_rail(entry.panel) || dock.is_floating(entry.panel))
            continue;
        dock.floating.push_back(entry);
    }
    // A saved focus on a panel that is not docked finds no pane, and the focus stays on the
    // Canvas.
    if (layout.focused)
        if (auto pane = dock.pane_of(*layout.focused)) dock.focus = pane;
    dock.fresh_layout = layout.revision == 0;
    return dock;
}

}  // namespace mesk::ordra_gui
