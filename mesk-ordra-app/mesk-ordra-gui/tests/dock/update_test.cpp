// Scripted runs of the dock messages through App::update: title drags,
// divider drags, floating panels, the window size and the saves they ask for.
#include "dock_test_support.hpp"
#include "messages/dock.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

using namespace mesk::ordra_gui;
namespace ui = mesk::ui;
using test::pane_of;
using test::parent_of;
using test::shape_of;

namespace {

// An application whose window was opened at 1280 x 800 (the first relayout
// has run).
App boot() {
    App app = test::boot();
    // Until a resize arrives the dock has no viewport and still counts as fresh. This size gives
    // the tests a dock area of 1206 x 713.
    app.update(msg::WindowResized{1280, 800});
    return app;
}

// True when the task holds exactly one entry and that entry is a ready message of type
// `DockEndDrags`. The tests look at the returned task and do not run it, so the message itself is
// not delivered unless a test sends it.
bool answers_end_drags(const ui::Task& task) {
    if (task.entries().size() != 1) return false;
    const auto* ready = std::get_if<ui::Task::Ready>(&task.entries()[0].action);
    return ready && ready->message.as<msg::DockEndDrags>();
}

// The window point at a dock-area point.
ui::Point window_point(const App& app, float x, float y) {
    // Pane rectangles and previews are measured from the corner of the dock area, while pointer
    // messages use window coordinates. The area's origin makes up the difference.
    const ui::Rect area = app.dock_area();
    return {area.x + x, area.y + y};
}

// Reports a pointer position, whether or not something is being dragged. The application remembers
// it, and a later press or drag start that carries no point of its own uses it, so tests call this
// before pressing.
void move(App& app, ui::Point p) { app.update(msg::DockFloatingDragged{p.x, p.y}); }

TEST(DockUpdate, FirstResizeFitsTheDefaultLayoutInsideTheBars) {
    App app = test::boot();
    EXPECT_TRUE(app.dock.fresh_layout);
    app.update(msg::WindowResized{1280, 800});
    ASSERT_TRUE(app.dock.last_viewport);
    // 1280 - 74 wide; 800 - 30 (title bar) - 28 (toolbar) - 29 (status bar) high.
    EXPECT_EQ(*app.dock.last_viewport, (ui::Size{1206, 713}));
    EXPECT_FALSE(app.dock.fresh_layout);
    for (const auto& [pane, rect] : app.dock.pane_rects(*app.dock.last_viewport)) {
        // The default ratios alone do not promise the minimum sizes; the first relayout has to
        // adjust them until each pane is at least as large as its panel demands.
        const auto limits = dock::panel_size_limits(app.dock.panel_at(pane));
        EXPECT_GE(rect.width, limits.width.min);
        EXPECT_GE(rect.height, limits.height.min);
    }
    // A window too small for a dock area changes nothing.
    const PersistedDockLayout before = app.dock.to_persisted();
    // The bars take 30 + 28 + 29 = 87 px of the height, more than the 60 there are, so no dock
    // area is left. The dock keeps its last good viewport while the window size itself is still
    // recorded.
    app.update(msg::WindowResized{100, 60});
    EXPECT_EQ(app.dock.to_persisted(), before);
    EXPECT_EQ(*app.dock.last_viewport, (ui::Size{1206, 713}));
    EXPECT_EQ(app.settings.window, (WindowSettings{100.0f, 60.0f, false}));
    // With a panel on the right rail and the sidebar collapsed the width is the same.
    app.settings.panel_layout.sidebar_expanded = false;
    app.dock.rails[1].push_back(PanelId::History);
    app.update(msg::WindowResized{1280, 800});
    // The collapsed sidebar gives back just the 36 px that the rail takes: 1280 - 38 - 36 is 1206
    // again, the same as 1280 - 74.
    EXPECT_EQ(*app.dock.last_viewport, (ui::Size{1206, 713}));
    EXPECT_EQ(app.dock_layout_saves, 0u);  // resizes save nothing
}

TEST(DockUpdate, RestoredLayoutKeepsItsRatiosAndLaterResizesKeepPixels) {
    App app = test::boot();
    PersistedDockLayout layout;
    layout.revision = 1;
    layout.tree = DockLayoutNode::split(SplitAxis::Vertical, 0.6f, DockLayoutNode::panel(PanelId::Canvas),
                                        DockLayoutNode::panel(PanelId::Layers));
    // Replaced before the first resize. Revision 1 keeps the dock from counting as fresh, so the
    // first relayout must respect the saved 0.6 instead of sizing the panels anew.
    app.dock = DockState::from_persisted(layout);
    app.update(msg::WindowResized{1074, 800});  // a 1000 px wide dock area
    EXPECT_FLOAT_EQ(app.dock.grid.layout().root().ratio, 0.6f);
    const PaneId layers = pane_of(app.dock, PanelId::Layers);
    const float width = app.dock.pane_rects(*app.dock.last_viewport).at(layers).width;
    // The Canvas takes 0.6 of 1000 px, which leaves 400; 2 px of those belong to the gap at the
    // divider.
    EXPECT_EQ(width, 398);
    app.update(msg::WindowResized{1474, 800});
    // The dock area grows from 1000 to 1400 px and the Canvas takes all 400 of them. Layers keeps
    // its pixels, so it is the ratio that changes, to about 0.714.
    EXPECT_EQ(app.dock.pane_rects(*app.dock.last_viewport).at(layers).width, width);
}

TEST(DockUpdate, TitleDragStartsAtFourPixelsAndDocksAtItsTarget) {
    App app = boot();
    const PaneId layers = pane_of(app.dock, PanelId::Layers);
    const ui::Point press{900, 600};
    // The press message names a pane but no point, so the pointer has to be reported first.
    move(app, press);
    app.update(msg::DockPanePressed{layers});
    ASSERT_TRUE(app.dock.header_press);
    EXPECT_EQ(app.dock.header_press->point, press);
    // The focus moves at the press already, before it is known whether a drag will follow.
    EXPECT_EQ(app.dock.focus, layers);

    move(app, {press.x + 3.9f, press.y});
    EXPECT_FALSE(app.dock.pane_drag);
    // The distance is measured from the press and not from the previous move: 3.9 px was too
    // short, and exactly 4 px is enough.
    move(app, {press.x, press.y + 4.0f});
    ASSERT_TRUE(app.dock.pane_drag);
    EXPECT_EQ(app.dock.pane_drag->panel, PanelId::Layers);

    // Over the dock area's left edge band.
    const ui::Point left = window_point(app, 10, 300);
    move(app, left);
    EXPECT_EQ(app.dock.pane_drag->target, DropTarget{DockEdgeTarget{DockEdge::Left}});
    EXPECT_EQ(app.dock.pane_drag->cursor, left);
    ASSERT_TRUE(app.dock.pane_drag->preview);
    // The preview is in dock area coordinates and covers the left half: 1206 / 2 = 603 px wide
    // over the full height.
    EXPECT_EQ(*app.dock.pane_drag->preview, (DockRect{0, 0, 603, 713}));

    const ui::Task follow_up = app.update(msg::DockFloatingDropped{});
    EXPECT_TRUE(answers_end_drags(follow_up));
    // The drop clears the press and the drag itself, before the `DockEndDrags` it answers with has
    // been handled.
    EXPECT_FALSE(app.dock.header_press);
    EXPECT_FALSE(app.dock.pane_drag);
    const ui::PaneNode& root = app.dock.grid.layout().root();
    EXPECT_EQ(root.axis, SplitAxis::Vertical);
    // Docking at the left edge wraps the whole former tree in a new vertical split, with the
    // dragged panel as its first child.
    EXPECT_EQ(app.dock.panel_at(root.first->pane), PanelId::Layers);
    EXPECT_EQ(app.dock_layout_saves, 1u);
}

TEST(DockUpdate, ShortMovesAndCanvasTitlesDragNothing) {
    App app = boot();
    const std::string shape = shape_of(app.dock);
    move(app, {900, 600});
    app.update(msg::DockPanePressed{pane_of(app.dock, PanelId::Layers)});
    // 3 px from the press is below the threshold, so the release finds no drag and must neither
    // dock nor save.
    move(app, {903, 600});
    app.update(msg::DockFloatingDropped{});
    // Sent by hand because the task returned by the drop is not run here.
    app.update(msg::DockEndDrags{});
    EXPECT_EQ(shape_of(app.dock), shape);
    EXPECT_EQ(app.dock_layout_saves, 0u);

    // The Canvas title, and a pane the dock does not know, are refused.
    app.update(msg::DockPanePressed{pane_of(app.dock, PanelId::Canvas)});
    app.update(msg::DockPanePressed{9999});
    EXPECT_FALSE(app.dock.header_press);
    // The second way to start a drag, through the pane grid, must refuse the Canvas as well.
    app.update(msg::DockDropPane{DockPaneDragStart{pane_of(app.dock, PanelId::Canvas)}});
    EXPECT_FALSE(app.dock.pane_drag);
    app.update(msg::DockClosePane{pane_of(app.dock, PanelId::Canvas)});
    EXPECT_EQ(shape_of(app.dock), shape);
    EXPECT_EQ(app.dock_layout_saves, 0u);
}

TEST(DockUpdate, PaneGridDragDocksOnlyTheDraggedPane) {
    App app = boot();
    const PaneId layers = pane_of(app.dock, PanelId::Layers);
    const PaneId brushes = pane_of(app.dock, PanelId::Brushes);
    // The drag start carries no position, so the cursor of the new drag is taken from this move.
    move(app, {700, 500});
    app.update(msg::DockDropPane{DockPaneDragStart{layers}});
    ASSERT_TRUE(app.dock.pane_drag);
    EXPECT_EQ(app.dock.pane_drag->cursor, (ui::Point{700, 500}));
    // A drop that names another pane ends the drag and docks nothing.
    app.update(msg::DockDropPane{DockPaneDrop{DockDropTarget{DockEdgeTarget{DockEdge::Top}, {}}, brushes}});
    EXPECT_FALSE(app.dock.pane_drag);
    EXPECT_EQ(app.dock_layout_saves, 0u);
    // A centre drop is ignored too.
    app.update(msg::DockDropPane{DockPaneDragStart{layers}});
    app.update(msg::DockDropPane{DockPaneDrop{DockDropTarget{DockPaneTarget{brushes, PaneRegion::Center}, {}}, layers}});
    // The same pane id as before shows that Layers was not taken out and docked again.
    EXPECT_EQ(app.dock.pane_of(PanelId::Layers), layers);
    // A drop of the dragged pane on a region docks it and saves.
    app.update(msg::DockDropPane{DockPaneDragStart{layers}});
    app.update(msg::DockDropPane{DockPaneDrop{DockDropTarget{DockPaneTarget{brushes, PaneRegion::Right}, {}}, layers}});
    // Looks the pane up again instead of using `layers`, so the check does not depend on docking
    // keeping the id. A drop on the right region puts the two panels side by side, hence the
    // vertical axis.
    EXPECT_EQ(parent_of(app.dock.grid.layout().root(), pane_of(app.dock, PanelId::Layers))->axis, SplitAxis::Vertical);
    EXPECT_EQ(app.dock_layout_saves, 1u);
    // The release that follows finds no drag and docks nothing more.
    app.update(msg::DockFloatingDropped{});
    EXPECT_EQ(app.dock_layout_saves, 1u);
    app.update(msg::DockDropPane{DockPaneDragStart{pane_of(app.dock, PanelId::Filters)}});
    app.update(msg::DockDropPane{DockPaneDragCancel{}});
    // A cancel ends the drag without any drop having been named.
    EXPECT_FALSE(app.dock.pane_drag);
}

TEST(DockUpdate, DividerDragAsksForOneSaveAtTheRelease) {
    App app = boot();
    const ui::SplitId root = app.dock.grid.layout().root().split;
    app.update(msg::DockSplitDragged{root, 0.02f});
    app.update(msg::DockSplitDragged{root, 0.25f});
    // A divider drag sends many messages, so each one just marks the layout as changed; the save
    // waits for the release.
    EXPECT_TRUE(app.dock.layout_dirty);
    EXPECT_EQ(app.dock_layout_saves, 0u);
    EXPECT_FLOAT_EQ(app.dock.grid.layout().root().ratio, 0.25f);
    // A ratio past the left column's 240 px min (Filters) is held there.
    app.update(msg::DockSplitDragged{root, 0.02f});
    // 0.02 would be about 24 px. The column needs 240 px plus 2 px for its side of the gap, which
    // makes 242 of 1206, or about 0.2.
    EXPECT_FLOAT_EQ(app.dock.grid.layout().root().ratio, 242.0f / 1206.0f);
    // The release message is shared by all drags. For a divider it finds the changed layout, asks
    // for the save and clears the mark, so the second release below saves nothing.
    EXPECT_TRUE(answers_end_drags(app.update(msg::DockFloatingDropped{})));
    EXPECT_EQ(app.dock_layout_saves, 1u);
    EXPECT_FALSE(app.dock.layout_dirty);
    app.update(msg::DockFloatingDropped{});
    EXPECT_EQ(app.dock_layout_saves, 1u);
}

TEST(DockUpdate, FloatingPanelFollowsThePointerAndDocksOverAPaneEdge) {
    App app = boot();
    app.update(msg::DockFloatPane{pane_of(app.dock, PanelId::Filters)});
    EXPECT_EQ(app.dock_layout_saves, 1u);
    ASSERT_EQ(app.dock.floating.size(), 1u);
    EXPECT_EQ(app.dock.floating[0].rect, (DockRect{120, 96, 320, 420}));

    // Puts the pointer 10 px right of and 4 px below the panel's corner. The press below carries
    // no offset, so it is worked out from this point.
    move(app, {130, 100});
    app.update(msg::DockFloatingPressed{PanelId::Filters});
    ASSERT_TRUE(app.dock.floating_drag);
    EXPECT_EQ(app.dock.floating_drag->offset, (ui::Vector{10, 4}));

    move(app, {330, 300});
    // The offset is subtracted from the pointer: 330 - 10 = 320 and 300 - 4 = 296. The size stays
    // the same.
    EXPECT_EQ(app.dock.floating[0].rect, (DockRect{320, 296, 320, 420}));
    // Over the left third of the Canvas pane.
    const PaneId canvas = pane_of(app.dock, PanelId::Canvas);
    const ui::Rect r = app.dock.pane_rects(*app.dock.last_viewport).at(canvas);
    // One sixth of the width is the middle of the left third, and half the height keeps the point
    // away from the top and bottom regions.
    const ui::Point over = window_point(app, r.x + r.width / 6, r.y + r.height / 2);
    move(app, over);
    EXPECT_EQ(app.dock.floating_drop_target.target, (DropTarget{DockPaneTarget{canvas, PaneRegion::Left}}));
    // The panel goes on following the pointer while a drop target is shown; it is docked at the
    // release and not before.
    EXPECT_EQ(app.dock.floating[0].rect.x, over.x - 10);

    EXPECT_TRUE(answers_end_drags(app.update(msg::DockFloatingDropped{})));
    EXPECT_TRUE(app.dock.floating.empty());
    EXPECT_FALSE(app.dock.floating_drag);
    const ui::PaneNode* parent = parent_of(app.dock.grid.layout().root(), pane_of(app.dock, PanelId::Filters));
    ASSERT_TRUE(parent);
    EXPECT_EQ(parent->axis, SplitAxis::Vertical);
    EXPECT_EQ(app.dock.panel_at(parent->first->pane), PanelId::Filters);
    EXPECT_EQ(app.dock.panel_at(parent->second->pane), PanelId::Canvas);
    // One save for floating the panel and one for docking it; the moves in between ask for none.
    EXPECT_EQ(app.dock_layout_saves, 2u);
}

// The offset is where the press landed in the title, however stale the
// last recorded pointer is: the panel then moves exactly as the pointer.
TEST(DockUpdate, AFloatingPanelMovesByThePointersMovementFromTheGrabPoint) {
    App app = boot();
    app.update(msg::DockFloatPane{pane_of(app.dock, PanelId::Layers)});
    // A copy, because the entry in `floating` changes with the drag and the result is compared
    // with where it began.
    const DockRect start = app.dock.floating[0].rect;
    move(app, {start.x + 60, start.y + 300});  // the last move the app saw, low in the panel
    const ui::Point press{start.x + 40, start.y + 12};
    app.update(msg::DockFloatingPressed{PanelId::Layers, ui::Vector{40, 12}});
    move(app, {press.x + 150, press.y});
    // With the offset of 40, 12 the panel moves 150 px to the right and stays level. Had the old
    // pointer position been used, it would have landed at start.x + 130 and start.y - 288.
    EXPECT_EQ(app.dock.floating[0].rect, (DockRect{start.x + 150, start.y, start.width, start.height}));
}

TEST(DockUpdate, MovingAFloatingPanelWithoutATargetSavesItsPlace) {
    App app = boot();
    app.update(msg::DockFloatPane{pane_of(app.dock, PanelId::Layers)});
    app.update(msg::DockFloatingPressed{PanelId::Layers});  // pointer unknown: no offset
    ASSERT_TRUE(app.dock.floating_drag);
    EXPECT_EQ(app.dock.floating_drag->offset, (ui::Vector{0, 0}));
    move(app, {5, 5});  // over the sidebar: no target
    EXPECT_FALSE(app.dock.floating_drop_target.target);
    app.update(msg::DockFloatingDropped{});
    EXPECT_TRUE(app.dock.is_floating(PanelId::Layers));
    // With no offset the panel's corner sits on the pointer itself, and its default size is kept.
    EXPECT_EQ(app.dock.floating[0].rect, (DockRect{5, 5, 320, 420}));
    // Floating the panel was the first save. A release without a target still saves, since the new
    // place is part of the layout.
    EXPECT_EQ(app.dock_layout_saves, 2u);
}

TEST(DockUpdate, WindowResizeKeepsEveryFloatInside) {
    App app = boot();
    for (PanelId p : {PanelId::Layers, PanelId::Brushes, PanelId::Filters})
        app.update(msg::DockFloatPane{pane_of(app.dock, p)});
    // Set by hand to a place near the lower right corner of the old window, far outside the new
    // one.
    app.dock.floating[0].rect = {1200, 760, 320, 420};
    app.update(msg::WindowResized{400, 300});
    for (const auto& f : app.dock.floating) {
        EXPECT_GE(f.rect.x, 0);
        EXPECT_GE(f.rect.y, 0);
        // At least 48 x 28 px at the panel's upper left corner must stay inside the window, so
        // that its title can still be reached. The panel may reach past the right or bottom edge
        // beyond that.
        EXPECT_LE(f.rect.x + 48, 400);
        EXPECT_LE(f.rect.y + 28, 300);
        EXPECT_LE(f.rect.width, 400);
        // The floats start 420 px high, so this window forces them to shrink as well as move.
        EXPECT_LE(f.rect.height, 300);
    }
}

TEST(DockUpdate, PanelCommandsRelayoutAndSaveOnSuccess) {
    App app = boot();
    const PaneId layers = pane_of(app.dock, PanelId::Layers);
    // Minimising goes to the right rail, which takes 36 px from the dock area.
    app.update(msg::DockAutoHidePane{layers});
    EXPECT_EQ(app.dock.rails[1], std::vector<PanelId>{PanelId::Layers});
    // 1206 - 36 = 1170. The command has to lay the dock out again by itself, as no window resize
    // follows it.
    EXPECT_EQ(*app.dock.last_viewport, (ui::Size{1170, 713}));
    EXPECT_EQ(app.dock_layout_saves, 1u);
    app.update(msg::DockToggleFlyout{PanelId::Layers});
    EXPECT_EQ(app.dock.flyout, PanelId::Layers);
    // Toggling another panel replaces the open flyout; toggling the one that is open closes it.
    // Neither counts as a change to save.
    app.update(msg::DockToggleFlyout{PanelId::History});
    EXPECT_EQ(app.dock.flyout, PanelId::History);
    app.update(msg::DockToggleFlyout{PanelId::History});
    EXPECT_FALSE(app.dock.flyout);
    app.update(msg::DockToggleFlyout{PanelId::Layers});
    // Docking the panel empties the rail, so the flyout has to close and the 36 px go back to the
    // dock area.
    app.update(msg::DockShowHiddenPanel{PanelId::Layers});
    EXPECT_TRUE(app.dock.is_docked(PanelId::Layers));
    EXPECT_FALSE(app.dock.flyout);
    EXPECT_EQ(*app.dock.last_viewport, (ui::Size{1206, 713}));
    EXPECT_EQ(app.dock_layout_saves, 2u);
    app.update(msg::DockShowHiddenPanel{PanelId::Layers});  // not on a rail
    EXPECT_EQ(app.dock_layout_saves, 2u);

    app.update(msg::DockFloatPane{pane_of(app.dock, PanelId::Brushes)});
    app.update(msg::DockAutoHideFloating{PanelId::Brushes});
    EXPECT_EQ(app.dock.rails[1], std::vector<PanelId>{PanelId::Brushes});
    app.update(msg::DockFloatPane{pane_of(app.dock, PanelId::Filters)});
    app.update(msg::DockRedockFloating{PanelId::Filters});
    app.update(msg::DockFloatPane{pane_of(app.dock, PanelId::ToolSettings)});
    app.update(msg::DockCloseFloating{PanelId::ToolSettings});
    app.update(msg::DockCloseFloating{PanelId::ToolSettings});  // gone already
    app.update(msg::DockClosePane{pane_of(app.dock, PanelId::ColorPicker)});
    // Seven more saves after the first two: Brushes floated and hidden, Filters floated and docked
    // again, ToolSettings floated and closed, ColorPicker closed. The second close of ToolSettings
    // finds nothing and adds none.
    EXPECT_EQ(app.dock_layout_saves, 9u);
    EXPECT_TRUE(app.dock.panels_are_unique());

    // Looked up afresh, because Filters has been floated and docked again since the start.
    const PaneId filters = pane_of(app.dock, PanelId::Filters);
    app.update(msg::DockToggleMaximize{filters});
    EXPECT_EQ(app.dock.grid.maximized(), filters);
    // While a pane is maximized the toggle restores the grid, even when it names a different pane;
    // it does not maximize that one instead.
    app.update(msg::DockToggleMaximize{pane_of(app.dock, PanelId::Canvas)});
    EXPECT_FALSE(app.dock.grid.maximized());

    app.dock.flyout = PanelId::Brushes;
    // Focusing a pane also closes an open flyout.
    app.update(msg::DockFocusPane{filters});
    EXPECT_EQ(app.dock.focus, filters);
    EXPECT_FALSE(app.dock.flyout);
    app.dock.flyout = PanelId::Brushes;
    app.update(msg::DockCloseFlyout{});
    EXPECT_FALSE(app.dock.flyout);
}

TEST(DockUpdate, EndDragsClearsEveryDrag) {
    App app = boot();
    // All the drag states are set by hand and at once, so a single message has to clear each of
    // them, the drop target included.
    app.dock.pane_drag = PaneDrag{1, PanelId::Layers, std::nullopt, std::nullopt, std::nullopt};
    app.dock.header_press = HeaderPress{1, {}, PanelId::Layers};
    app.dock.floating_drag = FloatingDrag{{}, PanelId::Filters};
    app.dock.floating_drop_target = DockDropTarget{DockEdgeTarget{DockEdge::Top}, DockRect{}};
    app.update(msg::DockEndDrags{});
    EXPECT_FALSE(app.dock.pane_drag || app.dock.header_press || app.dock.floating_drag);
    EXPECT_FALSE(app.dock.floating_drop_target.target);
}

// Asks for targets directly, without a drag, so the points are tested against the bars alone. The
// second argument says whether docking is allowed.
TEST(DockUpdate, DropTargetsFollowTheRealBars) {
    App app = boot();
    // 2 px below the 58 px of title bar and toolbar: the top edge band.
    EXPECT_EQ(app.dock_drop_target_at({600, 60}, true).target, DropTarget{DockEdgeTarget{DockEdge::Top}});
    // In the status bar, below the dock area (800 - 29 = 771): nothing.
    EXPECT_FALSE(app.dock_drop_target_at({600, 780}, true).target);
    // The dock area ends at 771, so this point lies 6 px above its lower edge, inside the bottom
    // band.
    EXPECT_EQ(app.dock_drop_target_at({600, 765}, true).target, DropTarget{DockEdgeTarget{DockEdge::Bottom}});
    // Not allowed (a drag of the Canvas): nothing even over a pane edge.
    EXPECT_FALSE(app.dock_drop_target_at({600, 60}, false).target);
}

}  // namespace
