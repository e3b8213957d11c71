#pragma once
// The transparent layer under every dialog box: it fills the window and turns
// left and right presses into the message that changes nothing, so nothing
// below a dialog reacts to the pointer.

#include <mesk/ui/fwd.hpp>

namespace mesk::ordra_gui {

ui::Element modal_click_blocker();

}  // namespace mesk::ordra_gui
