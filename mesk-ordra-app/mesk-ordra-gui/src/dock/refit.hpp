#pragma once
// Fitting the dock again for a new dock area (a text size changes the bars
// around it) without losing the dividers the user dragged.

#include <mesk/ui/geometry.hpp>

namespace mesk::ordra_gui {
struct DockState;
}

namespace mesk::ordra_gui::dock {

// Sizes again from the panels' limits, for `size`, every split still at the
// ratio a fresh fit gives it at the `previous` size; a split off that fit
// (dragged) keeps its ratio where both sides keep their least size, and is
// fitted where one would be cut.
void refit_keeping_drags(DockState& dock, ui::Size size, ui::Size previous);

}  // namespace mesk::ordra_gui::dock
