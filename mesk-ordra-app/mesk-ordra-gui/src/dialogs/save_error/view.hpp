#pragma once
// The Save Error dialog: the path a save could not write, the error and the
// suggested copy path, with "Save to Suggested Path", "Try Again" and "Close".

#include "dialogs/kit/frame.hpp"

#include <string_view>

namespace mesk::ui {
class Element;
struct BoxStyle;
}

namespace mesk::ordra_gui::dialogs::save_error {

struct Input : Frame {
    // The paths as text (invalid sequences replaced).
    std::string_view target_path;
    std::string_view error;
    std::string_view suggested_path;
};

ui::BoxStyle path_box_style();
ui::Element view(const Input& input);

}  // namespace mesk::ordra_gui::dialogs::save_error
