// The dock model: the default layout, lookups and the invariant check.
#include "dock/dock_state.hpp"

#include "dock/panel_row.hpp"

#include <mesk/support/log.hpp>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace mesk::ordra_gui {

namespace {

constexpr std::string_view kLogTarget = "mesk_ordra_gui::dock";

}  // namespace

// focus reads the grid, so grid must stay declared before it in the struct. The grid starts with
// one pane, so begin() is valid.
DockState::DockState() : grid(PanelId::Canvas), focus(grid.panes().begin()->first) {}

DockState DockState::default_layout() {
    using Config = Grid::Configuration;
    const auto pane = [](PanelId p) { return Config::pane(p); };
    // Tool Settings sits under the brushes it sets, and the pair takes its
    // preferred heights before Filters grows past its least: in a window of
    // the default size Tool Settings shows the brush's main sliders at once.
    const Config left =
        Config::split(SplitAxis::Horizontal, 0.8f,
                      Config::split(SplitAxis::Horizontal, 0.5f, pane(PanelId::Brushes), pane(PanelId::ToolSettings)),
                      pane(PanelId::Filters));
    const Config right = Config::split(SplitAxis::Vertical, 0.66f, pane(PanelId::Canvas),
                                       Config::split(SplitAxis::Horizontal, 0.6f, pane(PanelId::ColorPicker),
                                                     pane(PanelId::Layers)));
    DockState dock;
    // Each ratio is the first part's share. In a 1000 px wide dock, gaps aside, the left column
    // gets 90 px, the Canvas 0.66 of the other 910, about 601, and the right column about 309,
    // before the first relayout applies the panels' limits.
    dock.grid = Grid(Config::split(SplitAxis::Vertical, 0.09f, left, right));
    // Looked up again because the constructor's focus belongs to the grid just replaced.
    dock.focus = dock.pane_of(PanelId::Canvas);
    // The tree above contains the Canvas, so this stops only a later edit that drops it.
    if (!dock.focus) {
        log::error(kLogTarget, "default dock layout always has Canvas");
        std::abort();
    }
    // Makes the first relayout_dock use FitMode::Fit, as long as no viewport has been recorded;
    // that relayout clears the flag.
    dock.fresh_layout = true;
    return dock;
}

PanelId DockState::panel_at(PaneId pane) const {
    // An id whose pane has closed, such as an old focus, gives a null pointer here and so becomes
    // None.
    const PanelId* panel = grid.get(pane);
    return panel ? *panel : PanelId::None;
}

std::optional<PaneId> DockState::pane_of(PanelId panel) const {
    for (const auto& [id, p] : grid.panes())
        if (p == panel) return id;
    return std::nullopt;
}

bool DockState::is_docked(PanelId panel) const { return pane_of(panel).has_value(); }

bool DockState::is_on_rail(PanelId panel) const {
    return std::ranges::any_of(rails, [&](const auto& r) { return std::ranges::find(r, panel) != r.end(); });
}

bool DockState::is_floating(PanelId panel) const { return floating_index(panel).has_value(); }

// The index holds only until the floating list is next reordered or changed.
std::optional<std::size_t> DockState::floating_index(PanelId panel) const {
    for (std::size_t i = 0; i < floating.size(); ++i)
        if (floating[i].panel == panel) return i;
    return std::nullopt;
}

// Gathers panes, rails and floating entries in one set, so a repeat across places is caught too:
// Layers in a pane and on a rail fails at the rail's insert.
bool DockState::panels_are_unique() const {
    std::set<PanelId> seen;
    for (const auto& [id, panel] : grid.panes())
        if (!seen.insert(panel).second) return false;
    if (seen.empty() || !seen.contains(PanelId::Canvas)) return false;
    // The Canvas is refused outright here, as it may only be docked.
    const auto add = [&](PanelId panel) { return panel != PanelId::Canvas && seen.insert(panel).second; };
    for (const auto& r : rails)
        for (PanelId panel : r)
            if (!add(panel)) return false;
    for (const auto& entry : floating)
        if (!add(entry.panel)) return false;
    return true;
}

// Uses the ratios as they stand, without applying size limits.
std::map<PaneId, ui::Rect> DockState::pane_rects(ui::Size size) const {
    return grid.layout().regions(size, dock::kPaneGap);
}

// The panel table is consulted only for ids that is_panel accepts; others, such as None, get
// Vertical.
SplitAxis show_axis(PanelId panel) {
    return is_panel(panel) ? dock::panel_row(panel).opens : SplitAxis::Vertical;
}

}  // namespace mesk::ordra_gui
