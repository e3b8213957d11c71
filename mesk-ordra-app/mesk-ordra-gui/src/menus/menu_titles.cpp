#include "menus/menu_titles.hpp"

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

}  // namespace mesk::ordra_gui
