#include "menus/menu_model.hpp"

#include "menus/menu_builders.hpp"

namespace mesk::ordra_gui::menus {

std::vector<Menu> build_menu_model(std::span<const RecentFileEntry> recent_files, const MenuFacts& facts,
                                   MenuLanguage language) {
    std::vector<std::vector<MenuItem>> items;
    items.reserve(kMenuCount);
    items.push_back(detail::file_menu(recent_files));
    items.push_back(detail::edit_menu(facts));
    items.push_back(detail::tools_menu());
    items.push_back(detail::image_menu(facts.document_shown, facts.editable_raster_layer));
    items.push_back(detail::layer_menu(facts));
    items.push_back(detail::select_menu(facts));
    items.push_back(detail::filter_menu());
    items.push_back(detail::view_menu());
    items.push_back(detail::window_menu());
    items.push_back(detail::more_menu());

    // Tidying comes last, so the builders may place separators and headings
    // without looking at what follows them.
    // Over the welcome placeholder nothing acts on the blank document behind it.
    if (!facts.document_shown)
        for (auto& menu : items)
            for (MenuItem& item : menu)
                if (item.command && item.command->needs_document()) item.enabled = false;
    const auto& titles = menu_titles(language);
    std::vector<Menu> model;
    model.reserve(kMenuCount);
    for (std::size_t i = 0; i < kMenuCount; ++i)
        model.push_back(Menu{std::string(titles[i]), tidy_separators(std::move(items[i]))});
    return model;
}

}  // namespace mesk::ordra_gui::menus
