/*
 * Keeps one fixed title table for each menu language and looks titles up both ways: a language
 * gives its table, and a text gives its position in that table.
 */
#include "menus/menu_titles.hpp"

#include <algorithm>

namespace mesk::ordra_gui {

namespace {

constexpr std::array<std::string_view, kMenuCount> kEnglish{
    "File", "Edit", "Tools", "Image", "Layer", "Select", "Filter", "View", "Window", "More",
};
constexpr std::array<std::string_view, kMenuCount> kTurkish{
    "Dosya", "Düzen", "Araçlar", "Görüntü", "Katman", "Seç", "Filtre", "Görünüm", "Pencere", "Daha Fazla",
};

}  // namespace

const std::array<std::string_view, kMenuCount>& menu_titles(MenuLanguage language) {
    return language == MenuLanguage::Turkish ? kTurkish : kEnglish;
}

std::optional<std::size_t> menu_title_index(MenuLanguage language, std::string_view text) {
    // Folds A to Z only, one byte at a time: in Turkish "DüZEN" finds index 1, while "DÜZEN" finds
    // nothing.
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    const auto& titles = menu_titles(language);
    for (std::size_t i = 0; i < titles.size(); ++i)
        if (std::ranges::equal(titles[i], text, {}, fold, fold)) return i;
    return std::nullopt;
}

}  // namespace mesk::ordra_gui
