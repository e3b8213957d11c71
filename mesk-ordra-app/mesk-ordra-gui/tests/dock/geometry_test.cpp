// The dock in pixels: the split rule, ratios held within the panels' limits,
// the fitting of the whole tree, floating rectangles, drop targets and the
// dock area inside the window's bars.
#include "dock/dock_area.hpp"
#include "dock/dock_state.hpp"
#include "dock/geometry.hpp"
#include "dock_test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mesk::ordra_gui;
namespace ui = mesk::ui;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Canvas left of Layers at the ratio, as a restored layout of that revision.
DockState canvas_beside_layers(float ratio, std::uint32_t revision = 1) {
    PersistedDockLayout layout;
    layout.revision = revision;
    layout.tree = DockLayoutNode::split(SplitAxis::Vertical, ratio, DockLayoutNode::panel(PanelId::Canvas),
                                        DockLayoutNode::panel(PanelId::Layers));
    return DockState::from_persisted(layout);
}

ui::SplitId root_split(const DockState& dock) { return dock.grid.layout().root().split; }

TEST(SplitRule, RatiosBecomePixelsWithTheGap) {
    DockState dock = canvas_beside_layers(0.5f);
    const PaneId canvas = test::pane_of(dock, PanelId::Canvas);
    const PaneId layers = test::pane_of(dock, PanelId::Layers);
    auto rects = dock.pane_rects({1000, 600});
    EXPECT_EQ(rects.at(canvas), (ui::Rect{0, 0, 498, 600}));
    EXPECT_EQ(rects.at(layers), (ui::Rect{502, 0, 498, 600}));

    // Stored ratios are read clamped: not-a-number and infinite count as
    // 0.5, 0 as 0.01 (first child round(10 - 2) = 8).
    struct Case {
        float stored;
        float first_width;
    };
    const Case cases[] = {{std::nanf(""), 498}, {kInf, 498}, {-kInf, 498}, {0.0f, 8}, {1.5f, 988}};
    for (const Case& c : cases) {
        dock.grid.resize(root_split(dock), c.stored);
        EXPECT_EQ(dock.pane_rects({1000, 600}).at(canvas).width, c.first_width) << c.stored;
    }
}

TEST(ClampSplitRatio, LimitsHoldWhereTheyCanElseTheMinsShare) {
    struct Case {
        float ratio, extent, first_min, first_max, second_min, second_max, expected;
    };
    const Case cases[] = {
        // Canvas (min 320) beside Layers (min 160) in 400 px: 322/400 and
        // 1 - 162/400 cannot both hold, so 320 / (320 + 160).
        {0.5f, 400, 320, kInf, 160, kInf, 320.0f / 480.0f},
        {0.5f, 1000, 320, kInf, 160, kInf, 0.5f},
        {0.1f, 1000, 320, kInf, 160, kInf, 0.322f},           // first gets its min + 2
        {0.95f, 1000, 320, kInf, 160, kInf, 0.838f},          // second gets its min + 2
        {0.9f, 1000, 180, 280, 160, kInf, 0.282f},            // first held at its max + 2
        {0.1f, 1000, 160, kInf, 180, 280, 1 - 0.282f},        // second held at its max + 2
        {std::nanf(""), 1000, 0, kInf, 0, kInf, 0.5f},
        {0.0f, 1000, 0, kInf, 0, kInf, 0.01f},
        {0.5f, 0, 0, kInf, 0, kInf, 0.5f},                    // no mins at all, nothing fits
        {0.5f, 1, 100, kInf, 0, kInf, 0.99f},                 // one side's min alone
    };
    for (const Case& c : cases)
        EXPECT_NEAR(dock::clamp_split_ratio(c.ratio, c.extent, c.first_min, c.first_max, c.second_min, c.second_max),
                    c.expected, 1e-5)
            << c.ratio << " in " << c.extent;
}

TEST(SubtreeLimits, AlongAddsWithTheGapAcrossTakesTheTighter) {
    const DockState dock = DockState::default_layout();
    const ui::PaneNode& root = dock.grid.layout().root();
    const auto& panes = dock.grid.panes();
    // The right column: Canvas beside (Color Palette above Layers).
    const ui::PaneNode& right = *root.second;
    const dock::SizeLimits widths = dock::subtree_size_limits(right, SplitAxis::Vertical, panes);
    EXPECT_EQ(widths, (dock::SizeLimits{320 + 4 + 240, 800 + 4 + 300, kInf, 100}));
    const dock::SizeLimits column = dock::subtree_size_limits(*right.second, SplitAxis::Vertical, panes);
    EXPECT_EQ(column, (dock::SizeLimits{240, 300, 280, 35}));  // the Color Palette's max bites
    const dock::SizeLimits heights = dock::subtree_size_limits(*right.second, SplitAxis::Horizontal, panes);
    EXPECT_EQ(heights, (dock::SizeLimits{230 + 4 + 252, 300 + 4 + 300, kInf, 35}));
    // A pane without a panel has no limits.
    EXPECT_EQ(dock::subtree_size_limits(ui::PaneNode::leaf(999), SplitAxis::Vertical, panes),
              (dock::SizeLimits{0, 0, kInf, 0}));
}

TEST(EnforceMinSizes, FitSizesFromLimitsResizeKeepsTheLowerPrioritySide) {
    DockState dock = canvas_beside_layers(0.5f);
    const PaneId layers = test::pane_of(dock, PanelId::Layers);
    // Fit in 1000 px: the Canvas would grow to its preferred 800 first, but
    // Layers keeps its least width, 240.
    dock.enforce_min_sizes(1000, 600, std::nullopt, dock::FitMode::Fit);
    EXPECT_NEAR(dock.grid.layout().root().ratio, 0.758f, 1e-6);
    EXPECT_EQ(dock.pane_rects({1000, 600}).at(layers).width, 240);

    // Resize to 1400 and back to 900: Layers (lower priority) keeps its pixels.
    dock.enforce_min_sizes(1400, 600, ui::Size{1000, 600}, dock::FitMode::Resize);
    EXPECT_EQ(dock.pane_rects({1400, 600}).at(layers).width, 240);
    dock.enforce_min_sizes(900, 600, ui::Size{1400, 600}, dock::FitMode::Resize);
    EXPECT_EQ(dock.pane_rects({900, 600}).at(layers).width, 240);

    // Keep leaves ratios alone unless a limit bites; in 400 px it does.
    const float before = dock.grid.layout().root().ratio;
    dock.enforce_min_sizes(900, 600, std::nullopt, dock::FitMode::Keep);
    EXPECT_EQ(dock.grid.layout().root().ratio, before);
    dock.enforce_min_sizes(400, 600, std::nullopt, dock::FitMode::Keep);
    EXPECT_NEAR(dock.grid.layout().root().ratio, 320.0f / 560.0f, 1e-6);

    // FitNew sizes only the splits still at 0.5; an empty area changes nothing.
    DockState fresh = canvas_beside_layers(0.5f);
    fresh.enforce_min_sizes(1000, 600, std::nullopt, dock::FitMode::FitNew);
    EXPECT_NEAR(fresh.grid.layout().root().ratio, 0.758f, 1e-6);
    DockState kept = canvas_beside_layers(0.6f);
    kept.enforce_min_sizes(1000, 600, std::nullopt, dock::FitMode::FitNew);
    EXPECT_FLOAT_EQ(kept.grid.layout().root().ratio, 0.6f);
    kept.enforce_min_sizes(0, 600, std::nullopt, dock::FitMode::Fit);
    kept.enforce_min_sizes(1000, std::nanf(""), std::nullopt, dock::FitMode::Fit);
    EXPECT_FLOAT_EQ(kept.grid.layout().root().ratio, 0.6f);

    // A stored ratio that is not a number is replaced by a real one.
    DockState broken = canvas_beside_layers(0.5f);
    broken.grid.resize(root_split(broken), std::nanf(""));
    broken.enforce_min_sizes(1000, 600, std::nullopt, dock::FitMode::Keep);
    EXPECT_FLOAT_EQ(broken.grid.layout().root().ratio, 0.5f);
}

TEST(EnforceMinSizes, DefaultLayoutFitsEveryPanelInAFullWindow) {
    DockState dock = DockState::default_layout();
    const ui::Size area{1206, 713};
    dock.enforce_min_sizes(area.width, area.height, std::nullopt, dock::FitMode::Fit);
    for (const auto& [pane, rect] : dock.pane_rects(area)) {
        const dock::PanelSizeLimits limits = dock::panel_size_limits(dock.panel_at(pane));
        EXPECT_GE(rect.width, limits.width.min) << as_str(dock.panel_at(pane));
        EXPECT_GE(rect.height, limits.height.min) << as_str(dock.panel_at(pane));
        EXPECT_LE(rect.width, limits.width.max) << as_str(dock.panel_at(pane));
    }
}

TEST(SplitRatioForDrag, HeldByBothSubtreesLimits) {
    DockState dock = DockState::default_layout();
    const ui::PaneNode& root = dock.grid.layout().root();
    // The right column's split (Canvas | column) lives in the root's second
    // child: 1000 - round(0.09 * 1000 - 2) - 4 = 908 px wide.
    const ui::SplitId inner = root.second->split;
    EXPECT_EQ(dock::split_area(dock.grid.layout(), inner, 1000, 700), (ui::Size{908, 700}));
    EXPECT_FALSE(dock::split_area(dock.grid.layout(), 9999, 1000, 700));
    // Dragging it far right leaves the column its 240 px min (the Layers').
    EXPECT_NEAR(dock.split_ratio_for_drag(inner, 0.99f, 1000, 700), 1 - 242.0f / 908.0f, 1e-6);
    // ... and far left keeps the column within its 280 px max (the Color
    // Palette's), which holds the Canvas above its own 320 px min.
    EXPECT_NEAR(dock.split_ratio_for_drag(inner, 0.05f, 1000, 700), 1 - 282.0f / 908.0f, 1e-6);
    // An unknown split gives the plain clamped ratio.
    EXPECT_FLOAT_EQ(dock.split_ratio_for_drag(9999, 1.5f, 1000, 700), 0.99f);
    EXPECT_FLOAT_EQ(dock.split_ratio_for_drag(9999, std::nanf(""), 1000, 700), 0.5f);
}

TEST(ClampFloatingRect, AtLeastTheMinimumAndTheTitleInsideTheWindow) {
    EXPECT_EQ(dock::clamp_floating_rect({-50, -50, 100, 50}, {1280, 800}), (DockRect{0, 0, 180, 120}));
    EXPECT_EQ(dock::clamp_floating_rect({1270, 790, 320, 420}, {1280, 800}), (DockRect{1232, 772, 320, 420}));
    EXPECT_EQ(dock::clamp_floating_rect({100, 100, 2000, 2000}, {1280, 800}), (DockRect{100, 100, 1280, 800}));
    // A window smaller than the minimum keeps the corner at 0, 0.
    EXPECT_EQ(dock::clamp_floating_rect({30, 30, 320, 420}, {40, 20}), (DockRect{0, 0, 180, 120}));
}

TEST(DropTarget, EdgeBandsFirstThenPaneThirds) {
    // Canvas | Layers in a 1000 x 600 dock area at (74, 58): band 24 px;
    // Canvas 0..498, gap 498..502, Layers 502..1000.
    const DockState dock = canvas_beside_layers(0.5f);
    const PaneId canvas = test::pane_of(dock, PanelId::Canvas);
    const PaneId layers = test::pane_of(dock, PanelId::Layers);
    const ui::Rect area{74, 58, 1000, 600};
    const auto rects = dock.pane_rects(area.size());
    const auto at = [&](float rx, float ry) { return dock::drop_target_at({74 + rx, 58 + ry}, area, rects); };
    const auto edge = [](DockEdge e) { return std::optional<DropTarget>(DockEdgeTarget{e}); };
    const auto region = [](PaneId p, PaneRegion r) { return std::optional<DropTarget>(DockPaneTarget{p, r}); };
    struct Case {
        float rx, ry;
        std::optional<DropTarget> target;
        DockRect preview;
    };
    const Case cases[] = {
        {10, 10, edge(DockEdge::Left), {0, 0, 500, 600}},  // 10 px from the left and top border
        {990, 300, edge(DockEdge::Right), {500, 0, 500, 600}},
        {300, 5, edge(DockEdge::Top), {0, 0, 1000, 300}},
        {300, 590, edge(DockEdge::Bottom), {0, 300, 1000, 300}},
        {0, 300, region(canvas, PaneRegion::Left), {0, 0, 249, 600}},  // on the border: not the band
        {100, 300, region(canvas, PaneRegion::Left), {0, 0, 249, 600}},
        {400, 300, region(canvas, PaneRegion::Right), {249, 0, 249, 600}},
        {250, 100, region(canvas, PaneRegion::Top), {0, 0, 498, 300}},
        {250, 500, region(canvas, PaneRegion::Bottom), {0, 300, 498, 300}},
        {700, 100, region(layers, PaneRegion::Top), {502, 0, 498, 300}},
        {1000, 300, region(layers, PaneRegion::Right), {751, 0, 249, 600}},  // the far border counts
    };
    for (const Case& c : cases) {
        const DockDropTarget t = at(c.rx, c.ry);
        EXPECT_EQ(t.target, c.target) << c.rx << "," << c.ry;
        EXPECT_EQ(t.preview, c.preview) << c.rx << "," << c.ry;
    }
    // No target: the middle third both ways, the 4 px gap, outside the area.
    for (const auto& [rx, ry] : {std::pair{250.0f, 300.0f}, {751.0f, 300.0f}, {500.0f, 300.0f}, {-1.0f, 300.0f},
                                {300.0f, -1.0f}, {1000.5f, 300.0f}, {300.0f, 600.5f}}) {
        const DockDropTarget t = at(rx, ry);
        EXPECT_FALSE(t.target) << rx << "," << ry;
        EXPECT_FALSE(t.preview) << rx << "," << ry;
    }
    // An empty dock area has no targets.
    EXPECT_FALSE(dock::drop_target_at({80, 60}, {74, 58, 0, 600}, rects).target);
}

TEST(DockArea, TheRestOfTheWindowInsideTheRealBars) {
    struct Case {
        ui::Size window;
        dock::Chrome chrome;
        ui::Rect expected;
    };
    dock::Chrome collapsed_with_rail;
    collapsed_with_rail.sidebar_width = dock::kSidebarCollapsedWidth;
    collapsed_with_rail.side_rail_width = dock::kSideRailWidth;
    dock::Chrome large_font;
    large_font.title_bar_height = 36;  // interface text size 20
    const Case cases[] = {
        // 30 px title bar + 28 px toolbar on top, the 29 px status bar below.
        {{1280, 800}, dock::Chrome{}, {74, 58, 1206, 713}},
        {{1280, 800}, collapsed_with_rail, {38, 58, 1206, 713}},
        {{1280, 800}, large_font, {74, 64, 1206, 707}},
        {{100, 60}, dock::Chrome{}, {74, 58, 26, 0}},
        {{50, 800}, dock::Chrome{}, {74, 58, 0, 713}},
        {{std::nanf(""), std::nanf("")}, dock::Chrome{}, {74, 58, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(dock::dock_area_rect(c.window, c.chrome), c.expected);
}

}  // namespace
