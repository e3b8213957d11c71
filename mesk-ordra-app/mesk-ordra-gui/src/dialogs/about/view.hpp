#pragma once
// The About dialog: the product name, the build version and a credit line.

#include "theme/theme_palette.hpp"

#include <mesk/ui/fwd.hpp>

#include <string_view>

namespace mesk::ordra_gui::dialogs::about {

struct Input {
    std::string_view version;
    ThemePalette palette;
    float dx = 0;
    float dy = 0;
};

ui::Element view(const Input& input);

}  // namespace mesk::ordra_gui::dialogs::about
