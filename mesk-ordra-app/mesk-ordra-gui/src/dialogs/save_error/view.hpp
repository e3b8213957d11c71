#pragma once
// The Save Error dialog: the path a save could not write, the error and the
// suggested copy path, with "Save to Suggested Path", "Try Again" and "Close".

#include "theme/theme_palette.hpp"

#include <string_view>

namespace mesk::ui {
class Element;
struct BoxStyle;
}

namespace mesk::ordra_gui::dialogs::save_error {

struct Input {
    // The paths as text (invalid sequences replaced).
    std::string_view target_path;
    std::string_view error;
    std::string_view suggested_path;
    ThemePalette palette;
    float dx = 0;
    float dy = 0;
};

ui::BoxStyle path_box_style();
ui::Element view(const Input& input);

}  // namespace mesk::ordra_gui::dialogs::save_error
