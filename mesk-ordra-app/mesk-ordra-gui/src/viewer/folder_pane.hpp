#pragma once
// The viewer's folder tree: the known folders and "/" as roots, each row
// opening to its sub-folders. Built on every frame from the viewer state and
// the file system; it only reads both.

#include "viewer/viewer_state.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/fwd.hpp>

#include <filesystem>
#include <string_view>
#include <vector>

namespace mesk::ordra_gui {
struct ThemePalette;
}

namespace mesk::ordra_gui::viewer {

// The whole pane: the root nodes in a scrolling column.
ui::Element folder_tree_roots(const ViewerState& state, const ThemePalette& palette);
// One folder's node: its row and, while the folder is expanded, the nodes of
// its sub-folders one level deeper.
ui::Element folder_tree_rows(const std::filesystem::path& folder, std::string_view name, std::string_view icon,
                             const ViewerState& state, const ThemePalette& palette, std::size_t depth);
// The sub-folders (links followed) in byte order of their names; nothing
// when the folder cannot be listed.
std::vector<std::filesystem::path> folder_children(const std::filesystem::path& folder);

// A row's name button: accent-tinted for the current folder, else clear.
ui::Button::StyleFn folder_button_style(ui::Color accent, ui::Color label, bool current);
// A row's expand/collapse button.
ui::Button::StyleFn folder_toggle_style(ui::Color color);

}  // namespace mesk::ordra_gui::viewer
