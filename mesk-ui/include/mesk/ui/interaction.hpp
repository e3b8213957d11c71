#pragma once
// The pointer cursor a widget asks for.

#include <cstdint>

namespace mesk::ui {

enum class Interaction : std::uint8_t {
    None,  // no request: a widget below may choose
    Idle,
    Pointer,
    Grab,
    Grabbing,
    Text,
    Crosshair,
    Move,
    ResizingHorizontally,
    ResizingVertically,
    NotAllowed,
    ZoomIn,
    Working,
    Hidden,
    // Diagonal resize: north-east to south-west, and north-west to south-east.
    ResizingDiagonallyUp,
    ResizingDiagonallyDown,
};

}  // namespace mesk::ui
