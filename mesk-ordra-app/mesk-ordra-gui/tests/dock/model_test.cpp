// The panel names, the default layout and the invariant check.
#include "dock/dock_state.hpp"
#include "dock_test_support.hpp"

#include <gtest/gtest.h>

using namespace mesk::ordra_gui;
using test::shape_of;
namespace ui = mesk::ui;

namespace {

// Pins the texts that name each panel, the tree and state a new default layout starts with, and
// the check that no panel sits in two places. The tests share no state, since each builds its own
// DockState or works on constants alone. The invariant test still leans on what the default-layout
// test pins: it spoils a default layout, so it matters which panels are docked there and that
// rails and floats start empty.
TEST(PanelNames, KeysTitlesAndIconsKeepTheirExactText) {
    struct Row {
        PanelId panel;
        std::string_view key, title, icon;
    };
    // Icons may repeat: Canvas and Layer Styles share one, as do both AI panels. An icon path
    // therefore can't identify a panel, and only titles are looked up in reverse.
    const Row rows[] = {
        {PanelId::Canvas, "canvas", "Canvas", "icons/panel-settings.svg"},
        {PanelId::Brushes, "brushes", "Brushes & Tips", "icons/panel-brush.svg"},
        {PanelId::ColorPicker, "color_picker", "Color Palette", "icons/panel-colorbox.svg"},
        {PanelId::AiChat, "ai_chat", "AI Assistant", "icons/panel-ai.svg"},
        {PanelId::Geometry, "geometry", "Geometry", "icons/vector_rect.svg"},
        {PanelId::AiScript, "ai_script", "AI Script Generator", "icons/panel-ai.svg"},
        {PanelId::CustomShapes, "custom_shapes", "Custom Shapes", "icons/star.svg"},
        {PanelId::LayerStyles, "layer_styles", "Layer Styles", "icons/panel-settings.svg"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(as_str(r.panel), r.key);
        EXPECT_EQ(title(r.panel), r.title);
        EXPECT_EQ(icon_path(r.panel), r.icon);
        EXPECT_EQ(panel_id_from_title(r.title), r.panel);
    }
    // Every panel's title leads back to it; other texts, other letter case
    // and keys name no panel.
    for (std::uint8_t i = 0; i < kPanelCount; ++i)
        EXPECT_EQ(panel_id_from_title(title(static_cast<PanelId>(i))), static_cast<PanelId>(i));
    EXPECT_EQ(panel_id_from_title("layers"), PanelId::None);
    // The start of "Brushes & Tips" is not enough; the lookup needs the whole title.
    EXPECT_EQ(panel_id_from_title("Brushes"), PanelId::None);
    EXPECT_EQ(panel_id_from_title(""), PanelId::None);
    EXPECT_EQ(title(PanelId::None), "");
}

TEST(DefaultLayout, SixPanesAroundTheFocusedCanvas) {
    const DockState dock = DockState::default_layout();
    // V puts its two children side by side, H stacks them. Read from the root: Brushes over Tool
    // Settings over Filters on the left, then the Canvas, then the Color Palette over Layers.
    EXPECT_EQ(shape_of(dock), "V(H(H(brushes/tool_settings)/filters)|V(canvas|H(color_picker/layers)))");
    EXPECT_EQ(dock.grid.panes().size(), 6u);
    // Each split has two children, so six panes take five splits.
    EXPECT_EQ(dock.grid.layout().split_regions({1000, 800}, 4).size(), 5u);
    // Stops the test here when nothing has focus, because the next line dereferences the optional.
    ASSERT_TRUE(dock.focus);
    EXPECT_EQ(dock.panel_at(*dock.focus), PanelId::Canvas);
    EXPECT_TRUE(dock.fresh_layout);
    EXPECT_FALSE(dock.layout_dirty);
    EXPECT_FALSE(dock.last_viewport);
    EXPECT_FALSE(dock.grid.maximized());
    EXPECT_TRUE(dock.floating.empty());
    for (const auto& rail : dock.rails) EXPECT_TRUE(rail.empty());
    EXPECT_TRUE(dock.panels_are_unique());

    const ui::PaneNode& root = dock.grid.layout().root();
    // A ratio is the first child's share: at 1000 px, 0.09 gives the left column round(90 - 2) =
    // 88 px, before any panel limits apply.
    EXPECT_FLOAT_EQ(root.ratio, 0.09f);
    EXPECT_FLOAT_EQ(root.first->ratio, 0.8f);
    EXPECT_FLOAT_EQ(root.first->first->ratio, 0.5f);
    EXPECT_FLOAT_EQ(root.second->ratio, 0.66f);
    EXPECT_FLOAT_EQ(root.second->second->ratio, 0.6f);

    // A pane id never handed out names no panel.
    EXPECT_EQ(dock.panel_at(0), PanelId::None);
    EXPECT_EQ(dock.panel_at(dock.grid.layout().counter() + 1), PanelId::None);
    EXPECT_EQ(dock.panel_at(root.split), PanelId::None);  // a split is no pane
}

TEST(Invariants, EachBrokenRuleFailsTheCheck) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas can't capture and must reach everything through
        // the DockState they get.
        void (*spoil)(DockState&);
    };
    const Case cases[] = {
        {"a docked panel also floats",
         [](DockState& d) { d.floating.push_back({PanelId::Layers, {0, 0, 320, 420}}); }},
        {"a docked panel also on a rail", [](DockState& d) { d.rails[1].push_back(PanelId::Brushes); }},
        {"a panel on two rails",
         [](DockState& d) {
             // History isn't docked by default, so the two rails are its only places and the
             // repeat alone must fail the check.
             d.rails[0].push_back(PanelId::History);
             d.rails[3].push_back(PanelId::History);
         }},
        {"a panel floating twice",
         [](DockState& d) { d.floating.assign(2, PersistedFloatingPanel{PanelId::Script, {}}); }},
        {"the Canvas on a rail", [](DockState& d) { d.rails[2].push_back(PanelId::Canvas); }},
        {"the Canvas floating", [](DockState& d) { d.floating.push_back({PanelId::Canvas, {}}); }},
        {"a panel in two panes",
         [](DockState& d) { d.grid.split(*d.pane_of(PanelId::Canvas), SplitAxis::Vertical, PanelId::Layers); }},
        {"no Canvas pane",
         [](DockState& d) { d.grid = DockState::Grid(PanelId::Layers); }},
    };
    for (const Case& c : cases) {
        // A fresh layout for each case keeps one case's damage out of the next.
        DockState dock = DockState::default_layout();
        c.spoil(dock);
        EXPECT_FALSE(dock.panels_are_unique()) << c.name;
    }
    // Closed panels, rails and floats that name each panel once are fine.
    DockState dock = DockState::default_layout();
    // Neither History nor Script has a pane in the default layout, so each ends up in exactly one
    // place.
    dock.rails[0].push_back(PanelId::History);
    dock.floating.push_back({PanelId::Script, {}});
    EXPECT_TRUE(dock.panels_are_unique());
}

}  // namespace
