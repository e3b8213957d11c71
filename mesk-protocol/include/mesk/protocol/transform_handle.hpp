#pragma once
// Handles of a transform box, numbered as tools, shapes and scripts exchange them.

#include <cstdint>

namespace mesk::protocol {

enum class TransformHandle : std::uint8_t {
    None = 0,
    Inside = 1,
    TopLeft = 2,
    Top = 3,
    TopRight = 4,
    Left = 5,
    Right = 6,
    BottomLeft = 7,
    Bottom = 8,
    BottomRight = 9,
    Rotate = 10,
};

}  // namespace mesk::protocol
