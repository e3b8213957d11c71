#pragma once
// Building menu models in tests: every model and submenu built here is held
// to the three invariants of menu items.

#include "menus/menu_model.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace mesk::ordra_gui {

// Readable failure messages.
inline void PrintTo(const MenuAction& action, std::ostream* os) { *os << menu_action_text(action); }
inline void PrintTo(const MenuItem& item, std::ostream* os) {
    *os << "{kind " << int(item.kind) << ", \"" << item.label << "\", \"" << item.shortcut << "\", "
        << (item.command ? menu_action_text(*item.command) : "no command") << (item.enabled ? ", enabled" : ", disabled")
        << (item.has_submenu ? ", submenu}" : "}");
}

namespace test {

inline void expect_item_invariants(const std::vector<MenuItem>& items, const std::string& where) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItem& item = items[i];
        SCOPED_TRACE(where + " item " + std::to_string(i) + " \"" + item.label + "\"");
        EXPECT_TRUE(!item.enabled || item.command.has_value()) << "enabled without a command";
        if (item.kind != MenuItemKind::Action) {
            EXPECT_FALSE(item.command.has_value());
            EXPECT_FALSE(item.enabled);
        }
        if (item.has_submenu) {
            EXPECT_EQ(item.kind, MenuItemKind::Action);
            ASSERT_TRUE(item.command.has_value());
            EXPECT_EQ(item.command->kind(), MenuAction::ImageSubmenu);
        }
    }
}

// n recent files, newest first: "/pictures/photo-0.png" named "photo-0.png", ...
inline std::vector<RecentFileEntry> recent_files(std::size_t n) {
    std::vector<RecentFileEntry> entries;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string name = "photo-" + std::to_string(i) + ".png";
        entries.push_back({"/pictures/" + name, name});
    }
    return entries;
}

// The facts of a document without a selection or history when one is shown.
inline menus::MenuFacts facts(bool document_shown, bool editable_raster_layer) {
    menus::MenuFacts facts;
    facts.document_shown = document_shown;
    facts.editable_raster_layer = editable_raster_layer;
    return facts;
}

// The facts of a document where every selection and history command has
// something to act on; only the two flags vary.
inline menus::MenuFacts all_facts(bool document_shown, bool editable_raster_layer) {
    menus::MenuFacts f = facts(document_shown, editable_raster_layer);
    f.has_selection = f.can_deselect = f.can_reselect = f.has_saved_selection = true;
    f.can_undo = f.can_redo = f.has_layer_below = true;
    return f;
}

inline std::vector<Menu> build_model(const std::vector<RecentFileEntry>& recent, const menus::MenuFacts& facts,
                                     MenuLanguage language = MenuLanguage::English) {
    std::vector<Menu> model = menus::build_menu_model(recent, facts, language);
    for (const Menu& menu : model) expect_item_invariants(menu.items, menu.title);
    return model;
}

inline std::vector<Menu> build_model(const std::vector<RecentFileEntry>& recent, bool document_shown,
                                     bool editable_raster_layer, MenuLanguage language = MenuLanguage::English) {
    std::vector<Menu> model = menus::build_menu_model(recent, facts(document_shown, editable_raster_layer), language);
    for (const Menu& menu : model) expect_item_invariants(menu.items, menu.title);
    return model;
}

inline std::vector<MenuItem> build_submenu(std::uint8_t submenu, bool editable_raster_layer) {
    std::vector<MenuItem> items = menus::build_image_submenu(submenu, editable_raster_layer);
    expect_item_invariants(items, "submenu " + std::to_string(submenu));
    return items;
}

inline const Menu& menu(const std::vector<Menu>& model, MenuId id) { return model.at(static_cast<std::size_t>(id)); }
// A menu of a temporary model would dangle.
const Menu& menu(std::vector<Menu>&&, MenuId) = delete;

}  // namespace test
}  // namespace mesk::ordra_gui
