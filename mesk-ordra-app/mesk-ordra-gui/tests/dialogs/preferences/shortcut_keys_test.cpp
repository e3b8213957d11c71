// The Preferences dialog's shortcut list against the keys themselves: each
// key it names is pressed through the application's key handling, and a
// tool row's keys must pick the tools it names, in order.
#include "app/listeners.hpp"
#include "dialogs/preferences/view.hpp"
#include "dispatch_fixture.hpp"
#include "messages/all.hpp"
#include "settings/app_settings.hpp"
#include "sidebar/tool_groups.hpp"

#include <mesk/ui/inspect.hpp>
#include <mesk/ui/text.hpp>

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace mesk::ordra_gui::test {
namespace {

struct Row {
    std::string keys;
    std::string description;
};

std::vector<Row> shortcut_rows() {
    const ThemePalette palette = ThemePalette::for_preset(std::uint8_t{0});
    const ui::Element view = dialogs::preferences::view({AppSettings{}, palette, 4, 0.0f, 0.0f, nullptr, false});
    // From the first row on, each key (in the accent colour) is followed by
    // its description.
    const auto texts = ui::find_all<ui::Text>(view);
    std::size_t i = 0;
    while (i < texts.size() && texts[i]->content() != "Ctrl + N") ++i;
    std::vector<Row> rows;
    for (; i + 1 < texts.size() && texts[i]->text_color() == palette.accent; i += 2)
        rows.push_back({texts[i]->content(), texts[i + 1]->content()});
    return rows;
}

std::vector<std::string> split(std::string_view text, std::string_view by) {
    std::vector<std::string> parts;
    for (std::size_t at = 0;;) {
        const std::size_t next = text.find(by, at);
        parts.emplace_back(text.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
        if (next == std::string_view::npos) return parts;
        at = next + by.size();
    }
}

// "Ctrl + Shift + S" as the key handling receives it.
std::optional<ui::Msg> press_keys(const std::string& keys) {
    std::uint32_t mods = 0;
    std::string key;
    for (const std::string& part : split(keys, " + ")) {
        if (part == "Ctrl") mods |= ui::Modifiers::Control;
        else if (part == "Shift") mods |= ui::Modifiers::Shift;
        else key = part;
    }
    if (key == "Delete")
        return keyboard_shortcut_message(ui::Key::from_named(ui::NamedKey::Delete), ui::Modifiers{mods});
    if (key == "F12") return keyboard_shortcut_message(ui::Key::from_named(ui::NamedKey::F12), ui::Modifiers{mods});
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return keyboard_shortcut_message(ui::Key::from_character(key), ui::Modifiers{mods});
}

// The tool a row's description calls by one of its names.
bool names_tool(std::string_view name, ToolKind kind) {
    if (name == "Vector") return kind >= ToolKind::VectorLine && kind <= ToolKind::VectorArrow4;
    if (name == "Bucket") return kind == ToolKind::FloodFill;
    return name == sidebar::tool_label(kind);
}

TEST(PreferencesShortcuts, EveryListedKeyDoesWhatTheListSays) {
    const std::vector<Row> rows = shortcut_rows();
    ASSERT_EQ(rows.size(), 19u);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keys + " " + row.description);
        // The pointer gestures are no key presses.
        if (row.keys.find("Drag") != std::string::npos || row.keys.find("Scroll") != std::string::npos) continue;
        const std::vector<std::string> keys = split(row.keys, " / ");
        if (!row.description.ends_with(" Tool")) {
            ASSERT_EQ(keys.size(), 1u);
            EXPECT_TRUE(press_keys(keys[0]));
            continue;
        }
        const std::vector<std::string> names =
            split(std::string_view(row.description).substr(0, row.description.size() - 5), " / ");
        ASSERT_EQ(keys.size(), names.size()) << "each tool named needs the key that picks it";
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const std::optional<ui::Msg> m = press_keys(keys[i]);
            ASSERT_TRUE(m && m->as<msg::ToolShortcut>()) << keys[i];
            App app = app_with_canvas(8, 8);
            app.update(*m);
            EXPECT_TRUE(names_tool(names[i], app.tool_state.tool.kind))
                << keys[i] << " picks tool " << int(app.tool_state.tool.kind);
        }
    }
}

}  // namespace
}  // namespace mesk::ordra_gui::test
