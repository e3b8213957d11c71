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
};

}  // namespace mesk::ui
