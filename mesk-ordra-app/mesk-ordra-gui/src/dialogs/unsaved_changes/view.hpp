#pragma once
// The Unsaved Changes prompt: Save, Discard or Cancel for the named document.

#include "theme/theme_palette.hpp"

#include <mesk/ui/fwd.hpp>

#include <string_view>

namespace mesk::ordra_gui::dialogs::unsaved_changes {

struct Input {
    std::string_view name;
    ThemePalette palette;
    float dx = 0;
    float dy = 0;
};

ui::Element view(const Input& input);

}  // namespace mesk::ordra_gui::dialogs::unsaved_changes
