#pragma once
// The dockable panels, kept in one byte. None (15) stands for no panel
// wherever an optional panel is kept in one byte.

#include <cstdint>

namespace mesk::ordra_gui {

enum class PanelId : std::uint8_t {
    Canvas = 0,
    Layers = 1,
    History = 2,
    Brushes = 3,
    Filters = 4,
    ColorPicker = 5,
    Properties = 6,
    Script = 7,
    AiChat = 8,
    LayerDetails = 9,
    Geometry = 10,
    ToolSettings = 11,
    AiScript = 12,
    CustomShapes = 13,
    LayerStyles = 14,
    None = 15,
};

inline constexpr std::uint8_t kPanelCount = 15;

}  // namespace mesk::ordra_gui
