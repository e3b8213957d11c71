/*
 * Sends menu, search and dismiss messages through App::update and checks the App fields that say
 * which popup is open. Most tests reach a state by message, but set fields directly where several
 * popups must be open at once or a value must be stale. The popups share one App, so opening one
 * has to clear what another left behind, such as the search text, the highlight or the open
 * submenu. The last test builds app.view() after each change and looks for a popup's text in it.
 */
#include "dispatch_fixture.hpp"
#include "menus/input.hpp"
#include "messages/menus.hpp"

#include <mesk/ui/inspect.hpp>

#include <gtest/gtest.h>

namespace mesk::ordra_gui::test {
namespace {

// Typing a query is what opens the palette here; no OpenPalette is sent. A failed ASSERT leaves
// only this helper, so the calling test still runs on.
void open_palette_with(App& app, std::string query) {
    app.update(msg::PaletteQueryChanged{std::move(query)});
    ASSERT_TRUE(app.palette_open);
}

TEST(MenuMessages, TitlesToggleSwitchAndCloseThePalette) {
    App app = app_with_canvas(8, 8);
    open_palette_with(app, "blur");
    // Set by hand so that the switch to Image has a submenu index to clear; kept, it would point
    // into a different menu.
    app.open_submenu = 1;
    app.update(msg::ToggleMenu{MenuId::Image});
    EXPECT_EQ(app.open_menu, MenuId::Image);
    EXPECT_EQ(app.open_submenu, kNoSubmenu);
    EXPECT_FALSE(app.palette_open);
    EXPECT_TRUE(app.palette_query.empty());
    app.update(msg::ToggleMenu{MenuId::Edit});
    EXPECT_EQ(app.open_menu, MenuId::Edit);
    // The same title twice closes the menu, while a different title switches to it directly.
    app.update(msg::ToggleMenu{MenuId::Edit});
    EXPECT_FALSE(app.open_menu);
    // Typing in the search closes an open menu.
    app.update(msg::ToggleMenu{MenuId::File});
    app.update(msg::PaletteQueryChanged{"gauss"});
    EXPECT_FALSE(app.open_menu);
    EXPECT_EQ(app.palette_query, "gauss");
    EXPECT_EQ(app.palette_highlight, 0u);
}

TEST(MenuMessages, HighlightWrapsBothWaysAndStaleHighlightsAreHarmless) {
    App app = app_with_canvas(8, 8);
    open_palette_with(app, "blur");
    const std::size_t n = menus::command_palette_matches(app).size();
    // With more than two matches the rows n - 1, 0 and 1 are distinct, so the checks below can
    // tell a wrap from a plain step.
    ASSERT_GT(n, 2u);
    app.update(msg::PaletteMoveSelection{-1});
    EXPECT_EQ(app.palette_highlight, n - 1);
    app.update(msg::PaletteMoveSelection{1});
    EXPECT_EQ(app.palette_highlight, 0u);
    app.update(msg::PaletteMoveSelection{1});
    EXPECT_EQ(app.palette_highlight, 1u);
    // The matches shrank under the highlight: Enter does nothing, ArrowDown
    // goes on from the last row to the first.
    app.palette_highlight = n + 5;
    app.update(msg::PaletteActivate{});
    // Running a match closes the palette and clears its query, so both still being there shows
    // that nothing ran.
    EXPECT_TRUE(app.palette_open);
    EXPECT_EQ(app.palette_query, "blur");
    // The stale highlight is first brought back to n - 1 and then stepped. A bare (n + 6) % n
    // would give 2 instead of 0 for n = 4.
    app.update(msg::PaletteMoveSelection{1});
    EXPECT_EQ(app.palette_highlight, 0u);
    // No matches: the highlight stays at 0 and Enter does nothing.
    app.update(msg::PaletteQueryChanged{"no such command"});
    // With zero matches there is no count to wrap by, so the move has to leave early.
    app.update(msg::PaletteMoveSelection{1});
    EXPECT_EQ(app.palette_highlight, 0u);
    app.update(msg::PaletteActivate{});
    EXPECT_TRUE(app.palette_open);
}

TEST(MenuMessages, RunningAMatchClosesThePalette) {
    App app = app_with_canvas(8, 8);
    open_palette_with(app, "zoom in");
    // Enter on an empty list does nothing, so without a match the test could not show that running
    // one closes the palette.
    ASSERT_FALSE(menus::command_palette_matches(app).empty());
    app.update(msg::PaletteActivate{});
    EXPECT_FALSE(app.palette_open);
    EXPECT_TRUE(app.palette_query.empty());
    open_palette_with(app, "x");
    app.palette_highlight = 2;
    // This message carries its own action, so the highlight of 2 plays no part in what runs; it
    // only has to be reset.
    app.update(msg::RunMenuItem{MenuAction{MenuAction::ZoomOut}});
    EXPECT_FALSE(app.palette_open);
    EXPECT_EQ(app.palette_highlight, 0u);
    open_palette_with(app, "x");
    app.update(msg::ClosePalette{});
    EXPECT_FALSE(app.palette_open);
    EXPECT_TRUE(app.palette_query.empty());
}

TEST(MenuMessages, OpeningTheSearchClosesEveryPopupAndFocusesTheField) {
    App app = app_with_canvas(8, 8);
    app.open_menu = MenuId::Image;
    app.open_submenu = 0;
    app.canvas_context_menu = std::pair{5.0f, 5.0f};
    app.brush_context_menu = BrushContextMenu{};
    app.layer_context_menu = LayerContextMenu{};
    app.palette_query = "kept";
    const ui::Task task = app.update(msg::OpenPalette{});
    EXPECT_TRUE(app.palette_open);
    // Opening keeps text that is already there; running a command or closing the palette clears
    // it.
    EXPECT_EQ(app.palette_query, "kept");
    EXPECT_FALSE(app.open_menu);
    EXPECT_EQ(app.open_submenu, kNoSubmenu);
    EXPECT_FALSE(app.canvas_context_menu);
    EXPECT_FALSE(app.brush_context_menu);
    EXPECT_FALSE(app.layer_context_menu);
    // The focus request travels in the returned task. Only its presence is checked, not what it
    // targets.
    EXPECT_FALSE(task.entries().empty());
}

TEST(MenuMessages, DismissClosesTheInnermostThing) {
    App app = app_with_canvas(8, 8);
    app.open_menu = MenuId::File;
    app.open_dialog = DialogKind::About;
    // A crop rectangle of the Crop tool goes first.
    app.tool_state.tool.kind = protocol::ToolKind::Crop;
    app.active_tab().crop.rect = SelectionRect{1, 1, 4, 4};
    app.update(msg::Dismiss{});
    // One Dismiss closes one thing: the crop rectangle, then the menu, then the dialog. The checks
    // after each step make sure the next layer is still open.
    EXPECT_FALSE(app.active_tab().crop.rect);
    EXPECT_TRUE(app.open_menu);
    app.update(msg::Dismiss{});
    EXPECT_FALSE(app.open_menu);
    EXPECT_TRUE(app.open_dialog.is_open());
    app.update(msg::Dismiss{});
    EXPECT_FALSE(app.open_dialog.is_open());
}

TEST(MenuMessages, ClosingTheLayerMenuAlsoClosesThePicker) {
    App app = app_with_canvas(8, 8);
    app.layer_context_menu = LayerContextMenu{};
    app.adjustment_picker_target = 1;
    app.update(msg::CloseLayerContextMenu{});
    EXPECT_FALSE(app.layer_context_menu);
    // A target left set would keep the picker alive after the menu it belongs to has gone.
    EXPECT_FALSE(app.adjustment_picker_target);
}

TEST(MenuMessages, WindowShowsTheOpenPopups) {
    App app = app_with_canvas(8, 8);
    app.update(msg::ToggleMenu{MenuId::Filter});
    EXPECT_NE(ui::text_content(app.view()).find("Gaussian Blur"), std::string::npos);
    app.update(msg::PaletteQueryChanged{"no such command"});
    // The query also closes the Filter menu opened above, so this view shows the search list
    // alone.
    EXPECT_NE(ui::text_content(app.view()).find("No matching actions"), std::string::npos);
    app.update(msg::ClosePalette{});
    // Blank text with the search closed shows no list.
    app.palette_query = "   ";
    EXPECT_EQ(ui::text_content(app.view()).find("No matching actions"), std::string::npos);
    app.palette_query.clear();
    app.canvas_context_menu = std::pair{40.0f, 60.0f};
    EXPECT_NE(ui::text_content(app.view()).find("Paste as New Layer"), std::string::npos);
    app.canvas_context_menu.reset();
    // The id comes from the tab's own rows, so the menu and the picker refer to a layer that
    // exists.
    const std::uint64_t id = app.active_tab().layer_rows.front().id;
    app.update(msg::OpenLayerContextMenu{id, 30.0f, 200.0f, LayerEditTarget::Pixels});
    ASSERT_TRUE(app.layer_context_menu);
    app.update(msg::OpenAdjustmentPicker{id});
    EXPECT_NE(ui::text_content(app.view()).find("Gradient Map"), std::string::npos);
}

}  // namespace
}  // namespace mesk::ordra_gui::test
