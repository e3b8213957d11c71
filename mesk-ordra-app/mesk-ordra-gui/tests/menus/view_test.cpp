/*
 * Checks the menu bar's dropdowns and the canvas context menu without running the app. input()
 * fills a MenuBarInput, menu_bar() turns it into an optional overlay, and the tests either read
 * that element tree or hand it to a UiDriver, which lays it out and clicks at window coordinates.
 * Expected positions are computed from the title widths and row heights the menus share, so a
 * change of metrics has to keep dropdown_left, the row heights and the drawn overlay in step.
 */
#include "menus/view.hpp"
#include "laid_out_texts.hpp"
#include "menus/menu_model.hpp"
#include "menus/menu_test_support.hpp"
#include "messages/canvas_view.hpp"
#include "messages/menus.hpp"
#include "settings/app_settings.hpp"
#include "title_bar/fit.hpp"
#include "ui_driver.hpp"

#include <mesk/ui/inspect.hpp>
#include <mesk/ui/scrollable.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace mesk::ordra_gui::menus {
namespace {

MenuItem separator() {
    MenuItem item;
    item.kind = MenuItemKind::Separator;
    return item;
}

// Starts from a shown document with an editable raster layer, so rows that depend on either are
// enabled; a test that needs dimmed rows switches the fact off afterwards. The default metrics
// matter too, since some tests click at fixed row heights.
MenuBarInput input(MenuId menu, float width = 1280, float height = 800) {
    MenuBarInput in;
    in.open_menu = menu;
    in.facts.document_shown = true;
    in.facts.editable_raster_layer = true;
    in.palette = ThemePalette::for_preset(ThemePreset{0});
    in.window_width = width;
    in.window_height = height;
    in.metrics = default_ui_metrics();
    return in;
}

// The actions of the overlay's enabled rows, top to bottom.
std::vector<MenuAction> row_actions(const ui::Element& overlay) {
    std::vector<MenuAction> out;
    // A row without a message is a dimmed one, and a button that carries some other message is
    // passed over. The actions are copied out, so the overlay may be a temporary.
    for (const ui::Button* b : ui::find_all<ui::Button>(overlay))
        if (b->message())
            if (auto* m = b->message()->as<msg::MenuCommand>()) out.push_back(m->action);
    return out;
}

// Counts matches that don't overlap, as the search resumes behind each hit: "aa" is found twice in
// "aaaa". The sought text must not be empty, or the position would never advance and the loop
// would not end.
std::size_t count(std::string_view text, std::string_view what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

TEST(MenuBar, ShowsNothingWithoutAnOpenMenuOfTheModel) {
    MenuBarInput in = input(MenuId::File);
    in.open_menu.reset();
    EXPECT_FALSE(menu_bar(in));
    // Menu ids index the model from 0, so kMenuCount is the first value without an entry and must
    // be refused before any lookup.
    in.open_menu = static_cast<MenuId>(kMenuCount);
    EXPECT_FALSE(menu_bar(in));
}

TEST(MenuBar, ListHeightFitsTheWindowAndScrollsBeyondIt) {
    std::vector<MenuItem> items(10, MenuItem::action("Item", "", MenuAction{MenuAction::Copy}));
    items.insert(items.begin() + 3, separator());
    // Index 7 already counts the separator inserted above, so the ten rows fall into groups of
    // three, three and four.
    items.insert(items.begin() + 7, separator());
    struct Case {
        float window_height;
        float height;
    };
    // The full list is 232 px high. The third argument is the 30 px bar, and another 8 px stay
    // free below: a 300 px window leaves 262, enough for the whole list, while 200 leaves 200 - 30
    // - 8 = 162. At 50 only 12 would remain, so the lower bound of 80 applies, even though that is
    // more than the window holds.
    for (const Case c : {Case{800, 232}, Case{300, 232}, Case{200, 162}, Case{50, 80}})
        EXPECT_FLOAT_EQ(dropdown_list_height(items, c.window_height, 30.0f), c.height) << c.window_height;

    // The drawn list takes that height: the Window menu (31 rows and 2
    // separators) in a short window.
    const auto overlay = menu_bar(input(MenuId::Window, 1280, 200));
    ASSERT_TRUE(overlay);
    const auto lists = ui::find_all<ui::Scrollable>(*overlay);
    ASSERT_EQ(lists.size(), 1u);
    // The same 162 px as in the 200 px case above, because this menu is also too tall for the
    // window. It is a fixed length on the scrollable, so the rows beyond it are reached by
    // scrolling.
    EXPECT_EQ(lists[0]->size().height, ui::Length::fixed(162.0f));
}

TEST(MenuBar, DropdownLinesUpWithItsTitle) {
    const UiMetrics m = default_ui_metrics();
    const auto fit = title_bar::fit_menu_titles(menu_titles(MenuLanguage::English), 1280, m.ui_text_size, m.menu_padding);
    const float file = title_bar::menu_title_width("File", m.ui_text_size, m.menu_padding);
    const float edit = title_bar::menu_title_width("Edit", m.ui_text_size, m.menu_padding);
    // The first title starts 4 px from the window's edge and each title is followed by a 3 px gap.
    // Menu 2 therefore begins at 4 + file + 3 + edit + 3, which is the 6 in the third check.
    EXPECT_FLOAT_EQ(dropdown_left(fit.visible, 0, MenuLanguage::English, 1280, m), 4.0f);
    EXPECT_FLOAT_EQ(dropdown_left(fit.visible, 1, MenuLanguage::English, 1280, m), 4.0f + file + 3.0f);
    EXPECT_FLOAT_EQ(dropdown_left(fit.visible, 2, MenuLanguage::English, 1280, m), 4.0f + file + edit + 6.0f);
    // Pushed left to end at the window's edge, never past its left edge.
    EXPECT_FLOAT_EQ(dropdown_left(fit.visible, 9, MenuLanguage::English, 500, m), 500.0f - kDropdownWidth);
    // Ending at the right edge would need a negative left here, as the dropdown is wider than 200
    // px, so the position stops at 0.
    EXPECT_FLOAT_EQ(dropdown_left(fit.visible, 1, MenuLanguage::English, 200, m), 0.0f);
    // A hidden menu (opened from More) counts every visible title.
    const std::vector<std::uint8_t> visible{0, 1, 9};
    const float more = title_bar::menu_title_width("More", m.ui_text_size, m.menu_padding);
    // Menu 3 is not in the visible list, so it lands behind File, Edit and More: three title
    // widths and three gaps of 3 px.
    EXPECT_FLOAT_EQ(dropdown_left(visible, 3, MenuLanguage::English, 1280, m), 4.0f + file + edit + more + 9.0f);
}

// Every shortcut ends at the same right edge and stands clear of its label.
TEST(MenuBar, ShortcutsLineUpAtTheRightApartFromTheirLabels) {
    // At the default text and at a large one, whose rows grow with it (at a
    // fixed 22 px a line of 18 px text reached into the next row).
    for (const float text_size : {14.0f, 18.0f, 24.0f}) {
        SCOPED_TRACE(text_size);
        MenuBarInput in = input(MenuId::File);
        AppSettings settings;
        settings.ui_font_size = text_size;
        settings.panel_font_size = text_size;
        // The metrics are derived from the settings as a whole, so row height, padding and
        // dropdown width belong to the same text size.
        in.metrics = settings.ui_metrics();
        const auto overlay = menu_bar(in);
        ASSERT_TRUE(overlay);
        test::UiDriver driver({1280, 800}, *overlay);
        std::vector<std::pair<std::string, ui::Rect>> runs;
        for (auto& run : test::laid_out_texts(driver.ui.layout()))
            if (!run.first.empty()) runs.push_back(std::move(run));
        // A missing text is reported as a failure but yields an empty rectangle, so the checks
        // that follow still run without reading past the end of the list.
        const auto find = [&](std::string_view text) {
            const auto it = std::ranges::find(runs, text, &std::pair<std::string, ui::Rect>::first);
            EXPECT_NE(it, runs.end()) << text;
            return it == runs.end() ? ui::Rect{} : it->second;
        };
        const ui::Rect save_as = find("Save As..."), save_as_keys = find("Ctrl+Shift+S");
        const ui::Rect save_keys = find("Ctrl+S"), new_keys = find("Alt+Ctrl+N");
        EXPECT_GE(save_as_keys.x - save_as.right(), 8.0f);
        // The shortcuts differ in width, so equal right edges show right alignment; equal left
        // edges would not line up here. Half a pixel is allowed for rounding.
        EXPECT_NEAR(save_as_keys.right(), save_keys.right(), 0.5f);
        EXPECT_NEAR(new_keys.right(), save_keys.right(), 0.5f);
        // Each row holds its line: a label's line never reaches into the
        // next row's, and every text stays inside the dropdown.
        const float left = dropdown_left(title_bar::fit_menu_titles(menu_titles(MenuLanguage::English), 1280,
                                                                    in.metrics.ui_text_size, in.metrics.menu_padding)
                                             .visible,
                                         0, MenuLanguage::English, 1280, in.metrics);
        const ui::Rect first = find("New...");
        EXPECT_GE(find("Open...").y, first.y + text_size * 1.3f - 0.5f);
        // A line is taken as 1.3 times the text size, plus 4 px of room. At 14 px that is 18.2 + 4
        // = 22.2, which a 22 px row meets only through the half pixel of slack; at 18 px it is
        // 27.4, so the row has to grow.
        EXPECT_GE(menu_row_height(in.metrics), text_size * 1.3f + 4.0f - 0.5f);
        for (const auto& [text, rect] : runs) {
            EXPECT_GE(rect.x, left) << text;
            EXPECT_LE(rect.right(), left + dropdown_width(in.metrics)) << text;
        }
    }
}

TEST(MenuBar, MoreGathersTheHiddenMenusUnderHeadings) {
    // In this model index 7 is View, 8 is Window and 9 is More itself.
    const auto model = build_menu_model({}, test::facts(true, true), MenuLanguage::English);
    const std::vector<std::uint8_t> hidden{7, 8};
    const std::vector<MenuItem> items = more_menu_items(model, hidden);
    const std::size_t view = model[7].items.size(), window = model[8].items.size();
    // The order of the sum is the order of the rows: View's heading and rows, a separator,
    // Window's heading and rows, a separator, then More's own rows. Window's heading is thus at 2
    // + view and the last separator at 3 + view + window.
    ASSERT_EQ(items.size(), 1 + view + 1 + 1 + window + 1 + model[9].items.size());
    EXPECT_EQ(items[0].kind, MenuItemKind::Heading);
    EXPECT_EQ(items[0].label, "View");
    EXPECT_EQ(items[1], model[7].items[0]);
    EXPECT_EQ(items[1 + view].kind, MenuItemKind::Separator);
    EXPECT_EQ(items[2 + view].label, "Window");
    EXPECT_EQ(items[3 + view + window].kind, MenuItemKind::Separator);
    EXPECT_EQ(items.back().label, "About");
    // Nothing hidden: More's own rows.
    EXPECT_EQ(more_menu_items(model, {}), model[9].items);
    // A More without rows of its own drops the trailing separator.
    std::vector<Menu> bare = model;
    bare[9].items.clear();
    const auto gathered = more_menu_items(bare, hidden);
    // Checked first because back() on an empty vector is undefined.
    ASSERT_FALSE(gathered.empty());
    EXPECT_NE(gathered.back().kind, MenuItemKind::Separator);
}

TEST(MenuBar, WindowMenuChecksOnlyTheDockedPanels) {
    // Layers docked in a pane; History floating, so not among them.
    const std::vector<PanelId> docked{PanelId::Canvas, PanelId::Layers};
    MenuBarInput in = input(MenuId::Window);
    in.docked_panels = docked;
    const auto overlay = menu_bar(in);
    ASSERT_TRUE(overlay);
    const auto rows = ui::find_all<ui::Button>(*overlay);
    ASSERT_GE(rows.size(), 2u);
    // rfind from position 0 can match only at the start, so the check mark has to lead the row's
    // text.
    EXPECT_EQ(ui::text_content(*rows[0]).rfind("\u2713", 0), 0u) << ui::text_content(*rows[0]);
    EXPECT_EQ(ui::text_content(*rows[1]).find("\u2713"), std::string::npos);
    // Canvas is docked as well, yet one mark is expected in the whole overlay: being in the docked
    // list does not by itself add a mark.
    EXPECT_EQ(count(ui::text_content(*overlay), "\u2713"), 1u);

    // The same rows gathered into More carry no marks.
    MenuBarInput narrow = input(MenuId::More, 600);
    narrow.docked_panels = docked;
    const auto more = menu_bar(narrow);
    ASSERT_TRUE(more);
    // Shows that the Window rows really were gathered into More at this width; without them the
    // count of zero marks would prove nothing.
    EXPECT_NE(ui::text_content(*more).find("Layers"), std::string::npos);
    EXPECT_EQ(count(ui::text_content(*more), "\u2713"), 0u);
}

TEST(MenuBar, ImageSubmenusOpenBesideTheDropdown) {
    MenuBarInput in = input(MenuId::Image);
    // The baseline for the counts below: an open submenu adds its rows to the same overlay, five
    // for Mode and eight for Adjustments.
    const std::size_t closed = row_actions(*menu_bar(in)).size();
    in.open_submenu = kModeSubmenu;
    const auto mode = row_actions(*menu_bar(in));
    EXPECT_EQ(mode.size(), closed + 5);
    EXPECT_NE(std::ranges::find(mode, MenuAction::color_mode(0)), mode.end());
    in.open_submenu = kAdjustmentsSubmenu;
    const auto adjustments = row_actions(*menu_bar(in));
    EXPECT_EQ(adjustments.size(), closed + 8);
    // Opening Adjustments replaces Mode, so no colour mode row may be left over.
    EXPECT_EQ(std::ranges::find(adjustments, MenuAction::color_mode(0)), adjustments.end());
    // Without an editable raster layer every submenu row is dimmed.
    in.facts.editable_raster_layer = false;
    in.open_submenu = kModeSubmenu;
    const auto dimmed = menu_bar(in);
    const auto dimmed_actions = row_actions(*dimmed);
    EXPECT_EQ(std::ranges::find(dimmed_actions, MenuAction::color_mode(0)), dimmed_actions.end());
    // The label is still drawn although its command is gone: the row is dimmed, not removed.
    EXPECT_NE(ui::text_content(*dimmed).find("RGB Color"), std::string::npos);
}

TEST(MenuBar, EnabledRowsSendTheirCommandOtherPressesReachTheCatcher) {
    // Without an editable raster layer the Image menu has dimmed rows among
    // enabled ones.
    MenuBarInput in = input(MenuId::Image);
    in.facts.editable_raster_layer = false;
    in.open_submenu = kModeSubmenu;
    // This model must be built from the same facts as the overlay. The loop below takes each row's
    // enabled state and command from here, but clicks on the overlay.
    const auto model = build_menu_model({}, test::facts(true, false), MenuLanguage::English);
    const auto& items = model[3].items;
    const auto overlay = menu_bar(in);
    ASSERT_TRUE(overlay);
    test::UiDriver driver({1280, 800}, *overlay);
    const float bar = in.metrics.bar_height;
    const auto fit = title_bar::fit_menu_titles(menu_titles(MenuLanguage::English), 1280, in.metrics.ui_text_size,
                                                in.metrics.menu_padding);
    const float x = dropdown_left(fit.visible, 3, MenuLanguage::English, 1280, in.metrics) + 100.0f;
    // The first row begins 1 px under the bar. From there y has to follow the drawn rows exactly,
    // as one wrong height would shift the clicks on the rows after it.
    float y = bar + 1.0f;
    std::size_t tried_enabled = 0, tried_disabled = 0;
    for (const MenuItem& item : items) {
        // The constant row height fits because input() uses the default metrics; with larger text
        // the rows grow and menu_row_height would be needed.
        const float h = item.kind == MenuItemKind::Separator ? kSeparatorHeight : kRowHeight;
        const auto sent = driver.click(x, y + h / 2.0f);
        if (item.enabled) {
            const auto* command = test::UiDriver::first<msg::MenuCommand>(sent);
            ASSERT_TRUE(command) << item.label;
            EXPECT_EQ(command->action, *item.command) << item.label;
            ++tried_enabled;
        } else {
            // A dimmed row takes no press itself, so the click falls through to the catcher behind
            // the menu, which asks to dismiss it.
            EXPECT_TRUE(test::UiDriver::first<msg::Dismiss>(sent)) << "row " << item.label;
            EXPECT_FALSE(test::UiDriver::first<msg::MenuCommand>(sent)) << "row " << item.label;
            ++tried_disabled;
        }
        y += h;
    }
    // Both kinds of row must have been met, otherwise one branch of the loop would have passed
    // without testing anything.
    EXPECT_GT(tried_enabled, 0u);
    EXPECT_GT(tried_disabled, 0u);
    // A dimmed submenu row, and the empty window below the dropdown.
    const float submenu_x = x + 283.0f;
    EXPECT_TRUE(test::UiDriver::first<msg::Dismiss>(driver.click(submenu_x, bar + 11.0f)));
    EXPECT_TRUE(test::UiDriver::first<msg::Dismiss>(driver.click(900.0f, 700.0f)));
    // The title bar's band stays free.
    EXPECT_TRUE(driver.click(900.0f, bar / 2.0f).empty());
}

TEST(CanvasContextMenu, EntriesFollowTheSelection) {
    // Separators become "-" so that the comparison covers the grouping as well as the order of the
    // entries.
    const auto labels = [](bool selection) {
        std::vector<std::string> out;
        for (const MenuItem& item : canvas_context_items(selection))
            out.push_back(item.kind == MenuItemKind::Separator ? "-" : item.label);
        return out;
    };
    EXPECT_EQ(labels(false), (std::vector<std::string>{"Copy", "Paste", "Paste as New Layer", "-", "New Layer", "-",
                                                        "Gaussian Blur (5px)", "Mosaic / Pixelate (8px)",
                                                        "Unsharp Mask"}));
    EXPECT_EQ(labels(true),
              (std::vector<std::string>{"Copy", "Cut", "Paste", "Paste as New Layer", "-", "New Layer", "Deselect",
                                        "Crop Image", "-", "Gaussian Blur (5px)", "Mosaic / Pixelate (8px)",
                                        "Unsharp Mask"}));
    const ThemePalette p = ThemePalette::for_preset(ThemePreset{0});
    // These are the label lists above without their separators: 9 - 2 = 7 and 12 - 2 = 10.
    // Matching counts mean that no entry is dimmed in either form.
    EXPECT_EQ(row_actions(canvas_context_menu(10, 10, false, p, default_ui_metrics())).size(), 7u);
    EXPECT_EQ(row_actions(canvas_context_menu(10, 10, true, p, default_ui_metrics())).size(), 10u);
}

TEST(CanvasContextMenu, OpensAtThePointAndClosesOnAPressOutside) {
    const ThemePalette p = ThemePalette::for_preset(ThemePreset{0});
    test::UiDriver driver({1000, 700}, canvas_context_menu(300, 200, false, p, default_ui_metrics()));
    // The first row under the point is Copy; the third, after two rows, is
    // Paste as New Layer.
    const auto first_click = driver.click(310, 211);
    const auto* copy = test::UiDriver::first<msg::MenuCommand>(first_click);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->action, MenuAction{MenuAction::Copy});
    // The third row spans 244 to 266, so its middle is 200 + 44 + 11 = 255. The different x shows
    // that a row takes presses away from its label's start too.
    const auto third_click = driver.click(400, 200 + 2 * 22 + 11);
    const auto* paste_new = test::UiDriver::first<msg::MenuCommand>(third_click);
    ASSERT_TRUE(paste_new);
    EXPECT_EQ(paste_new->action, MenuAction{MenuAction::PasteAsNewLayer});
    // Above, left of, right of and below the menu.
    for (const auto [x, y] : {std::pair{100.0f, 100.0f}, std::pair{900.0f, 650.0f}, std::pair{310.0f, 500.0f}})
        EXPECT_TRUE(test::UiDriver::first<msg::CloseCanvasContextMenu>(driver.click(x, y))) << x << "," << y;
}

// Opened by a right click near the window's edge, the menu opens to the left
// of and above the pointer and stays whole: it ran past the window.
TEST(CanvasContextMenu, StaysInsideTheWindowNearItsEdges) {
    const ThemePalette p = ThemePalette::for_preset(ThemePreset{0});
    AppSettings settings;
    // Larger text makes the menu wider and taller, so it reaches the window's edges sooner.
    settings.ui_font_size = 18;
    const ui::Size window{1000, 700};
    // The first point is too close to both the right and the bottom edge, the second only to the
    // right one and the third only to the bottom one, so each direction is also tested alone.
    for (const auto [x, y] : {std::pair{990.0f, 690.0f}, std::pair{995.0f, 20.0f}, std::pair{20.0f, 690.0f}}) {
        // With a selection the menu has its longest form. The window size is passed here, unlike
        // in the tests above, because the menu needs it to know where to turn back.
        test::UiDriver driver(window, canvas_context_menu(x, y, true, p, settings.ui_metrics(), window));
        const auto runs = test::laid_out_texts(driver.ui.layout());
        // The first row, the last row and a shortcut from the right-hand column stand for the
        // menu's top, bottom and right side.
        for (const char* text : {"Copy", "Unsharp Mask", "Ctrl+Shift+V"}) {
            const auto it = std::ranges::find(runs, std::string(text), &std::pair<std::string, ui::Rect>::first);
            ASSERT_NE(it, runs.end()) << text;
            EXPECT_GE(it->second.x, 0.0f) << text << " at " << x << "," << y;
            EXPECT_LE(it->second.right(), window.width) << text << " at " << x << "," << y;
            EXPECT_GE(it->second.y, 0.0f) << text << " at " << x << "," << y;
            EXPECT_LE(it->second.bottom(), window.height) << text << " at " << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace mesk::ordra_gui::menus
