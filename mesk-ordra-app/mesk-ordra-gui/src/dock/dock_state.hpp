#pragma once
// The live dock: the tree of docked panes (mesk-ui's pane grid state, one
// PanelId per pane), the four side rails of minimised panels, the floating
// panels, the focused pane and the state of a drag in progress.
//
// Invariants, kept by every operation and checked by panels_are_unique:
// every panel occurs at most once among the panes, the rails and the floating
// list; the Canvas is shown by one pane and is on no rail and never floats;
// the tree has at least one pane. A panel in none of these places is closed.

#include "dock/dock_types.hpp"
#include "dock/geometry.hpp"
#include "dock/panel_id.hpp"
#include "dock/persisted.hpp"

#include <mesk/ui/geometry.hpp>
#include <mesk/ui/pane_grid_state.hpp>

#include <array>
#include <optional>
#include <vector>

namespace mesk::ordra_gui {

using PaneId = ui::PaneId;
using SplitId = ui::SplitId;

// A docked pane being dragged: where the pointer is (window pixels), the
// target under it and the rectangle (dock-area pixels) the panel would take.
struct PaneDrag {
    PaneId pane = 0;
    PanelId panel = PanelId::None;
    std::optional<ui::Point> cursor;
    std::optional<DropTarget> target;
    std::optional<DockRect> preview;
};

// A press on a docked pane's title that becomes a pane drag once the pointer
// has moved 4 px from `point` (window pixels; 0, 0 when it was unknown).
struct HeaderPress {
    PaneId pane = 0;
    ui::Point point;
    PanelId panel = PanelId::None;
};

// A floating panel moved by its title: the pointer minus the rectangle's
// top-left corner at the press.
struct FloatingDrag {
    ui::Vector offset;
    PanelId panel = PanelId::None;
};

struct DockState {
    using Grid = ui::PaneGridState<PanelId>;

    // A single Canvas pane; the application starts from default_layout.
    DockState();

    Grid grid;
    // May name a pane closed since; lookups then find no pane.
    std::optional<PaneId> focus;
    // Indexed by DockEdge; each in the order the panels were added.
    std::array<std::vector<PanelId>, kDockEdgeCount> rails;
    // The last entry is drawn on top.
    std::vector<PersistedFloatingPanel> floating;
    std::optional<PaneDrag> pane_drag;
    std::optional<HeaderPress> header_press;
    std::optional<FloatingDrag> floating_drag;
    DockDropTarget floating_drop_target;
    // The dock area's size at the last relayout, and its top-left corner in
    // the window.
    std::optional<ui::Size> last_viewport;
    std::optional<ui::Point> last_origin;
    // A divider was dragged: the layout is saved at the next pointer release.
    bool layout_dirty = false;
    // The first relayout sizes every split from the panels' limits.
    bool fresh_layout = false;
    // The rail panel whose flyout is open.
    std::optional<PanelId> flyout;

    // The three columns around the Canvas: Brushes, Filters and Tool Settings
    // on the left, Color Palette above Layers on the right.
    static DockState default_layout();
    // A dock rebuilt from a saved layout, repaired: a panel named twice keeps
    // its first place, a tree without the Canvas gets one, ratios are clamped,
    // rail and floating entries that contradict the tree are dropped.
    static DockState from_persisted(const PersistedDockLayout& layout);
    PersistedDockLayout to_persisted() const;
    // The rail entries, Left rail first, then Right, Top and Bottom.
    std::vector<PersistedAutoHiddenPanel> persisted_auto_hidden() const;

    // The pane's panel; None for a pane the map does not know.
    PanelId panel_at(PaneId pane) const;
    // The first pane (ascending id) that shows the panel.
    std::optional<PaneId> pane_of(PanelId panel) const;
    bool is_docked(PanelId panel) const;
    bool is_on_rail(PanelId panel) const;
    bool is_floating(PanelId panel) const;
    // Whether the invariants hold.
    bool panels_are_unique() const;

    // The operations. Each returns whether the dock changed; those that move
    // a panel into or out of the tree undo themselves when the invariants
    // fail afterwards, and those that change the tree re-apply the size
    // limits for the last viewport.
    bool drop_pane(PaneId pane, const DropTarget& target);
    bool close_pane(PaneId pane);
    bool float_pane(PaneId pane, ui::Size viewport);
    void show_panel(PanelId panel);
    void toggle_panel(PanelId panel);
    bool set_floating_rect(PanelId panel, DockRect rect, ui::Size viewport);
    void clamp_floating_rects(ui::Size viewport);
    bool auto_hide_pane(PaneId pane, DockEdge edge);
    bool remove_floating(PanelId panel);
    std::optional<DockRect> raise_floating(PanelId panel);
    bool redock_floating(PanelId panel);
    bool auto_hide_floating(PanelId panel, DockEdge edge);
    bool drop_floating(PanelId panel, const DropTarget& target);
    bool unhide_panel(PanelId panel);
    void reapply_min_sizes();
    // Shows a closed panel beside the Canvas pane (its show axis), or beside
    // another pane when there is no Canvas pane.
    void split_off_anchor(PanelId panel);

    // Adjusts the ratios of the whole tree for a dock area of width x height
    // so that every panel gets its limits where it can; `previous` is the
    // size the ratios were made for (the Resize mode keeps pixels from it).
    void enforce_min_sizes(float width, float height, std::optional<ui::Size> previous, dock::FitMode mode);
    // The ratio to store for a dragged divider in a width x height dock.
    float split_ratio_for_drag(SplitId split, float ratio, float width, float height) const;
    // Every pane's rectangle (dock-area pixels) for a dock of that size.
    std::map<PaneId, ui::Rect> pane_rects(ui::Size size) const;

private:
    // Show steps for a closed panel that cannot open beside the Canvas:
    // joining a side column where every pane keeps its room, else floating
    // over the canvas. Each says whether it placed the panel.
    bool join_side_column(PanelId panel);
    bool float_over_canvas(PanelId panel);
    std::vector<PanelId>& rail(DockEdge edge) { return rails[static_cast<std::size_t>(edge)]; }
    // The index of the panel's first floating entry.
    std::optional<std::size_t> floating_index(PanelId panel) const;
};

// The axis with which a closed panel is split off its anchor when shown:
// Vertical opens it to the right, Horizontal below.
SplitAxis show_axis(PanelId panel);

}  // namespace mesk::ordra_gui
