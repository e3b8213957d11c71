#pragma once
// The handles of the floating transform box and of the text box, numbered as
// the canvas messages carry them. The vector-shape tools number theirs
// differently (protocol::TransformHandle).

#include <cstdint>

namespace mesk::ordra_gui {

enum class BoxHandle : std::uint8_t {
    None = 0,
    Move = 1,
    TopLeft = 2,
    TopRight = 3,
    BottomRight = 4,
    BottomLeft = 5,
    Top = 6,
    Bottom = 7,
    Left = 8,
    Right = 9,
    Rotate = 10,
};

}  // namespace mesk::ordra_gui
