/*
 * Builds command palette views from made-up entries and checks the height of the list, the message
 * and highlight of its rows, and what a click inside or outside it sends. One part inspects the
 * element tree alone, another drives a laid-out window with clicks.
 */
#include "messages/menus.hpp"
#include "menus/command_palette/view.hpp"
#include "ui_driver.hpp"

#include <mesk/ui/inspect.hpp>
#include <mesk/ui/scrollable.hpp>

#include <gtest/gtest.h>

namespace mesk::ordra_gui::command_palette {
namespace {

std::vector<PaletteEntry> entries(std::size_t n) {
    std::vector<PaletteEntry> out;
    // Neighbouring entries get different selection modes (i % 4), so running the wrong row shows
    // up as a different command.
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(PaletteEntry{"Filter", "Blur " + std::to_string(i), i == 0 ? "Ctrl+B" : "",
                                   MenuAction::selection_mode(static_cast<SelectionCombineMode>(i % 4))});
    return out;
}

const ThemePalette kPalette = ThemePalette::for_preset(ThemePreset{0});

TEST(CommandPalette, ListHeightFollowsTheMatchesAndTheWindow) {
    struct Case {
        std::size_t matches;
        float window_height;
        float height;
    };
    // The expected heights fit 38 per row plus 2: 3 matches give 3 * 38 + 2 = 116, and 20 matches
    // stop at twelve rows, 458. A window of 400 cuts that to 362, no matches still take 40, and a
    // window of 60 leaves the minimum of 80.
    for (const Case c : {Case{20, 1000, 458}, Case{20, 400, 362}, Case{3, 1000, 116}, Case{0, 1000, 40},
                         Case{20, 60, 80}}) {
        EXPECT_FLOAT_EQ(list_height(c.matches, c.window_height, 30.0f), c.height) << c.matches << " " << c.window_height;
    }
    const ui::Element shown = view(entries(20), 0, kPalette, default_ui_metrics(), 400, 0);
    const auto lists = ui::find_all<ui::Scrollable>(shown);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0]->size().height, ui::Length::fixed(362.0f));
}

TEST(CommandPalette, RowsRunTheirCommandAndMarkTheHighlight) {
    const auto matches = entries(5);
    // The highlight 9 lies past the five matches on purpose: a list that shrank under an old
    // highlight must still mark a row.
    const ui::Element shown = view(matches, 9, kPalette, default_ui_metrics(), 800, 0);
    const auto rows = ui::find_all<ui::Button>(shown);
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto* run = rows[i]->message()->as<msg::RunMenuItem>();
        ASSERT_TRUE(run);
        EXPECT_EQ(run->action, matches[i].command);
        // A highlight past the matches marks the last row.
        const bool marked = rows[i]->style_for(ui::ButtonStatus::Active).background == kPalette.list_highlight;
        EXPECT_EQ(marked, i == 4) << i;
        EXPECT_EQ(rows[i]->style_for(ui::ButtonStatus::Hovered).background, kPalette.list_highlight);
    }
    EXPECT_NE(ui::text_content(*rows[0]).find("Blur 0 Filter Ctrl+B"), std::string::npos) << ui::text_content(*rows[0]);
}

TEST(CommandPalette, EmptyListSaysSoAndOutsidePressesClose) {
    const ui::Element empty = view({}, 0, kPalette, default_ui_metrics(), 800, 100);
    EXPECT_TRUE(ui::find_all<ui::Button>(empty).empty());
    EXPECT_NE(ui::text_content(empty).find("No matching actions"), std::string::npos);

    const auto matches = entries(3);
    test::UiDriver driver({1000, 800}, view(matches, 0, kPalette, default_ui_metrics(), 800, 100));
    // With rows of 38 starting at 30, y = 87 is the middle of the second row, hence matches[1].
    const auto sent = driver.click(150, 30 + 38 + 19);
    const auto* run = test::UiDriver::first<msg::RunMenuItem>(sent);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->action, matches[1].command);
    EXPECT_TRUE(test::UiDriver::first<msg::ClosePalette>(driver.click(600, 400)));
    EXPECT_TRUE(test::UiDriver::first<msg::ClosePalette>(driver.click(50, 60)));
    EXPECT_TRUE(driver.click(600, 10).empty());  // the title bar stays usable
}

}  // namespace
}  // namespace mesk::ordra_gui::command_palette
