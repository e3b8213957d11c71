#pragma once
// The Unsaved Changes prompt: Save, Discard or Cancel for the named document.

#include "dialogs/kit/frame.hpp"

#include <mesk/ui/fwd.hpp>

#include <string_view>

namespace mesk::ordra_gui::dialogs::unsaved_changes {

struct Input : Frame {
    std::string_view name;
};

ui::Element view(const Input& input);

}  // namespace mesk::ordra_gui::dialogs::unsaved_changes
