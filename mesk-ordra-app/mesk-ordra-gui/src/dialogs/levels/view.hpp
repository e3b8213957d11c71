#pragma once
// The Levels dialog: the Levels form of the live filter over Preview,
// Reset, Cancel and Apply.

#include "dialogs/kit/frame.hpp"

#include <mesk/ui/fwd.hpp>

#include <nlohmann/json_fwd.hpp>

namespace mesk::ordra_gui::dialogs::levels {

struct Input : Frame {
    const nlohmann::json* params = nullptr;
    bool preview = false;
    bool can_apply = false;
};

ui::Element view(const Input& input);

}  // namespace mesk::ordra_gui::dialogs::levels
