#pragma once
// The image viewer: whether it replaces the editor, and its state, which
// survives closing it. The folder last chosen in it is a setting.

#include "viewer/viewer_state.hpp"

namespace mesk::ordra_gui::state {

struct Viewer {
    bool viewer_open = false;
    viewer::ViewerState viewer;
};

}  // namespace mesk::ordra_gui::state
