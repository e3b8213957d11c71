/*
 * Checks the dock's view functions without a running application. Some tests walk the element tree
 * a view returns and read button messages, tooltips, styles and text from it. Others lay the
 * element out in a window of fixed size through a driver, click at computed points and look at the
 * messages that come back. Each test starts from its own fixture, changes the dock state, palette
 * or metrics, and builds the view again, since an element shows the state it was built from. The
 * click points repeat the header's paddings and button widths as plain numbers, so a change of
 * header geometry has to be carried into them. The last test only draws pictures to PNG files.
 */
#include "dock/views.hpp"
#include "dock/workspace_view.hpp"
#include "messages/dock.hpp"
#include "messages/files.hpp"
#include "messages/live_filters.hpp"
#include "ui_driver.hpp"
#include "view_pictures.hpp"

#include <mesk/ui/inspect.hpp>
#include <mesk/ui/mouse_area.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/tooltip.hpp>

#include <gtest/gtest.h>

namespace mesk::ordra_gui::dock {
namespace {

// Gives each panel a body whose text names it, so a test can tell from the text alone which
// panel's body was placed.
ui::Element body_of(PanelId panel) { return ui::text("body of " + std::string(title(panel))); }

// The state a view is built from. Tests change the members between calls and call input() again to
// see the effect.
struct Fixture {
    DockState dock = DockState::default_layout();
    ThemePalette palette = ThemePalette::for_preset(ThemePreset{0});
    UiMetrics metrics = default_ui_metrics();
    ViewInput input() const { return ViewInput{dock, palette, metrics, body_of}; }
};

// The button's message as an M, or null when there is no button, no message, or a message of
// another type. Loops over mixed buttons rely on the null to pick out the kind they want.
template <class M>
const M* message_of(const ui::Button* b) {
    return b && b->message() ? b->message()->as<M>() : nullptr;
}

TEST(PaneView, CanvasHasNoHeaderOthersHaveFourButtons) {
    Fixture f;
    const PaneId canvas = *f.dock.pane_of(PanelId::Canvas);
    ui::PaneContent c = pane_view(f.input(), canvas, PanelId::Canvas);
    EXPECT_FALSE(c.title_bar.has_value());
    EXPECT_EQ(c.style().background, std::optional<ui::Color>(f.palette.window_bg));
    EXPECT_EQ(c.style().border.width, 0);

    for (PanelId panel : {PanelId::Layers, PanelId::Filters, PanelId::ToolSettings}) {
        const PaneId pane = *f.dock.pane_of(panel);
        ui::PaneContent p = pane_view(f.input(), pane, panel);
        ASSERT_TRUE(p.title_bar.has_value());
        EXPECT_EQ(ui::text_content(p.body), "body of " + std::string(title(panel)));
        EXPECT_EQ(ui::text_content(p.title_bar->content), title(panel));
        auto* area = ui::find_all<ui::MouseArea>(p.title_bar->content).at(0);
        EXPECT_EQ(area->press_message()->as<msg::DockPanePressed>()->pane, pane);

        // The tooltips and the buttons below are checked in the same left-to-right order, so text
        // i describes button i. The ASSERT on each count keeps the indexing in range.
        auto tips = ui::find_all<ui::Tooltip>(*p.title_bar->controls);
        ASSERT_EQ(tips.size(), 4u);
        const char* texts[] = {"Minimize to side rail", "Float panel", "Maximize / restore", "Close panel"};
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(ui::text_content(tips[i]->bubble()), texts[i]);
            EXPECT_EQ(tips[i]->position(), ui::TooltipPosition::Bottom);
        }
        auto buttons = ui::find_all<ui::Button>(*p.title_bar->controls);
        ASSERT_EQ(buttons.size(), 4u);
        EXPECT_EQ(message_of<msg::DockAutoHidePane>(buttons[0])->pane, pane);
        EXPECT_EQ(message_of<msg::DockFloatPane>(buttons[1])->pane, pane);
        EXPECT_EQ(message_of<msg::DockToggleMaximize>(buttons[2])->pane, pane);
        EXPECT_EQ(message_of<msg::DockClosePane>(buttons[3])->pane, pane);
        // The reduced form for narrow panes keeps only the close button, with a fixed width of 24.
        auto compact = ui::find_all<ui::Button>(*p.title_bar->compact_controls);
        ASSERT_EQ(compact.size(), 1u);
        EXPECT_EQ(message_of<msg::DockClosePane>(compact[0])->pane, pane);
        EXPECT_EQ(compact[0]->size().width, ui::Length::fixed(24));
    }
}

TEST(PaneView, FocusAndLightnessChangeTheHeader) {
    Fixture f;
    const PaneId layers = *f.dock.pane_of(PanelId::Layers);
    f.dock.focus = layers;
    auto focused = pane_view(f.input(), layers, PanelId::Layers).title_bar->style();
    // The same pane is drawn again without focus, so focus is the only difference between the two
    // styles.
    f.dock.focus.reset();
    auto other = pane_view(f.input(), layers, PanelId::Layers).title_bar->style();
    EXPECT_EQ(focused.border.color, f.palette.accent);
    EXPECT_EQ(other.border.color, f.palette.divider);
    EXPECT_FLOAT_EQ(other.shadow.color.a, 0.38f);
    const ui::Color bg = f.palette.panel_bg;
    // The header is the panel colour moved 7.5% of the way to white: a red of 0.2 would become 0.2
    // + 0.8 * 0.075 = 0.26.
    EXPECT_FLOAT_EQ(other.background->r, bg.r + (1 - bg.r) * 0.075f);
    f.palette = ThemePalette::for_preset(ThemePreset::ProLight);
    auto light = pane_view(f.input(), layers, PanelId::Layers).title_bar->style();
    EXPECT_FLOAT_EQ(light.shadow.color.a, 0.18f);
    // Larger interface text: taller title area, same buttons.
    f.metrics.ui_text_size = 20;
    f.metrics.title_text_size = 21;
    f.metrics.header_height = 35;
    auto big = pane_view(f.input(), layers, PanelId::Layers);
    EXPECT_EQ(ui::find_all<ui::Text>(big.title_bar->content).at(0)->text_size(), std::optional<float>(21));
    EXPECT_EQ(ui::find_all<ui::Button>(*big.title_bar->controls).at(0)->size().height, ui::Length::fixed(28));
}

// Laid out in a window: a narrow pane shows only its close button at the
// right end; a wide one all four.
TEST(DockArea, CompactHeaderBelowTheFittingWidth) {
    Fixture f;
    // Replaces the default layout by one with the canvas and a single split-off Layers pane, so
    // the pane's width depends only on the window's.
    f.dock = DockState();
    const PaneId canvas = *f.dock.pane_of(PanelId::Canvas);
    f.dock.grid.split(canvas, ui::SplitAxis::Vertical, PanelId::Layers);
    const PaneId layers = *f.dock.pane_of(PanelId::Layers);
    for (auto [width, compact] : {std::pair{1000.0f, false}, std::pair{300.0f, true}}) {
        test::UiDriver d({width, 400}, dock_area(f.input()));
        // The rectangles are asked for at the driver's window size; with another size the click
        // points would miss the laid-out pane.
        const ui::Rect r = f.dock.pane_rects({width, 400}).at(layers);
        const float y = r.y + 15;
        // 8 px of padding, then 10 px into the last button: a point that lies on the close button
        // in both header forms.
        auto close = d.click(r.right() - 8 - 10, y);
        ASSERT_NE(test::UiDriver::first<msg::DockClosePane>(close), nullptr) << width;
        // Where the full form has its maximise button.
        auto left = d.click(r.right() - 8 - 28 - 2 - 14, y);
        EXPECT_EQ(test::UiDriver::first<msg::DockToggleMaximize>(left) != nullptr, !compact) << width;
        EXPECT_EQ(test::UiDriver::first<msg::DockToggleMaximize>(left) == nullptr, compact) << width;
        // The title itself is the press area.
        EXPECT_NE(test::UiDriver::first<msg::DockPanePressed>(d.click(r.x + 8 + 20, y)), nullptr) << width;
    }
}

TEST(DockArea, RailOverlayAndFlyout) {
    Fixture f;
    // Lists the panels on the rail in drawing order. Only flyout toggles count, which leaves out
    // the buttons of the pane headers. Panel ids are copied out because the button pointers lead
    // into the local element.
    auto rail_buttons = [&] {
        ui::Element area = dock_area(f.input());
        std::vector<PanelId> out;
        for (auto* b : ui::find_all<ui::Button>(area))
            if (auto* m = message_of<msg::DockToggleFlyout>(b)) out.push_back(m->panel);
        return out;
    };
    EXPECT_TRUE(rail_buttons().empty());
    f.dock.auto_hide_pane(*f.dock.pane_of(PanelId::ColorPicker), DockEdge::Right);
    f.dock.auto_hide_pane(*f.dock.pane_of(PanelId::Layers), DockEdge::Right);
    // The rail keeps the order in which the panels were hidden.
    EXPECT_EQ(rail_buttons(), (std::vector<PanelId>{PanelId::ColorPicker, PanelId::Layers}));
    {
        ui::Element area = dock_area(f.input());
        for (auto* t : ui::find_all<ui::Tooltip>(area))
            if (ui::text_content(t->bubble()) == "Layers") EXPECT_EQ(t->position(), ui::TooltipPosition::Left);
    }

    // The cross is centred on the preview unless that crosses the left or top edge.
    EXPECT_EQ(drop_cross_origin({0, 0, 20, 10}), (ui::Point{0, 0}));
    // The cross reaches 36 px each way from the preview's centre. Here the centre is (20, 505),
    // which gives (-16, 469), and the negative x is held at 0.
    EXPECT_EQ(drop_cross_origin({10, 500, 20, 10}), (ui::Point{0, 469}));
    // Centre (950, 730) less 36 on both axes, with nothing to hold back.
    EXPECT_EQ(drop_cross_origin({900, 700, 100, 60}), (ui::Point{914, 694}));

    // A floating target's preview shows while a pane drag has none.
    f.dock.pane_drag = PaneDrag{};
    f.dock.floating_drop_target = DockDropTarget{DockEdgeTarget{DockEdge::Left}, DockRect{0, 0, 200, 300}};
    ui::Element with_overlay = dock_area(f.input());
    auto cells = ui::find_all<ui::Text>(with_overlay);
    // Each cell of the cross is a text of its own, so they are joined before the search. The
    // expected order is by rows: up, then left, centre and right, then down.
    std::string labels;
    for (auto* t : cells) labels += t->content();
    EXPECT_NE(labels.find("\u2191\u2190\u00d7\u2192\u2193"), std::string::npos);

    // The flyout shows its panel's body above everything.
    f.dock.pane_drag.reset();
    // Both sources of a drop preview are cleared, so the next area is built with the flyout alone.
    f.dock.floating_drop_target = {};
    f.dock.flyout = PanelId::Layers;
    ui::Element flyout = dock_area(f.input());
    EXPECT_NE(ui::text_content(flyout).find("body of Layers"), std::string::npos);
    bool pin = false, close = false;
    for (auto* b : ui::find_all<ui::Button>(flyout)) {
        if (auto* m = message_of<msg::DockShowHiddenPanel>(b)) pin = m->panel == PanelId::Layers;
        if (message_of<msg::DockCloseFlyout>(b)) close = true;
    }
    EXPECT_TRUE(pin);
    EXPECT_TRUE(close);
}

TEST(DockArea, FlyoutSitsAtTheRightEdge) {
    Fixture f;
    test::UiDriver d({1000, 600}, side_rail_flyout(PanelId::Layers, ui::text("x"), f.palette, f.metrics));
    // The close button is the last 28 px of the header's inner width.
    EXPECT_NE(test::UiDriver::first<msg::DockCloseFlyout>(d.click(1000 - 8 - 14, 16)), nullptr);
    // The pin button lies directly left of the close button, with no gap: 8 + 28 + 14 = 50 px from
    // the right edge.
    EXPECT_NE(test::UiDriver::first<msg::DockShowHiddenPanel>(d.click(1000 - 8 - 28 - 14, 16)), nullptr);
    EXPECT_TRUE(d.click(1000 - 330, 16).empty());
}

TEST(FloatingPanel, PressesAndPlacement) {
    Fixture f;
    for (float x : {0.0f, -50.0f, 200.0f}) {
        PersistedFloatingPanel entry{PanelId::Filters, {x, 40, 300, 200}};
        test::UiDriver d({1000, 700}, floating_panel(entry, f.input()));
        // A panel stored partly off the left side is drawn from x = 0, so -50 is expected to
        // behave like 0.
        const float left = std::max(x, 0.0f);
        auto title = d.click(left + 40, 40 + 15);
        ASSERT_NE(test::UiDriver::first<msg::DockFloatingPressed>(title), nullptr) << x;
        // A press on the title sends only the floating press, while a press on the body asks for
        // the panel to be raised.
        EXPECT_EQ(test::UiDriver::first<msg::DockRaiseFloating>(title), nullptr);
        auto content = d.click(left + 150, 40 + 150);
        ASSERT_NE(test::UiDriver::first<msg::DockRaiseFloating>(content), nullptr) << x;
        // The three buttons are 28 px wide and end at the panel's right edge, so their centres lie
        // 14, 42 and 70 px in from it.
        EXPECT_NE(test::UiDriver::first<msg::DockCloseFloating>(d.click(left + 300 - 14, 40 + 15)), nullptr);
        EXPECT_NE(test::UiDriver::first<msg::DockRedockFloating>(d.click(left + 300 - 42, 40 + 15)), nullptr);
        EXPECT_NE(test::UiDriver::first<msg::DockAutoHideFloating>(d.click(left + 300 - 70, 40 + 15)), nullptr);
        // One pixel left of the panel must give no message. With the panel at x = 0 that point is
        // outside the window, so only x = 200 tests this.
        EXPECT_TRUE(d.click(left - 1, 40 + 15).empty() || left == 0);
    }
}

TEST(Workspace, TabsPlusAndWelcome) {
    Fixture f;
    const DocumentLabel docs[] = {{"Untitled", false}, {"photo.png", true}};
    // The second argument is the index of the active tab, here photo.png; the true flag in its
    // label shows as the trailing star.
    ui::Element strip = document_tabs(docs, 1, f.palette, f.metrics);
    EXPECT_EQ(ui::text_content(strip), "Untitled photo.png * +");
    std::vector<std::size_t> selects, closes;
    bool plus = false;
    for (auto* b : ui::find_all<ui::Button>(strip)) {
        if (auto* m = message_of<msg::SwitchDocument>(b)) selects.push_back(m->index);
        if (auto* m = message_of<msg::CloseDocument>(b)) closes.push_back(m->index);
        if (auto* m = message_of<msg::OpenDialog>(b)) plus = m->dialog.kind == DialogKind::NewImage;
    }
    EXPECT_EQ(selects, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(closes, (std::vector<std::size_t>{0, 1}));
    EXPECT_TRUE(plus);
    // Each tab: its whole label (shown while the label is cut), then its close button's.
    auto tips = ui::find_all<ui::Tooltip>(strip);
    // Two for each tab and none for the plus button, so the second tab's are at 2 and 3. The close
    // tooltip names the file without the star.
    ASSERT_EQ(tips.size(), 4u);
    EXPECT_EQ(ui::text_content(tips[2]->bubble()), "photo.png *");
    EXPECT_EQ(ui::text_content(tips[3]->bubble()), "Close photo.png");
    // The active tab's label is in the accent colour.
    auto labels = ui::find_all<ui::Text>(strip);
    EXPECT_EQ(labels[0]->text_color(), std::optional<ui::Color>(f.palette.text));
    // Index 1 is the second tab's label because the close buttons add no text to the strip.
    EXPECT_EQ(labels[1]->text_color(), std::optional<ui::Color>(f.palette.accent));

    ui::Element welcome = welcome_placeholder(f.palette);
    EXPECT_EQ(ui::text_content(welcome),
              "MESK Create a new image or open an existing project New Image Open Image");
    EXPECT_EQ(message_of<msg::OpenDialog>(ui::find_button(welcome, "New Image"))->dialog.kind, DialogKind::NewImage);
    EXPECT_NE(message_of<msg::ShowOpenDialog>(ui::find_button(welcome, "Open Image")), nullptr);
}

// Draws four views in a dark and a light palette for looking at; it holds no expectations of its
// own.
TEST(DockViews, Pictures) {
    for (auto [preset, theme] : {std::pair{0, "dark"}, std::pair{5, "light"}}) {
        Fixture f;
        f.palette = ThemePalette::for_preset(ThemePreset{static_cast<std::uint8_t>(preset)});
        // Fitted to the same 1200 x 700 as the window drawn below.
        f.dock.enforce_min_sizes(1200, 700, std::nullopt, dock::FitMode::Fit);
        f.dock.focus = f.dock.pane_of(PanelId::Layers);
        f.dock.pane_drag = PaneDrag{};
        f.dock.pane_drag->preview = DockRect{0, 0, 300, 700};
        test::UiDriver overlay({1200, 700}, dock_area(f.input()));
        test::write_rgba_png(test::draw_view(overlay.ui, ui::Cursor::unavailable(), f.palette.window_bg),
                             std::string("dock_area_drop_") + theme);

        // The drag ends before the flyout picture, which would otherwise show the drop preview
        // too.
        f.dock.pane_drag.reset();
        f.dock.auto_hide_pane(*f.dock.pane_of(PanelId::ColorPicker), DockEdge::Right);
        f.dock.flyout = PanelId::ColorPicker;
        test::UiDriver flyout({1200, 700}, dock_area(f.input()));
        test::write_rgba_png(test::draw_view(flyout.ui, ui::Cursor::unavailable(), f.palette.window_bg),
                             std::string("dock_area_flyout_") + theme);

        PersistedFloatingPanel entry{PanelId::Filters, {150, 100, 320, 260}};
        test::UiDriver floating({700, 500}, floating_panel(entry, f.input()));
        // Puts the cursor at (456, 115), the centre of the close button, and the drawing below is
        // given that cursor, so the picture shows the button as hovered.
        floating.move(150 + 320 - 14, 115);
        test::write_rgba_png(test::draw_view(floating.ui, floating.cursor, f.palette.window_bg),
                             std::string("floating_panel_") + theme);

        test::UiDriver welcome({700, 500}, welcome_placeholder(f.palette));
        test::write_rgba_png(test::draw_view(welcome.ui, ui::Cursor::unavailable(), f.palette.window_bg),
                             std::string("welcome_") + theme);
    }
}

}  // namespace
}  // namespace mesk::ordra_gui::dock
