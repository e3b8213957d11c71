// The dock operations: what each does to the tree, the rails and the
// floating list, what they refuse, and that random sequences of them keep
// the invariants.
#include "dock/dock_state.hpp"
#include "dock_test_support.hpp"

#include <gtest/gtest.h>

#include <random>

using namespace mesk::ordra_gui;
namespace ui = mesk::ui;
using test::pane_of;
using test::parent_of;
using test::shape_of;

namespace {

const ui::Size kWindow{1280, 800};

// Where the pane showing the panel sits: its parent split's axis and
// whether it is the first child.
struct Place {
    SplitAxis axis;
    bool first;
    PanelId sibling;  // the panel of the other child when that is a pane, else None
};

Place place_of(const DockState& dock, PanelId panel) {
    const PaneId pane = pane_of(dock, panel);
    const ui::PaneNode* parent = parent_of(dock.grid.layout().root(), pane);
    EXPECT_TRUE(parent) << as_str(panel);
    if (!parent) return {SplitAxis::Vertical, false, PanelId::None};
    const bool first = !parent->first->is_split && parent->first->pane == pane;
    const ui::PaneNode& other = first ? *parent->second : *parent->first;
    return {parent->axis, first, other.is_split ? PanelId::None : dock.panel_at(other.pane)};
}

TEST(DockOperations, TheCanvasIsNeverMoved) {
    DockState dock = DockState::default_layout();
    dock.last_viewport = ui::Size{1206, 713};
    const PaneId canvas = pane_of(dock, PanelId::Canvas);
    const PersistedDockLayout before = dock.to_persisted();
    EXPECT_FALSE(dock.close_pane(canvas));
    EXPECT_FALSE(dock.float_pane(canvas, kWindow));
    EXPECT_FALSE(dock.auto_hide_pane(canvas, DockEdge::Right));
    EXPECT_FALSE(dock.drop_pane(canvas, DockEdgeTarget{DockEdge::Left}));
    dock.toggle_panel(PanelId::Canvas);
    dock.show_panel(PanelId::Canvas);
    EXPECT_FALSE(dock.redock_floating(PanelId::Canvas));
    EXPECT_FALSE(dock.auto_hide_floating(PanelId::Canvas, DockEdge::Right));
    EXPECT_FALSE(dock.drop_floating(PanelId::Canvas, DockEdgeTarget{DockEdge::Left}));
    EXPECT_FALSE(dock.unhide_panel(PanelId::Canvas));
    EXPECT_EQ(dock.to_persisted(), before);
    EXPECT_EQ(dock.pane_of(PanelId::Canvas), canvas);
}

TEST(DockOperations, DroppingOnItselfOrACentreChangesNothing) {
    DockState dock = DockState::default_layout();
    const PaneId layers = pane_of(dock, PanelId::Layers);
    const PaneId brushes = pane_of(dock, PanelId::Brushes);
    const PersistedDockLayout before = dock.to_persisted();
    EXPECT_FALSE(dock.drop_pane(layers, DockPaneTarget{layers, PaneRegion::Left}));
    EXPECT_FALSE(dock.drop_pane(layers, DockPaneTarget{brushes, PaneRegion::Center}));
    EXPECT_FALSE(dock.drop_pane(layers, DockPaneTarget{9999, PaneRegion::Left}));
    EXPECT_FALSE(dock.drop_pane(9999, DockEdgeTarget{DockEdge::Top}));
    EXPECT_EQ(dock.to_persisted(), before);

    // A real drop moves the panel, gives it a new pane and the focus.
    ASSERT_TRUE(dock.drop_pane(layers, DockPaneTarget{brushes, PaneRegion::Top}));
    const Place p = place_of(dock, PanelId::Layers);
    EXPECT_EQ(p.axis, SplitAxis::Horizontal);
    EXPECT_TRUE(p.first);
    EXPECT_EQ(p.sibling, PanelId::Brushes);
    EXPECT_NE(pane_of(dock, PanelId::Layers), layers);
    EXPECT_EQ(dock.focus, dock.pane_of(PanelId::Layers));
    ASSERT_TRUE(dock.drop_pane(pane_of(dock, PanelId::Layers), DockEdgeTarget{DockEdge::Bottom}));
    EXPECT_EQ(shape_of(dock), "H(V(H(H(brushes/tool_settings)/filters)|V(canvas|color_picker))/layers)");
}

TEST(DockOperations, ShowingAClosedPanelSplitsTheCanvasByItsAxis) {
    struct Case {
        PanelId panel;
        SplitAxis axis;  // History below the Canvas, Script right of it
    };
    for (const Case& c : {Case{PanelId::History, SplitAxis::Horizontal}, Case{PanelId::Script, SplitAxis::Vertical},
                          Case{PanelId::LayerStyles, SplitAxis::Horizontal},
                          Case{PanelId::Geometry, SplitAxis::Vertical}}) {
        DockState dock = DockState::default_layout();
        dock.show_panel(c.panel);
        const Place p = place_of(dock, c.panel);
        EXPECT_EQ(p.axis, c.axis) << as_str(c.panel);
        EXPECT_FALSE(p.first);
        EXPECT_EQ(p.sibling, PanelId::Canvas);
        EXPECT_EQ(dock.focus, dock.pane_of(c.panel));
        // Before any size limits the Canvas keeps half.
        EXPECT_FLOAT_EQ(parent_of(dock.grid.layout().root(), pane_of(dock, c.panel))->ratio, 0.5f);
        EXPECT_TRUE(dock.panels_are_unique());
    }
}

TEST(DockOperations, ShowAndToggleRaiseFloatsAndBringBackRails) {
    DockState dock = DockState::default_layout();
    ASSERT_TRUE(dock.float_pane(pane_of(dock, PanelId::Layers), kWindow));
    ASSERT_TRUE(dock.float_pane(pane_of(dock, PanelId::Brushes), kWindow));
    ASSERT_TRUE(dock.auto_hide_pane(pane_of(dock, PanelId::Filters), DockEdge::Right));
    // Showing or toggling a floating panel raises it; it stays floating.
    dock.toggle_panel(PanelId::Layers);
    ASSERT_EQ(dock.floating.size(), 2u);
    EXPECT_EQ(dock.floating.back().panel, PanelId::Layers);
    dock.show_panel(PanelId::Brushes);
    EXPECT_EQ(dock.floating.back().panel, PanelId::Brushes);
    EXPECT_FALSE(dock.is_docked(PanelId::Brushes));
    // Toggling a minimised panel brings it back.
    dock.flyout = PanelId::Filters;
    dock.toggle_panel(PanelId::Filters);
    EXPECT_TRUE(dock.is_docked(PanelId::Filters));
    EXPECT_FALSE(dock.is_on_rail(PanelId::Filters));
    EXPECT_FALSE(dock.flyout);
    // Showing a docked panel focuses it; toggling it closes it.
    dock.focus.reset();
    dock.show_panel(PanelId::ColorPicker);
    EXPECT_EQ(dock.focus, dock.pane_of(PanelId::ColorPicker));
    dock.toggle_panel(PanelId::ColorPicker);
    EXPECT_FALSE(dock.is_docked(PanelId::ColorPicker));
    EXPECT_FALSE(dock.is_floating(PanelId::ColorPicker));
    EXPECT_TRUE(dock.panels_are_unique());
}

TEST(DockOperations, ShowingWithoutACanvasAnchorUsesTheFocusedPane) {
    // A dock that breaks the invariants (no Canvas) still shows panels: the
    // focused pane is split, else the first pane.
    DockState dock;
    dock.grid = DockState::Grid(PanelId::Layers);
    const PaneId layers = dock.grid.panes().begin()->first;
    dock.focus = layers;
    dock.show_panel(PanelId::History);
    EXPECT_EQ(shape_of(dock), "H(layers/history)");
    // A focus naming a closed pane falls to the first non-Canvas pane, split
    // vertically.
    dock.focus = 9999;
    dock.show_panel(PanelId::Script);
    EXPECT_EQ(shape_of(dock), "H(V(layers|script)/history)");
}

TEST(DockOperations, RailPanelsComeBackOnTheSideOfTheirRail) {
    struct Case {
        DockEdge edge;
        SplitAxis axis;
        bool first;
    };
    const Case cases[] = {{DockEdge::Left, SplitAxis::Vertical, true},
                          {DockEdge::Right, SplitAxis::Vertical, false},
                          {DockEdge::Top, SplitAxis::Horizontal, true},
                          {DockEdge::Bottom, SplitAxis::Horizontal, false}};
    for (const Case& c : cases) {
        DockState dock = DockState::default_layout();
        ASSERT_TRUE(dock.auto_hide_pane(pane_of(dock, PanelId::Layers), c.edge));
        EXPECT_EQ(dock.rails[static_cast<std::size_t>(c.edge)], std::vector<PanelId>{PanelId::Layers});
        EXPECT_EQ(dock.focus, dock.pane_of(PanelId::Canvas));
        dock.flyout = PanelId::Layers;
        EXPECT_TRUE(dock.unhide_panel(PanelId::Layers));
        const Place p = place_of(dock, PanelId::Layers);
        EXPECT_EQ(p.axis, c.axis) << int(c.edge);
        EXPECT_EQ(p.first, c.first) << int(c.edge);
        EXPECT_EQ(p.sibling, PanelId::Canvas);
        EXPECT_EQ(dock.focus, dock.pane_of(PanelId::Layers));
        EXPECT_FALSE(dock.flyout);
        for (const auto& rail : dock.rails) EXPECT_TRUE(rail.empty());
    }
    DockState dock = DockState::default_layout();
    EXPECT_FALSE(dock.unhide_panel(PanelId::History));  // on no rail
}

TEST(DockOperations, FloatingPanelsStackMoveAndRedockRightOfTheCanvas) {
    DockState dock = DockState::default_layout();
    for (PanelId p : {PanelId::Layers, PanelId::Brushes, PanelId::Filters})
        ASSERT_TRUE(dock.float_pane(pane_of(dock, p), kWindow));
    ASSERT_EQ(dock.floating.size(), 3u);
    EXPECT_EQ(dock.floating[0].rect, (DockRect{120, 96, 320, 420}));
    EXPECT_EQ(dock.floating[1].rect, (DockRect{144, 120, 320, 420}));
    EXPECT_EQ(dock.floating[2].rect, (DockRect{168, 144, 320, 420}));
    EXPECT_EQ(dock.focus, dock.pane_of(PanelId::Canvas));
    // A small viewport clamps the new rectangle.
    ASSERT_TRUE(dock.float_pane(pane_of(dock, PanelId::ToolSettings), {200, 150}));
    EXPECT_EQ(dock.floating[3].rect, (DockRect{152, 122, 200, 150}));

    // Raising moves the entry on top and gives its rectangle.
    EXPECT_EQ(dock.raise_floating(PanelId::Layers), (DockRect{120, 96, 320, 420}));
    EXPECT_EQ(dock.floating.back().panel, PanelId::Layers);
    EXPECT_FALSE(dock.raise_floating(PanelId::History));
    EXPECT_TRUE(dock.set_floating_rect(PanelId::Layers, {-10, 5, 100, 500}, kWindow));
    EXPECT_EQ(dock.floating.back().rect, (DockRect{0, 5, 180, 500}));
    EXPECT_FALSE(dock.set_floating_rect(PanelId::History, {0, 0, 200, 200}, kWindow));

    // Redocking always lands right of the Canvas and ends its drag.
    dock.floating_drag = FloatingDrag{{4, 4}, PanelId::Brushes};
    dock.floating_drop_target = DockDropTarget{DockEdgeTarget{DockEdge::Left}, DockRect{0, 0, 10, 10}};
    ASSERT_TRUE(dock.redock_floating(PanelId::Brushes));
    const Place p = place_of(dock, PanelId::Brushes);
    EXPECT_EQ(p.axis, SplitAxis::Vertical);
    EXPECT_FALSE(p.first);
    EXPECT_EQ(p.sibling, PanelId::Canvas);
    EXPECT_FALSE(dock.floating_drag);
    EXPECT_FALSE(dock.floating_drop_target.target);
    EXPECT_FALSE(dock.is_floating(PanelId::Brushes));
    EXPECT_FALSE(dock.redock_floating(PanelId::Brushes));

    // Minimising a floating panel puts it on the rail.
    ASSERT_TRUE(dock.auto_hide_floating(PanelId::Filters, DockEdge::Right));
    EXPECT_EQ(dock.rails[1], std::vector<PanelId>{PanelId::Filters});
    EXPECT_FALSE(dock.is_floating(PanelId::Filters));

    // Removing ends that panel's drag and clears the drop target.
    dock.floating_drag = FloatingDrag{{0, 0}, PanelId::Layers};
    EXPECT_TRUE(dock.remove_floating(PanelId::Layers));
    EXPECT_FALSE(dock.floating_drag);
    EXPECT_FALSE(dock.remove_floating(PanelId::Layers));
    EXPECT_TRUE(dock.panels_are_unique());
}

TEST(DockOperations, DroppingAFloatingPanelDocksItAtTheTarget) {
    DockState dock = DockState::default_layout();
    ASSERT_TRUE(dock.float_pane(pane_of(dock, PanelId::Layers), kWindow));
    const PaneId brushes = pane_of(dock, PanelId::Brushes);
    EXPECT_FALSE(dock.drop_floating(PanelId::Layers, DockPaneTarget{brushes, PaneRegion::Center}));
    EXPECT_FALSE(dock.drop_floating(PanelId::History, DockEdgeTarget{DockEdge::Top}));
    EXPECT_TRUE(dock.is_floating(PanelId::Layers));
    ASSERT_TRUE(dock.drop_floating(PanelId::Layers, DockPaneTarget{brushes, PaneRegion::Bottom}));
    const Place p = place_of(dock, PanelId::Layers);
    EXPECT_EQ(p.axis, SplitAxis::Horizontal);
    EXPECT_FALSE(p.first);
    EXPECT_EQ(p.sibling, PanelId::Brushes);
    EXPECT_EQ(dock.focus, dock.pane_of(PanelId::Layers));
    EXPECT_TRUE(dock.floating.empty());
    // The split off the Canvas that carried it there is gone again.
    EXPECT_EQ(place_of(dock, PanelId::Canvas).sibling, PanelId::ColorPicker);
}

TEST(DockOperations, AFailedMoveLeavesNoEntryBehind) {
    // A dock that already breaks the invariants (Layers docked and
    // floating): every move into a rail or the floating list fails its check
    // and is undone completely.
    DockState dock = DockState::default_layout();
    dock.floating.push_back({PanelId::Layers, {10, 10, 200, 200}});
    const std::string shape = shape_of(dock);
    const PaneId brushes = pane_of(dock, PanelId::Brushes);

    EXPECT_FALSE(dock.float_pane(brushes, kWindow));
    EXPECT_FALSE(dock.is_floating(PanelId::Brushes));
    EXPECT_EQ(shape_of(dock), shape);
    EXPECT_EQ(dock.pane_of(PanelId::Brushes), brushes);

    EXPECT_FALSE(dock.auto_hide_pane(brushes, DockEdge::Right));
    EXPECT_FALSE(dock.is_on_rail(PanelId::Brushes));
    EXPECT_EQ(shape_of(dock), shape);

    EXPECT_FALSE(dock.drop_pane(brushes, DockEdgeTarget{DockEdge::Right}));
    EXPECT_EQ(shape_of(dock), shape);

    // Redocking the floating copy fails and puts the entry back.
    EXPECT_FALSE(dock.redock_floating(PanelId::Layers));
    EXPECT_EQ(shape_of(dock), shape);
    ASSERT_EQ(dock.floating.size(), 1u);
    EXPECT_EQ(dock.floating[0].panel, PanelId::Layers);
    EXPECT_FALSE(dock.auto_hide_floating(PanelId::Layers, DockEdge::Right));
    EXPECT_FALSE(dock.is_on_rail(PanelId::Layers));
    EXPECT_EQ(dock.floating.size(), 1u);
    EXPECT_FALSE(dock.drop_floating(PanelId::Layers, DockEdgeTarget{DockEdge::Top}));
    EXPECT_EQ(shape_of(dock), shape);
    EXPECT_EQ(dock.floating.size(), 1u);
}

// A panel that would leave the Canvas less than half the dock area's width
// or less than two thirds of its height joins a side column instead, below
// its tallest pane where every pane keeps its least size; one that leaves
// it more opens beside the Canvas, and where no column has the room it
// floats over the canvas. The 1206 x 713 dock is that of a 1280 x 800
// window, 950 x 553 that of 1024 x 640. Panels opened one after another
// never take the Canvas below those limits together either (History, Layer
// Styles and Properties left it 290 px high), and the Script panel no longer
// squeezes the Layers panel below its least height (it left it 120 px).
TEST(DockOperations, OpeningPanelsNeverCrushesTheCanvas) {
    enum class Where { Beside, Column, Floating };
    struct Case {
        std::vector<PanelId> panels;
        ui::Size dock;
        std::vector<Where> where;
    };
    const Case cases[] = {
        {{PanelId::Geometry}, {2600, 713}, {Where::Beside}},
        {{PanelId::Filters}, {1206, 713}, {Where::Column}},
        {{PanelId::Script}, {1206, 713}, {Where::Column}},
        {{PanelId::Script}, {2600, 713}, {Where::Beside}},
        {{PanelId::Script}, {950, 553}, {Where::Floating}},
        {{PanelId::History, PanelId::LayerStyles, PanelId::Properties},
         {1206, 713},
         {Where::Beside, Where::Column, Where::Column}},
    };
    for (const Case& c : cases) {
        DockState dock = DockState::default_layout();
        if (c.panels.front() == PanelId::Filters) dock.close_pane(pane_of(dock, PanelId::Filters));
        dock.enforce_min_sizes(c.dock.width, c.dock.height, std::nullopt, dock::FitMode::Fit);
        dock.last_viewport = c.dock;
        dock.last_origin = ui::Point{74, 58};
        for (std::size_t i = 0; i < c.panels.size(); ++i) {
            const PanelId panel = c.panels[i];
            const std::string name = std::string(as_str(panel)) + " in " + std::to_string(int(c.dock.width)) + "x" +
                                     std::to_string(int(c.dock.height));
            dock.show_panel(panel);
            const auto rects = dock.pane_rects(c.dock);
            const ui::Rect canvas = rects.at(pane_of(dock, PanelId::Canvas));
            // The small window's canvas is narrower than half its dock from
            // the start; it keeps that width.
            EXPECT_GE(canvas.width, std::min(c.dock.width / 2, 462.0f)) << name;
            EXPECT_GE(canvas.height, c.dock.height * 2 / 3) << name;
            EXPECT_TRUE(dock.panels_are_unique()) << name;
            if (c.where[i] == Where::Floating) {
                ASSERT_TRUE(dock.is_floating(panel)) << name;
                // Over the canvas, at its preferred size where the canvas has it.
                const DockRect r = dock.floating.back().rect;
                const dock::PanelSizeLimits limits = dock::panel_size_limits(panel);
                EXPECT_EQ(r.width, limits.width.preferred) << name;
                EXPECT_EQ(r.height, limits.height.preferred) << name;
                EXPECT_GE(r.x, 74 + canvas.x) << name;
                EXPECT_LE(r.x + r.width, 74 + canvas.right()) << name;
                EXPECT_GE(r.y, 58 + canvas.y) << name;
                EXPECT_LE(r.y + r.height, 58 + canvas.bottom()) << name;
                continue;
            }
            const Place p = place_of(dock, panel);
            if (c.where[i] == Where::Beside) {
                EXPECT_EQ(p.sibling, PanelId::Canvas) << name;
            } else {
                EXPECT_NE(p.sibling, PanelId::Canvas) << name;
                EXPECT_EQ(p.axis, SplitAxis::Horizontal) << name;
                for (const auto& [pane, rect] : rects)
                    EXPECT_GE(rect.height + 0.5f, dock::panel_size_limits(dock.panel_at(pane)).height.min)
                        << name << ": " << as_str(dock.panel_at(pane));
            }
            EXPECT_EQ(dock.focus, dock.pane_of(panel)) << name;
        }
    }
}

TEST(DockOperations, ChangesOfTheTreeReapplyTheLimitsForTheLastViewport) {
    DockState dock = DockState::default_layout();
    dock.last_viewport = ui::Size{1206, 713};
    dock.show_panel(PanelId::Script);
    // The new split started at 0.5 and was sized from the limits: the Canvas
    // grows first as the higher-priority side.
    const ui::PaneNode* split = parent_of(dock.grid.layout().root(), pane_of(dock, PanelId::Script));
    EXPECT_NE(split->ratio, 0.5f);
    for (const auto& [pane, rect] : dock.pane_rects(*dock.last_viewport))
        EXPECT_GE(rect.width, dock::panel_size_limits(dock.panel_at(pane)).width.min) << as_str(dock.panel_at(pane));
}

// Random sequences of every operation, with real and unknown panes and
// panels, keep the invariants after each step.
TEST(DockOperations, RandomSequencesKeepThePanelsUnique) {
    std::mt19937 rng(20240611);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    for (int run = 0; run < 40; ++run) {
        DockState dock = DockState::default_layout();
        if (run % 2) dock.last_viewport = ui::Size{float(400 + pick(1200)), float(200 + pick(800))};
        for (int step = 0; step < 150; ++step) {
            std::vector<PaneId> panes;
            for (const auto& [id, panel] : dock.grid.panes()) panes.push_back(id);
            panes.push_back(dock.grid.layout().counter() + 1);  // never handed out
            const PaneId pane = panes[std::size_t(pick(int(panes.size())))];
            const PanelId panel = static_cast<PanelId>(pick(kPanelCount + 1));
            const DockEdge edge = static_cast<DockEdge>(pick(4));
            const DropTarget target =
                pick(3) == 0 ? DropTarget{DockEdgeTarget{edge}}
                             : DropTarget{DockPaneTarget{panes[std::size_t(pick(int(panes.size())))],
                                                         static_cast<PaneRegion>(pick(5))}};
            const ui::Size viewport{float(pick(1600)), float(pick(1000))};
            const int op = pick(16);
            switch (op) {
            case 0: dock.drop_pane(pane, target); break;
            case 1: dock.close_pane(pane); break;
            case 2: dock.float_pane(pane, viewport); break;
            case 3: dock.show_panel(panel); break;
            case 4: dock.toggle_panel(panel); break;
            case 5: dock.set_floating_rect(panel, {float(pick(2000)) - 500, 0, 50, 50}, viewport); break;
            case 6: dock.clamp_floating_rects(viewport); break;
            case 7: dock.auto_hide_pane(pane, edge); break;
            case 8: dock.remove_floating(panel); break;
            case 9: dock.raise_floating(panel); break;
            case 10: dock.redock_floating(panel); break;
            case 11: dock.auto_hide_floating(panel, edge); break;
            case 12: dock.drop_floating(panel, target); break;
            case 13: dock.unhide_panel(panel); break;
            case 14: dock.reapply_min_sizes(); break;
            case 15:
                dock.grid.resize(dock.grid.layout().root().split, float(pick(100)) / 100);
                dock.reapply_min_sizes();
                break;
            }
            ASSERT_TRUE(dock.panels_are_unique()) << "run " << run << " step " << step << " op " << op << "\n"
                                                  << shape_of(dock);
        }
    }
}

}  // namespace
