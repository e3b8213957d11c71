#pragma once
// The title bar across the top of the editor window: the mark, the menu
// titles that fit, the command search box, a drag region with the document
// title, and the window buttons. A pure view of a few values of the state.

#include "menus/menu_id.hpp"
#include "menus/menu_titles.hpp"
#include "settings/ui_metrics.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/ui/fwd.hpp>

#include <optional>
#include <string_view>

namespace mesk::ordra_gui::title_bar {

struct Input {
    std::string_view document_name;
    bool document_unsaved = false;
    ThemePalette palette;
    std::optional<MenuId> open_menu;
    std::string_view palette_query;
    bool palette_open = false;
    std::string_view version;
    UiMetrics metrics;  // the user's
    MenuLanguage menu_language = MenuLanguage::English;
    float window_width = 0;
};

ui::Element view(const Input& input);

}  // namespace mesk::ordra_gui::title_bar
