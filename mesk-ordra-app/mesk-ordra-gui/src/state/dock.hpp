#pragma once
// The dock around the canvas, the last pointer position its drags start
// from, and the frame around the dock area that is not built elsewhere yet.

#include "dock/dock_state.hpp"

#include <mesk/ui/geometry.hpp>

#include <cstdint>
#include <optional>

namespace mesk::ordra_gui::state {

struct Dock {
    DockState dock = DockState::default_layout();
    // The last pointer position in window pixels; unknown until the first
    // pointer move.
    std::optional<ui::Point> cursor_position;
    // Dock layout saves made by the dock's handlers (App::persist_dock_layout).
    std::uint32_t dock_layout_saves = 0;
};

}  // namespace mesk::ordra_gui::state
