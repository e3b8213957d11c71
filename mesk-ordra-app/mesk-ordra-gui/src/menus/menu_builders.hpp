#pragma once
// The builders of the single menus, used by build_menu_model. Each returns
// the menu's items in display order, untidied.

#include "menus/menu_item.hpp"
#include "menus/menu_model.hpp"
#include "state/files.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mesk::ordra_gui::menus::detail {

inline MenuItem heading(std::string_view label) {
    return MenuItem{std::string(label), {}, std::nullopt, false, false, MenuItemKind::Heading};
}

inline MenuItem separator() { return MenuItem{{}, {}, std::nullopt, false, false, MenuItemKind::Separator}; }

// A command leaf that is enabled only when `enabled` holds.
inline MenuItem leaf_if(std::string_view label, std::string_view shortcut, MenuAction command, bool enabled) {
    MenuItem item = MenuItem::action(label, shortcut, std::move(command));
    item.enabled = enabled;
    return item;
}

std::vector<MenuItem> file_menu(std::span<const RecentFileEntry> recent_files);
std::vector<MenuItem> edit_menu(const MenuFacts& facts);
std::vector<MenuItem> tools_menu();
std::vector<MenuItem> image_menu(bool document_shown, bool editable_raster_layer);
std::vector<MenuItem> layer_menu(const MenuFacts& facts);
std::vector<MenuItem> select_menu(const MenuFacts& facts);
std::vector<MenuItem> filter_menu();
std::vector<MenuItem> view_menu();
std::vector<MenuItem> window_menu();
std::vector<MenuItem> more_menu();

}  // namespace mesk::ordra_gui::menus::detail
