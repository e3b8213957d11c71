// The operations that change the live dock. Those that move a panel into or
// out of the tree keep a snapshot of the tree, check the invariants after the
// change and put the snapshot back (undoing their own rail or floating entry)
// when the check fails.
#include "dock/dock_state.hpp"

#include <algorithm>

namespace mesk::ordra_gui {

namespace {

// Bottom is returned after the switch, so the function has a result for every value it is given.
ui::Edge ui_edge(DockEdge edge) {
    switch (edge) {
    case DockEdge::Left: return ui::Edge::Left;
    case DockEdge::Right: return ui::Edge::Right;
    case DockEdge::Top: return ui::Edge::Top;
    case DockEdge::Bottom: break;
    }
    return ui::Edge::Bottom;
}

ui::Region ui_region(PaneRegion region) {
    switch (region) {
    case PaneRegion::Left: return ui::Region::Left;
    case PaneRegion::Right: return ui::Region::Right;
    case PaneRegion::Top: return ui::Region::Top;
    case PaneRegion::Bottom: return ui::Region::Bottom;
    case PaneRegion::Center: break;
    }
    return ui::Region::Center;
}

// The two alternatives are the only ones a DropTarget has, so what is not an edge is read as a
// pane.
ui::PaneTarget ui_target(const DropTarget& target) {
    if (const auto* edge = std::get_if<DockEdgeTarget>(&target)) return {ui::PaneTarget::OnEdge{ui_edge(edge->edge)}};
    const auto& on = std::get<DockPaneTarget>(target);
    return {ui::PaneTarget::OnPane{on.pane, ui_region(on.region)}};
}

// An edge target has no centre, so only a pane target can answer true.
bool is_centre(const DropTarget& target) {
    const auto* on = std::get_if<DockPaneTarget>(&target);
    return on && on->region == PaneRegion::Center;
}

// Removes repeated entries too, and does nothing when the panel is not in the list.
void erase_all(std::vector<PanelId>& list, PanelId panel) { std::erase(list, panel); }

// The splits above `pane`, the root's first.
bool path_to(const ui::PaneNode& node, PaneId pane, std::vector<const ui::PaneNode*>& path) {
    // A leaf is never put on the path. Each split is pushed before its children are searched and
    // popped if neither holds the pane, so a failed search leaves the path as it was, and a
    // successful one ends with the pane's direct parent.
    if (!node.is_split) return node.pane == pane;
    path.push_back(&node);
    if (path_to(*node.first, pane, path) || path_to(*node.second, pane, path)) return true;
    path.pop_back();
    return false;
}

// The Canvas keeps at least half the dock area's width and two thirds of
// its height.
bool canvas_keeps_its_room(const std::map<PaneId, ui::Rect>& rects, std::optional<PaneId> canvas, ui::Size viewport) {
    // Without a Canvas pane there is nothing to protect and the answer is true. In a dock area of
    // 1200 x 900 the Canvas needs at least 600 x 600.
    const auto it = canvas ? rects.find(*canvas) : rects.end();
    return it == rects.end() ||
           (it->second.width >= viewport.width / 2 && it->second.height >= viewport.height * 2 / 3);
}

// Every pane is at least as large as its panel needs (half a pixel spared
// for rounding).
bool every_pane_has_its_room(const DockState& dock, const std::map<PaneId, ui::Rect>& rects) {
    return std::ranges::all_of(rects, [&](const auto& entry) {
        // A pane without a panel has mins of 0 and passes; a panel with a min width of 200 still
        // passes at 199.5.
        const dock::PanelSizeLimits limits = dock::panel_size_limits(dock.panel_at(entry.first));
        return entry.second.width + 0.5f >= limits.width.min && entry.second.height + 0.5f >= limits.height.min;
    });
}

}  // namespace

// Run after a change to the tree. FitNew sizes the splits still at 0.5 and leaves the others alone
// unless they break a limit. Until a viewport is known there are no pixels to fit to, and nothing
// happens.
void DockState::reapply_min_sizes() {
    if (last_viewport) enforce_min_sizes(last_viewport->width, last_viewport->height, std::nullopt, dock::FitMode::FitNew);
}

bool DockState::drop_pane(PaneId pane, const DropTarget& target) {
    const PanelId panel = panel_at(pane);
    // The Canvas stays where it is; other panes are moved around it.
    if (panel == PanelId::None || !panels_are_unique() || panel == PanelId::Canvas) return false;
    // A drop on the pane itself, on a centre or on a pane that no longer exists is refused before
    // anything changes.
    if (const auto* on = std::get_if<DockPaneTarget>(&target))
        if (on->region == PaneRegion::Center || on->pane == pane || !grid.get(on->pane)) return false;
    const Grid snapshot = grid;
    if (!grid.drop(pane, ui_target(target)) || !panels_are_unique()) {
        grid = snapshot;
        return false;
    }
    // Looked up by panel instead of reusing `pane`, so the focus follows the panel to whichever
    // pane holds it after the drop.
    focus = pane_of(panel);
    reapply_min_sizes();
    return true;
}

// The Canvas cannot be closed, and the operations that look for an anchor rely on its pane first.
bool DockState::close_pane(PaneId pane) {
    if (panel_at(pane) == PanelId::Canvas) return false;
    if (!grid.close(pane)) return false;
    reapply_min_sizes();
    return true;
}

bool DockState::float_pane(PaneId pane, ui::Size viewport) {
    const PanelId panel = panel_at(pane);
    if (panel == PanelId::None) return false;
    const float n = static_cast<float>(floating.size());
    // Each panel already floating shifts the next by 24 px both ways, so they do not cover each
    // other exactly: with two present the new one starts at (168, 144).
    const DockRect rect = dock::clamp_floating_rect({120 + 24 * n, 96 + 24 * n, 320, 420}, viewport);
    if (panel == PanelId::Canvas) return false;
    const Grid snapshot = grid;
    if (!grid.close(pane)) return false;
    // The pane is closed before the floating entry is checked, because until then the panel would
    // be in two places.
    floating.push_back({panel, rect});
    focus = pane_of(PanelId::Canvas);
    if (!panels_are_unique()) {
        std::erase_if(floating, [&](const PersistedFloatingPanel& f) { return f.panel == panel; });
        grid = snapshot;
        return false;
    }
    reapply_min_sizes();
    return true;
}

// Tries the panel's current place first: a rail entry is docked again, a floating panel is raised,
// a docked one gets the focus. Only a panel found nowhere is given a new pane or floating entry.
void DockState::show_panel(PanelId panel) {
    if (!is_panel(panel) || panel == PanelId::Canvas) return;
    if (is_on_rail(panel)) {
        unhide_panel(panel);
        return;
    }
    if (is_floating(panel)) {
        raise_floating(panel);
        return;
    }
    if (auto pane = pane_of(panel)) {
        focus = pane;
        return;
    }
    // Closed. Beside the Canvas when the Canvas keeps at least half the dock
    // area's width and two thirds of its height there; otherwise the panel
    // joins a side column, below its tallest pane where every pane of the
    // dock keeps the room its panel needs, so that opening panels never
    // crushes the canvas or a neighbour; where no column has that room it
    // floats over the canvas.
    if (last_viewport && pane_of(PanelId::Canvas)) {
        // The split is tried on a copy of the whole dock, because the Canvas's size is known only
        // after the new split has been fitted. If it gets too small, the copy is dropped and this
        // dock is unchanged.
        DockState beside = *this;
        beside.split_off_anchor(panel);
        if (canvas_keeps_its_room(beside.pane_rects(*last_viewport), beside.pane_of(PanelId::Canvas), *last_viewport)) {
            *this = std::move(beside);
            return;
        }
        if (join_side_column(panel)) return;
        if (float_over_canvas(panel)) return;
    }
    // The last resort, without a check for room: used when no viewport is known, there is no
    // Canvas pane, or the attempts above all failed.
    split_off_anchor(panel);
}

// Needs last_viewport to be set, which show_panel checks before the call. Every candidate is tried
// on its own copy, so a rejected one leaves no trace.
bool DockState::join_side_column(PanelId panel) {
    std::vector<std::pair<PaneId, float>> panes;
    for (const auto& [id, rect] : pane_rects(*last_viewport))
        if (panel_at(id) != PanelId::Canvas) panes.emplace_back(id, rect.height);
    // Panes of 500, 300 and 200 px are tried in that order; the stable sort keeps equally tall
    // ones in the order they came.
    std::ranges::stable_sort(panes, std::ranges::greater{}, &std::pair<PaneId, float>::second);
    for (const auto& [below, height] : panes) {
        DockState joined = *this;
        const auto added = joined.grid.split(below, SplitAxis::Horizontal, panel);
        if (!added) continue;
        // The column is shared out afresh from its panels' limits: its splits
        // go back to 0.5, which the fitting sizes anew.
        std::vector<const ui::PaneNode*> path;
        // Collected after the split, so that the path includes the new split directly above the
        // added pane.
        path_to(joined.grid.layout().root(), *added, path);
        std::vector<SplitId> column;
        // Climbs from the added pane and stops at the first split that is not Horizontal, so
        // splits outside this column keep their ratios.
        for (auto it = path.rbegin(); it != path.rend() && (*it)->axis == SplitAxis::Horizontal; ++it)
            column.push_back((*it)->split);
        // Works from the collected ids, not from the path, whose pointers lead into the tree that
        // is being changed.
        for (const SplitId split : column) joined.grid.resize(split, 0.5f);
        joined.focus = added;
        joined.reapply_min_sizes();
        const auto rects = joined.pane_rects(*last_viewport);
        // Checked after the fitting, since the sizes before it say nothing about the final layout.
        // A failure moves on to the next tallest pane.
        if (!joined.panels_are_unique() || !every_pane_has_its_room(joined, rects) ||
            !canvas_keeps_its_room(rects, joined.pane_of(PanelId::Canvas), *last_viewport))
            continue;
        *this = std::move(joined);
        return true;
    }
    return false;
}

bool DockState::float_over_canvas(PanelId panel) {
    const auto canvas = pane_of(PanelId::Canvas);
    if (!canvas || !last_viewport) return false;
    const auto rects = pane_rects(*last_viewport);
    const auto it = rects.find(*canvas);
    if (it == rects.end()) return false;
    // At its preferred size, within the canvas, against the canvas's top
    // right corner below its tab strip.
    constexpr float kInset = 16.0f;
    constexpr float kTabStrip = 32.0f;
    const ui::Rect& c = it->second;
    // Pane rectangles are in dock-area pixels and floating ones in window pixels; the origin
    // converts between them.
    const ui::Point origin = last_origin.value_or(ui::Point{0, 0});
    const dock::PanelSizeLimits limits = dock::panel_size_limits(panel);
    // Shrinks from the preferred size to fit the canvas, but not below the min. With a preferred
    // width of 320 and a min of 200, a canvas 300 wide gives 300 - 32 = 268.
    const float width = std::min(limits.width.preferred, std::max(c.width - 2 * kInset, limits.width.min));
    const float height = std::min(limits.height.preferred, std::max(c.height - kTabStrip - kInset, limits.height.min));
    // For a canvas at x 300 that is 800 wide, an origin of 0 and a panel of 320, the left edge is
    // 300 + 800 - 320 - 16 = 764.
    const DockRect rect{origin.x + c.x + c.width - width - kInset, origin.y + c.y + kTabStrip, width, height};
    floating.push_back(
        {panel, dock::clamp_floating_rect(rect, {origin.x + last_viewport->width, origin.y + last_viewport->height})});
    // The entry was just added at the end, so removing the last one undoes the step.
    if (!panels_are_unique()) {
        floating.pop_back();
        return false;
    }
    return true;
}

void DockState::split_off_anchor(PanelId panel) {
    // Split it off the Canvas pane, else the focused pane, else the first pane.
    std::optional<PaneId> anchor = pane_of(PanelId::Canvas);
    if (!anchor) anchor = focus;
    if (!anchor && !grid.panes().empty()) anchor = grid.panes().begin()->first;
    if (!anchor) return;
    std::optional<PaneId> added;
    // The focus may name a pane that is no longer in the tree; the first pane that does not hold
    // the Canvas then serves as the anchor.
    if (grid.layout().contains(*anchor)) {
        added = grid.split(*anchor, show_axis(panel), panel);
    } else {
        for (const auto& [id, p] : grid.panes())
            if (p != PanelId::Canvas) {
                added = grid.split(id, SplitAxis::Vertical, panel);
                break;
            }
    }
    // Without any pane to split, the dock and its focus stay as they were.
    if (!added) return;
    focus = added;
    reapply_min_sizes();
}

// Only a docked panel is closed; one on a rail or floating is brought forward by show_panel.
// Toggling a docked Canvas does nothing, as close_pane refuses it.
void DockState::toggle_panel(PanelId panel) {
    if (auto pane = pane_of(panel)) {
        close_pane(*pane);
        return;
    }
    show_panel(panel);
}

// True means that the panel floats, not that it got exactly the rectangle asked for.
bool DockState::set_floating_rect(PanelId panel, DockRect rect, ui::Size viewport) {
    const auto index = floating_index(panel);
    if (!index) return false;
    floating[*index].rect = dock::clamp_floating_rect(rect, viewport);
    return true;
}

void DockState::clamp_floating_rects(ui::Size viewport) {
    for (auto& entry : floating) entry.rect = dock::clamp_floating_rect(entry.rect, viewport);
}

// Closes the pane first and then adds the rail entry, so the check sees the panel in one place. A
// failed check puts the tree back and takes the entry off the rail.
bool DockState::auto_hide_pane(PaneId pane, DockEdge edge) {
    const PanelId panel = panel_at(pane);
    if (panel == PanelId::None || panel == PanelId::Canvas) return false;
    const Grid snapshot = grid;
    if (!grid.close(pane)) return false;
    rail(edge).push_back(panel);
    focus = pane_of(PanelId::Canvas);
    if (!panels_are_unique()) {
        grid = snapshot;
        erase_all(rail(edge), panel);
        return false;
    }
    reapply_min_sizes();
    return true;
}

bool DockState::remove_floating(PanelId panel) {
    const std::size_t before = floating.size();
    std::erase_if(floating, [&](const PersistedFloatingPanel& f) { return f.panel == panel; });
    // A drag of another panel goes on, while the drop target is cleared in any case.
    if (floating_drag && floating_drag->panel == panel) floating_drag.reset();
    floating_drop_target = {};
    return floating.size() < before;
}

std::optional<DockRect> DockState::raise_floating(PanelId panel) {
    const auto index = floating_index(panel);
    if (!index) return std::nullopt;
    // Copied before the erase, which would leave a reference pointing at another entry or past the
    // end. Raising A in [A, B, C] gives [B, C, A].
    const PersistedFloatingPanel entry = floating[*index];
    floating.erase(floating.begin() + static_cast<std::ptrdiff_t>(*index));
    floating.push_back(entry);
    return entry.rect;
}

bool DockState::redock_floating(PanelId panel) {
    const auto index = floating_index(panel);
    if (!index) return false;
    const PersistedFloatingPanel entry = floating[*index];
    // Puts the entry back at its old index, so a failed attempt does not change the order of the
    // floating panels.
    const auto put_back = [&] { floating.insert(floating.begin() + static_cast<std::ptrdiff_t>(*index), entry); };
    // Taken off the list before the split, or the check below would find the panel both floating
    // and docked.
    floating.erase(floating.begin() + static_cast<std::ptrdiff_t>(*index));
    const auto canvas = pane_of(PanelId::Canvas);
    const auto added = canvas ? grid.split(*canvas, SplitAxis::Vertical, panel) : std::nullopt;
    if (!added) {
        put_back();
        return false;
    }
    if (!panels_are_unique()) {
        // Closing the added pane undoes the split, so no snapshot of the tree is needed here.
        grid.close(*added);
        put_back();
        return false;
    }
    focus = added;
    floating_drag.reset();
    floating_drop_target = {};
    reapply_min_sizes();
    return true;
}

bool DockState::auto_hide_floating(PanelId panel, DockEdge edge) {
    const auto index = floating_index(panel);
    if (!index || panel == PanelId::Canvas) return false;
    const PersistedFloatingPanel entry = floating[*index];
    floating.erase(floating.begin() + static_cast<std::ptrdiff_t>(*index));
    rail(edge).push_back(panel);
    floating_drag.reset();
    floating_drop_target = {};
    // On failure the entry returns to its old index, which is still right because nothing else has
    // touched the list since.
    if (!panels_are_unique()) {
        erase_all(rail(edge), panel);
        floating.insert(floating.begin() + static_cast<std::ptrdiff_t>(*index), entry);
        return false;
    }
    return true;
}

// Works in two steps, because a drop moves a pane that already exists: the panel first gets a pane
// beside the Canvas, which is then moved to the target.
bool DockState::drop_floating(PanelId panel, const DropTarget& target) {
    if (panel == PanelId::Canvas || is_centre(target)) return false;
    const auto index = floating_index(panel);
    if (!index) return false;
    const PersistedFloatingPanel entry = floating[*index];
    const auto put_back = [&] { floating.insert(floating.begin() + static_cast<std::ptrdiff_t>(*index), entry); };
    floating.erase(floating.begin() + static_cast<std::ptrdiff_t>(*index));
    // Taken before the split, so putting it back undoes both the new pane and its move.
    const Grid snapshot = grid;
    const auto canvas = pane_of(PanelId::Canvas);
    const auto added = canvas ? grid.split(*canvas, SplitAxis::Vertical, panel) : std::nullopt;
    if (!added) {
        put_back();
        return false;
    }
    // A target pane that is gone leaves the panel right of the Canvas.
    grid.drop(*added, ui_target(target));
    if (!panels_are_unique()) {
        grid = snapshot;
        put_back();
        return false;
    }
    focus = pane_of(panel);
    floating_drag.reset();
    floating_drop_target = {};
    reapply_min_sizes();
    return true;
}

bool DockState::unhide_panel(PanelId panel) {
    std::optional<DockEdge> edge;
    // The index into the rails is the edge's number, and the search stops at the first rail that
    // holds the panel.
    for (std::uint8_t e = 0; e < kDockEdgeCount && !edge; ++e)
        if (std::ranges::find(rails[e], panel) != rails[e].end()) edge = static_cast<DockEdge>(e);
    if (!edge) return false;
    // Clears the panel from every rail before it is docked, so that the final check does not meet
    // a leftover entry.
    for (auto& r : rails) erase_all(r, panel);
    flyout.reset();
    if (is_docked(panel) || is_on_rail(panel) || is_floating(panel)) return false;
    const auto canvas = pane_of(PanelId::Canvas);
    if (!canvas) return false;
    // A side rail gives a pane beside the Canvas, a top or bottom rail one above or below it.
    const bool sideways = *edge == DockEdge::Left || *edge == DockEdge::Right;
    const auto added = grid.split(*canvas, sideways ? SplitAxis::Vertical : SplitAxis::Horizontal, panel);
    if (!added) return false;
    // Back on the side of its rail: left of or above the Canvas.
    if (*edge == DockEdge::Left || *edge == DockEdge::Top) grid.swap(*added, *canvas);
    focus = added;
    reapply_min_sizes();
    return panels_are_unique();
}

}  // namespace mesk::ordra_gui
