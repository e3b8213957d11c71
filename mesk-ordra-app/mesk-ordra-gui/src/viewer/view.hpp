#pragma once
// The viewer screen, which replaces the whole editor while the viewer is
// open: a top bar and one of three layouts (Browse, Viewer, Navigate).
// A pure function of the viewer's state and the palette.

#include "viewer/viewer_state.hpp"

#include <mesk/ui/fwd.hpp>

namespace mesk::ordra_gui {
struct ThemePalette;
}

namespace mesk::ordra_gui::viewer {

ui::Element view(const ViewerState& state, const ThemePalette& palette, bool is_light);

}  // namespace mesk::ordra_gui::viewer
