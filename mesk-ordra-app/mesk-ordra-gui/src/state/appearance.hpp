#pragma once
// How the interface looks: the shared colour theme and the language of the
// menu titles (English from start; no message changes it).

#include "menus/menu_titles.hpp"
#include "theme/shared_theme.hpp"

namespace mesk::ordra_gui::state {

struct Appearance {
    SharedTheme theme = make_shared_theme(ThemePreset::Photopea);
    MenuLanguage menu_language = MenuLanguage::English;
};

}  // namespace mesk::ordra_gui::state
