#pragma once
// The sidebar's width changes, shared by its own button and the palette's
// badge (which expands a collapsed sidebar).

#include "app/fwd.hpp"

namespace mesk::ordra_gui::sidebar {

// Sets the one sidebar flag (the persisted panel layout's sidebar_expanded)
// and its width, 72 or 36, fits the dock to the new area and saves the
// settings.
void set_expanded(App& app, bool expanded);

}  // namespace mesk::ordra_gui::sidebar
