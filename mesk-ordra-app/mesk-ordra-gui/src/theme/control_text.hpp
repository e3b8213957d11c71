#pragma once
// The size of the texts of controls that set none of their own (text inputs,
// pick lists and their menus, checkboxes, plain texts): the toolkit's 16 px
// at the default text sizes, growing with the text size settings.

#include <algorithm>

namespace mesk::ordra_gui {

inline constexpr float kControlTextSize = 16.0f;

// In a dialog: scaled with the interface text size (14 by default).
inline float dialog_control_text_size(float ui_text_size) { return kControlTextSize * ui_text_size / 14.0f; }

// In a panel: the panel text size where that is larger.
inline float panel_control_text_size(float panel_text_size) { return std::max(kControlTextSize, panel_text_size); }

}  // namespace mesk::ordra_gui
