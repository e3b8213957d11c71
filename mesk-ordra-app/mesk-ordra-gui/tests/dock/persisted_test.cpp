// The saved dock: capture, rebuild and the repairs of a saved layout.
#include "dock/dock_state.hpp"
#include "dock/persisted.hpp"
#include "dock_test_support.hpp"

#include <gtest/gtest.h>

using namespace mesk::ordra_gui;
namespace ui = mesk::ui;
using test::pane_of;
using test::shape_of;

namespace {

using N = DockLayoutNode;

// Short builders that let the tables below read like the trees they describe. A vertical split
// puts its children side by side with the first on the left; a horizontal one puts the first above
// the second.
N panel(PanelId p) { return N::panel(p); }
N vsplit(float r, N a, N b) { return N::split(SplitAxis::Vertical, r, std::move(a), std::move(b)); }
N hsplit(float r, N a, N b) { return N::split(SplitAxis::Horizontal, r, std::move(a), std::move(b)); }

// The default revision of 1 marks the layout as a saved one. With revision 0 the rebuilt dock
// would count as fresh and be sized anew at the first relayout.
PersistedDockLayout with_tree(N tree, std::uint32_t revision = 1) {
    PersistedDockLayout layout;
    layout.revision = revision;
    layout.tree = std::move(tree);
    return layout;
}

TEST(FromPersisted, RepairsTheTree) {
    struct Case {
        const char* name;
        N saved;
        N expected;
    };
    // The tree is repaired first child before second, so the first mention of a panel wins. In the
    // last case the innermost split names Canvas and Layers again and vanishes; the 0.6 split is
    // left with Layers alone and becomes that panel, and the outer split keeps its 0.2.
    const Case cases[] = {
        {"a panel named twice keeps its first place; the split that held the second becomes its other child",
         vsplit(0.3f, panel(PanelId::Layers), hsplit(0.4f, panel(PanelId::Canvas), panel(PanelId::Layers))),
         vsplit(0.3f, panel(PanelId::Layers), panel(PanelId::Canvas))},
        {"a tree without the Canvas gets it on the left three quarters",
         hsplit(0.5f, panel(PanelId::Layers), panel(PanelId::History)),
         vsplit(0.75f, panel(PanelId::Canvas), hsplit(0.5f, panel(PanelId::Layers), panel(PanelId::History)))},
        {"ratios out of range are clamped",
         vsplit(1.5f, panel(PanelId::Canvas), hsplit(0.0f, panel(PanelId::Layers), panel(PanelId::History))),
         vsplit(0.99f, panel(PanelId::Canvas), hsplit(0.01f, panel(PanelId::Layers), panel(PanelId::History)))},
        {"a ratio that is not a number counts as 0.5",
         vsplit(std::nanf(""), panel(PanelId::Canvas), panel(PanelId::Layers)),
         vsplit(0.5f, panel(PanelId::Canvas), panel(PanelId::Layers))},
        {"a split whose children are both dropped goes",
         vsplit(0.2f, panel(PanelId::Canvas),
                hsplit(0.6f, panel(PanelId::Layers),
                       vsplit(0.5f, panel(PanelId::Canvas), panel(PanelId::Layers)))),
         vsplit(0.2f, panel(PanelId::Canvas), panel(PanelId::Layers))},
    };
    for (const Case& c : cases) {
        const DockState dock = DockState::from_persisted(with_tree(c.saved));
        // The repaired dock is converted back to the saved form, which allows whole trees, ratios
        // included, to be compared without knowing the pane ids. A NaN that slipped through would
        // fail here, as it does not equal 0.5.
        EXPECT_EQ(dock.to_persisted().tree, c.expected) << c.name;
        EXPECT_TRUE(dock.panels_are_unique()) << c.name;
        // These layouts name no focused panel, so the focus falls to the Canvas, even where the
        // repair had to add it.
        EXPECT_EQ(dock.focus, dock.pane_of(PanelId::Canvas)) << c.name;
    }
}

TEST(FromPersisted, RailsAndFloatsThatContradictTheTreeAreDropped) {
    PersistedDockLayout layout = with_tree(vsplit(0.7f, panel(PanelId::Canvas), panel(PanelId::Layers)));
    // Canvas and Layers are docked in the tree, so their entries go. Brushes is listed twice and
    // stays on the left rail, where it comes first. History and Script have no rival and stay.
    layout.auto_hidden = {{PanelId::Canvas, DockEdge::Left},  {PanelId::Layers, DockEdge::Right},
                          {PanelId::Brushes, DockEdge::Left}, {PanelId::Brushes, DockEdge::Right},
                          {PanelId::History, DockEdge::Top},  {PanelId::Script, DockEdge::Bottom}};
    // The tree and the rails both take precedence over floats: Canvas and Layers are docked and
    // History is on a rail. Of the two Filters entries the first wins, so six entries shrink to
    // Filters and Geometry.
    layout.floating = {{PanelId::Canvas, {1, 1, 200, 200}},   {PanelId::Layers, {2, 2, 200, 200}},
                       {PanelId::History, {3, 3, 200, 200}},  {PanelId::Filters, {-500, 4000, 10, 10}},
                       {PanelId::Filters, {5, 5, 200, 200}},  {PanelId::Geometry, {6, 6, 200, 200}}};
    layout.focused = PanelId::History;  // on a rail, not docked: the Canvas keeps the focus
    const DockState dock = DockState::from_persisted(layout);
    // The rails are indexed left, right, top, bottom. The right one ends up empty because both of
    // its entries were dropped.
    EXPECT_EQ(dock.rails[0], std::vector<PanelId>{PanelId::Brushes});
    EXPECT_TRUE(dock.rails[1].empty());
    EXPECT_EQ(dock.rails[2], std::vector<PanelId>{PanelId::History});
    EXPECT_EQ(dock.rails[3], std::vector<PanelId>{PanelId::Script});
    // The first Filters entry stays as saved, outside the window: the next
    // window resize clamps it.
    ASSERT_EQ(dock.floating.size(), 2u);
    EXPECT_EQ(dock.floating[0], (PersistedFloatingPanel{PanelId::Filters, {-500, 4000, 10, 10}}));
    EXPECT_EQ(dock.floating[1].panel, PanelId::Geometry);
    EXPECT_EQ(dock.focus, dock.pane_of(PanelId::Canvas));
    EXPECT_TRUE(dock.panels_are_unique());

    // A docked focused panel takes the focus.
    layout.focused = PanelId::Layers;
    // Compares pane ids from two separate rebuilds, which relies on the same layout being given
    // the same ids each time.
    EXPECT_EQ(DockState::from_persisted(layout).focus, DockState::from_persisted(layout).pane_of(PanelId::Layers));
}

TEST(FromPersisted, RailsWithoutATreeKeepOnlyTheCanvasDocked) {
    PersistedDockLayout layout;
    layout.revision = 1;
    layout.auto_hidden = {{PanelId::Layers, DockEdge::Right}};
    const DockState dock = DockState::from_persisted(layout);
    // With no saved tree the grid is a single Canvas pane, and the rail entry is still honoured.
    EXPECT_EQ(shape_of(dock), "canvas");
    EXPECT_EQ(dock.rails[1], std::vector<PanelId>{PanelId::Layers});
    EXPECT_FALSE(dock.fresh_layout);
    // Revision 0 (an old or empty layout) is sized afresh at the first relayout.
    layout.revision = 0;
    EXPECT_TRUE(DockState::from_persisted(layout).fresh_layout);
    // The rest of the state starts idle.
    EXPECT_FALSE(dock.last_viewport || dock.pane_drag || dock.header_press || dock.floating_drag || dock.flyout);
    // A rebuild is not a change by the user, so it must not leave a save pending.
    EXPECT_FALSE(dock.layout_dirty);
}

TEST(Capture, RebuildKeepsShapeAxesRatiosPanelsRailsFloatsAndFocus) {
    DockState live = DockState::default_layout();
    // No application runs here, so the viewport is set by hand; it is the dock area that a 1280 x
    // 800 window leaves.
    live.last_viewport = ui::Size{1206, 713};
    live.reapply_min_sizes();
    live.show_panel(PanelId::History);
    live.grid.resize(live.grid.layout().root().split, 0.23f);
    ASSERT_TRUE(live.float_pane(pane_of(live, PanelId::Filters), {1280, 800}));
    ASSERT_TRUE(live.auto_hide_pane(pane_of(live, PanelId::Brushes), DockEdge::Right));
    // Put on the rail directly, without a dock command. Script must not be in another place at
    // this point, or the rebuild would drop one of the two.
    live.rails[0].push_back(PanelId::Script);
    live.show_panel(PanelId::LayerStyles);
    live.focus = live.pane_of(PanelId::Layers);
    live.grid.maximize(pane_of(live, PanelId::Layers));

    const PersistedDockLayout saved = live.to_persisted();
    EXPECT_EQ(saved.revision, 1u);
    EXPECT_EQ(saved.focused, PanelId::Layers);
    // Saved rail by rail, left before right, and not in the order of hiding: Brushes was hidden
    // first but comes second.
    EXPECT_EQ(saved.auto_hidden, (std::vector<PersistedAutoHiddenPanel>{{PanelId::Script, DockEdge::Left},
                                                                       {PanelId::Brushes, DockEdge::Right}}));
    ASSERT_EQ(saved.floating.size(), 1u);
    EXPECT_EQ(saved.floating[0].panel, PanelId::Filters);

    const DockState rebuilt = DockState::from_persisted(saved);
    EXPECT_EQ(shape_of(rebuilt), shape_of(live));
    // Capturing the rebuilt dock must give the same value again, which covers ratios, rails and
    // floats together, whatever pane ids the rebuild handed out.
    EXPECT_EQ(rebuilt.to_persisted(), saved);
    EXPECT_EQ(rebuilt.panel_at(*rebuilt.focus), PanelId::Layers);
    EXPECT_FALSE(rebuilt.fresh_layout);
    EXPECT_FALSE(rebuilt.grid.maximized());  // not saved
    EXPECT_FALSE(rebuilt.last_viewport);

    // A focus on a closed pane is saved as no focus.
    live.focus = 9999;
    // No pane has the id 9999, so there is no panel to name as focused.
    EXPECT_FALSE(live.to_persisted().focused);
}

TEST(Capture, APaneWithoutAPanelLeavesNoTree) {
    DockState dock = DockState::default_layout();
    const ui::PaneNode& root = dock.grid.layout().root();
    const std::map<PaneId, PanelId> none;
    // The local variable `dock` does not hide the namespace here, because a name before `::` is
    // looked up without regard to variables.
    EXPECT_FALSE(dock::layout_node_from_panes(root, none));
    // Names the panel of just one leaf, the first child of the root's second split; its sibling
    // stays unknown.
    std::map<PaneId, PanelId> leaf_only{{root.second->first->pane, PanelId::Canvas}};
    EXPECT_EQ(dock::layout_node_from_panes(*root.second->first, leaf_only), panel(PanelId::Canvas));
    // A split with one unknown child gives no node at all. The capture does not put the known
    // child in its place, unlike the rebuild, which collapses such a split.
    EXPECT_FALSE(dock::layout_node_from_panes(*root.second, leaf_only));
}

}  // namespace
