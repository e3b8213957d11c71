#pragma once
// The menu model: the ten menus of the menu bar, built from four facts of the
// application each time the menu bar or the command palette needs them. Only
// the titles follow the language; labels and shortcut texts are English.

#include "dock/panel_id.hpp"
#include "menus/menu_item.hpp"
#include "menus/menu_titles.hpp"
#include "state/files.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace mesk::ordra_gui::menus {

// What the enabled states of the menus follow, read from the application.
struct MenuFacts {
    // The canvas shows a document, not the welcome placeholder.
    bool document_shown = false;
    // A document is shown and its active layer is an unlocked raster layer
    // without an adjustment.
    bool editable_raster_layer = false;
    // The shown document has a selection.
    bool has_selection = false;
    // Deselect has something to drop: a selection or a floating box.
    bool can_deselect = false;
    // Reselect would bring back a selection other than the one there is.
    bool can_reselect = false;
    // Load Selection has a selection saved in the shown document.
    bool has_saved_selection = false;
    // Step Backward and Step Forward would change something.
    bool can_undo = false;
    bool can_redo = false;
    // Merge Down has a layer below the active one to merge into.
    bool has_layer_below = false;
};

// The ten menus in MenuId order, each with its title in `language` and its
// items tidied. `recent_files` (newest first) fills the File menu's Open
// Recent section (the first ten). `facts` decide the enabled states: without
// a document shown every command that needs one is disabled; the Image and
// Layer commands that change pixels need an editable raster layer; the
// commands that act on a selection need one.
std::vector<Menu> build_menu_model(std::span<const RecentFileEntry> recent_files, const MenuFacts& facts,
                                   MenuLanguage language);

// The Image menu's submenus, built by the menu bar while one is open:
// 0 Mode, 1 Adjustments (any other number gives no items). Their leaves are
// enabled only with an editable raster layer.
inline constexpr std::uint8_t kModeSubmenu = 0;
inline constexpr std::uint8_t kAdjustmentsSubmenu = 1;
std::vector<MenuItem> build_image_submenu(std::uint8_t submenu, bool editable_raster_layer);

// The panel toggled by the Window menu item at `position` (counted from 1, as
// the items are numbered); none past the panel toggles, which come first.
std::optional<PanelId> window_item_panel(std::size_t position);

// Whether the Window menu item at `position` shows a check mark: it toggles a
// panel that is shown in a pane of the dock (`docked_panels`). Floating panels
// and those on a side rail are not docked.
bool window_item_checked(std::size_t position, std::span<const PanelId> docked_panels);

}  // namespace mesk::ordra_gui::menus
