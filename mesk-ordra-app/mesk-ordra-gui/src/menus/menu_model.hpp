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

// The ten menus in MenuId order, each with its title in `language` and its
// items tidied. `recent_files` (newest first) fills the File menu's Open
// Recent section (the first ten). `document_shown`: the canvas shows a
// document, not the welcome placeholder. `editable_raster_layer`: a document
// is shown and its active layer is an unlocked raster layer without an
// adjustment. The two flags decide the enabled states of Image and Layer;
// without a document shown every command that needs one is disabled too.
std::vector<Menu> build_menu_model(std::span<const RecentFileEntry> recent_files, bool document_shown,
                                   bool editable_raster_layer, MenuLanguage language);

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
