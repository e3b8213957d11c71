#pragma once
// The top-level menus of the title bar, in the order the menu bar shows them;
// the menu model lists its menus in the same order. More is always last.

#include <cstdint>

namespace mesk::ordra_gui {

enum class MenuId : std::uint8_t {
    File = 0,
    Edit = 1,
    Tools = 2,
    Image = 3,
    Layer = 4,
    Select = 5,
    Filter = 6,
    View = 7,
    Window = 8,
    More = 9,
};

inline constexpr std::uint8_t kMenuCount = 10;

}  // namespace mesk::ordra_gui
