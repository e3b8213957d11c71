#pragma once
// The rows of a menu and the menus themselves: plain values, built afresh by
// menus::build_menu_model whenever the menu bar or the command palette needs
// them. Every builder keeps three invariants:
//   1. an enabled item carries a command;
//   2. headings and separators carry no command and are not enabled;
//   3. has_submenu is set only on Action items whose command is ImageSubmenu.

#include "menus/menu_action.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mesk::ordra_gui {

enum class MenuItemKind : std::uint8_t {
    Action = 0,     // runs its command, or opens a submenu
    Heading = 1,    // a section title, drawn dimmed, never chosen
    Separator = 2,  // a rule between groups of rows
};

struct MenuItem {
    std::string label;     // empty for separators
    std::string shortcut;  // display text only ("Ctrl+Shift+V"); empty when none
    std::optional<MenuAction> command;
    bool enabled = false;
    bool has_submenu = false;  // shows the submenu arrow
    MenuItemKind kind = MenuItemKind::Action;

    // An enabled command leaf; a builder that needs it disabled sets enabled
    // afterwards.
    static MenuItem action(std::string_view label, std::string_view shortcut, MenuAction command);

    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

struct Menu {
    std::string title;
    std::vector<MenuItem> items;

    friend bool operator==(const Menu&, const Menu&) = default;
};

namespace menus {

// Drops headings with nothing under them (the last item, or followed by a
// heading or a separator), then leading and doubled separators, then trailing
// separators. The kept items keep their order.
std::vector<MenuItem> tidy_separators(std::vector<MenuItem> items);

}  // namespace menus
}  // namespace mesk::ordra_gui
