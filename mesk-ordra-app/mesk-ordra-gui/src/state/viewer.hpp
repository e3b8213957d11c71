#pragma once
// The image viewer: whether it replaces the editor, its state (which
// survives closing it) and the folder the user last chose in it.

#include "viewer/viewer_state.hpp"

#include <optional>
#include <string>

namespace mesk::ordra_gui::state {

struct Viewer {
    bool viewer_open = false;
    viewer::ViewerState viewer;
    // The folder last chosen in the viewer, where its first opening starts.
    // A setting: it moves into the settings file with them.
    std::optional<std::string> viewer_last_dir;
};

}  // namespace mesk::ordra_gui::state
