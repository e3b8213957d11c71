#pragma once
// The Save Check dialog: a question a save in place asks before it replaces
// a file, with its "go on" answer, Save As and Cancel.

#include "dialogs/kit/frame.hpp"

#include <mesk/ui/fwd.hpp>

#include <string_view>

namespace mesk::ordra_gui::dialogs::save_check {

struct Input : Frame {
    std::string_view title;
    std::string_view text;
    std::string_view go_on;
    std::string_view save_as;
};

ui::Element view(const Input& input);

}  // namespace mesk::ordra_gui::dialogs::save_check
