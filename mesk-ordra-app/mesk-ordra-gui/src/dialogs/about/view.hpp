#pragma once
// The About dialog: the product name, the build version and a credit line.

#include "dialogs/kit/frame.hpp"

#include <mesk/ui/fwd.hpp>

#include <string_view>

namespace mesk::ordra_gui::dialogs::about {

struct Input : Frame {
    std::string_view version;
};

ui::Element view(const Input& input);

}  // namespace mesk::ordra_gui::dialogs::about
