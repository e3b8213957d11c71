#pragma once
// The menu titles in the two menu languages. Only the titles are translated:
// item labels and shortcut texts are English in both.

#include "menus/menu_id.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace mesk::ordra_gui {

enum class MenuLanguage : std::uint8_t { English = 0, Turkish = 1 };

// The ten titles of a language, in MenuId order.
const std::array<std::string_view, kMenuCount>& menu_titles(MenuLanguage language);
// The index of the first title of the language equal to `text` when ASCII
// letters are compared without regard to case (other bytes must match).
std::optional<std::size_t> menu_title_index(MenuLanguage language, std::string_view text);

}  // namespace mesk::ordra_gui
