// The letters the tool palette shows beside a tool's name against the keys
// that really pick the tool: each letter key is pressed through the
// application's key handling and App::update.
#include "app/listeners.hpp"
#include "dispatch_fixture.hpp"
#include "messages/all.hpp"
#include "sidebar/palette.hpp"
#include "sidebar/tool_groups.hpp"

#include <mesk/ui/inspect.hpp>
#include <mesk/ui/tooltip.hpp>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace mesk::ordra_gui::test {
namespace {

// The tool each plain letter key picks, as an upper-case letter per tool.
std::map<ToolKind, std::string> letters_that_pick_tools() {
    // A tool without a key has no entry. If two letters pick one tool, both are appended, so its
    // hint would have to show both.
    std::map<ToolKind, std::string> picked;
    for (char c = 'a'; c <= 'z'; ++c) {
        const std::optional<ui::Msg> m = keyboard_shortcut_message(ui::Key::from_character(std::string(1, c)), {});
        // Skips letters bound to nothing or to a command other than picking a tool.
        if (!m || !m->as<msg::ToolShortcut>()) continue;
        // A new application for each letter keeps one press from influencing the next.
        App app = app_with_canvas(8, 8);
        // Starts from a tool the key does not name, Brush for the Eyedropper's own key and
        // Eyedropper otherwise. A press that did nothing would otherwise look like a success.
        app.update(msg::SelectTool{Tool{ToolKind::Eyedropper}});
        if (m->as<msg::ToolShortcut>()->tool == Tool{ToolKind::Eyedropper})
            app.update(msg::SelectTool{Tool{ToolKind::Brush}});
        app.update(*m);
        // Records the tool the application ends up with, not the one the message names.
        picked[app.tool_state.tool.kind] += static_cast<char>(c - 'a' + 'A');
    }
    return picked;
}

TEST(ToolKeys, EveryToolShowsTheKeyThatPicksIt) {
    const std::map<ToolKind, std::string> picked = letters_that_pick_tools();
    // Without this, a broken key lookup would show up merely as wrong hints.
    ASSERT_FALSE(picked.empty());
    for (int k = 0; k <= static_cast<int>(ToolKind::CustomShape); ++k) {
        const auto kind = static_cast<ToolKind>(k);
        const auto it = picked.find(kind);
        // A tool without a key must give an empty hint, so a leftover letter fails too.
        EXPECT_EQ(sidebar::tool_hint_letter(kind), it == picked.end() ? "" : it->second) << sidebar::tool_label(kind);
    }
}

TEST(ToolKeys, FlyoutTooltipsNameTheKeyThatPicksTheTool) {
    const std::map<ToolKind, std::string> picked = letters_that_pick_tools();
    const ThemePalette palette = ThemePalette::for_preset(std::uint8_t{0});
    const std::vector<std::size_t> memory(sidebar::kToolGroupCount, 0);
    const auto& groups = sidebar::tool_groups();
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].tools.size() < 2) continue;
        // The index is passed twice, once as this group and once as the open flyout, so the
        // entries and their tooltips are built.
        const ui::Element open = sidebar::tool_palette(groups[g], g, Tool{ToolKind::Brush}, g, memory, palette);
        std::vector<std::string> tips;
        for (const ui::Tooltip* t : ui::find_all<ui::Tooltip>(open)) tips.push_back(ui::text_content(t->bubble()));
        for (const Tool& tool : groups[g].tools) {
            const auto it = picked.find(tool.kind);
            const std::string label(sidebar::tool_label(tool.kind));
            // For a tool labelled Pen with key P this would be "Pen (P)"; without a key it is the
            // label alone.
            const std::string expected = it == picked.end() ? label : label + " (" + it->second + ")";
            EXPECT_NE(std::ranges::find(tips, expected), tips.end()) << expected;
        }
    }
}

}  // namespace
}  // namespace mesk::ordra_gui::test
