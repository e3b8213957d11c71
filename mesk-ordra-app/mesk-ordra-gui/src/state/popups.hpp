#pragma once
// The small popups of the window: the open title-bar menu and the canvas,
// layer and brush context menus. The side rail's fly-out is the dock's (DockState::flyout).

#include "menus/menu_id.hpp"
#include "messages/types.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace mesk::ordra_gui {

inline constexpr std::uint8_t kNoSubmenu = 3;

// The open context menu of a layer row or of its mask thumbnail.
struct LayerContextMenu {
    std::uint64_t layer_id = 0;
    float x = 0;
    float y = 0;
    LayerEditTarget target = LayerEditTarget::Pixels;
};

// The context menu of a brush preset: the preset's id (none for the current
// brush), its category and where the menu opens, in window pixels.
struct BrushContextMenu {
    std::optional<std::string> preset_id;
    std::string category;
    float x = 0;
    float y = 0;
};

namespace state {

struct Popups {
    std::optional<MenuId> open_menu;
    // The submenu open inside the Image menu (0 Mode, 1 Adjustments), or
    // kNoSubmenu.
    std::uint8_t open_submenu = kNoSubmenu;
    std::optional<LayerContextMenu> layer_context_menu;
    // The canvas context menu's anchor in window coordinates.
    std::optional<std::pair<float, float>> canvas_context_menu;
    std::optional<BrushContextMenu> brush_context_menu;
    // The command palette: the search text as typed, whether the search is
    // open, and the highlighted row among the current matches.
    std::string palette_query;
    bool palette_open = false;
    std::size_t palette_highlight = 0;
};

}  // namespace state
}  // namespace mesk::ordra_gui
