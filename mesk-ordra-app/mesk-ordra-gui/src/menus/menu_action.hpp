#pragma once
// The command of a menu entry, palette result, toolbar button or shortcut;
// None (95) marks entries without an action.

#include <cstdint>

namespace mesk::ordra_gui {

enum class MenuAction : std::uint8_t { None = 95 };

}  // namespace mesk::ordra_gui
