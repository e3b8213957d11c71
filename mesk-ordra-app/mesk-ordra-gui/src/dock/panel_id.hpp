#pragma once
// The panels of the dock. None stands for no panel.

#include <cstdint>

namespace mesk::ordra_gui {

enum class PanelId : std::uint8_t { Canvas = 0, None = 15 };

}  // namespace mesk::ordra_gui
