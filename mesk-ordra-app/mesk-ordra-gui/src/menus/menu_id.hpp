#pragma once
// The top-level menus of the title bar.

#include <cstdint>

namespace mesk::ordra_gui {

enum class MenuId : std::uint8_t {};

}  // namespace mesk::ordra_gui
