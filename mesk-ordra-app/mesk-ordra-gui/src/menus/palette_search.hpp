#pragma once
// The command palette's search: the enabled leaves of the menu model,
// flattened into entries, filtered by a typed query and ordered best match
// first. Nothing is cached: callers rebuild the entries whenever they need
// them, so the results always follow the menus' current enabled states.

#include "menus/menu_action.hpp"
#include "menus/menu_model.hpp"
#include "menus/menu_titles.hpp"
#include "state/files.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mesk::ordra_gui {

// One searchable command: the title of its menu (in the menu language), the
// leaf's label, shortcut text and command.
struct PaletteEntry {
    std::string menu;
    std::string label;
    std::string shortcut;
    MenuAction command;

    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

namespace menus {

// Every enabled leaf with a command of the menu model built from these
// inputs, menu by menu in MenuId order, each menu's items in order; the
// enabled leaves of an Image submenu follow the item that opens it.
std::vector<PaletteEntry> build_menu_cache(std::span<const RecentFileEntry> recent_files, const MenuFacts& facts,
                                           MenuLanguage language);

// 0 when `text` starts with `query`, 1 when the query starts a word of it
// (an occurrence follows a character that is no letter or number), 2 when it
// occurs inside a word, none when it does not occur. Both are lower case;
// the query is not empty.
std::optional<std::uint8_t> match_score(std::string_view text, std::string_view query);

// The name a user of other editors searches a command by, where its label
// says it differently ("Undo" for Step Backward); empty for most commands.
std::string_view other_name(const MenuAction& command);

// The entries whose label, menu title or other name matches the trimmed,
// lower-cased query, by their better score and then in entry order; after
// them the entries whose texts hold a word starting with each word of the
// query, in any order. A blank query keeps every entry in order.
std::vector<PaletteEntry> search_actions(std::string_view query, std::span<const PaletteEntry> entries);

}  // namespace menus
}  // namespace mesk::ordra_gui
