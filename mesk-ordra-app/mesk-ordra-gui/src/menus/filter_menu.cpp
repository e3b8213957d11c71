// The Filter menu: the filter rows that have a menu entry, under their
// section headings in section order, the same in every build. Every leaf is
// enabled and names its filter by id (or by its form's alias); the kind tells
// the dispatch whether to open the filter's form or apply a fixed preset at
// once.
#include "menus/menu_builders.hpp"

#include <mesk/filter/catalogue.hpp>

namespace mesk::ordra_gui::menus::detail {

namespace {

using K = MenuAction::Kind;

K action_kind(filter::MenuUse use) {
    using U = filter::MenuUse;
    switch (use) {
    case U::Form: return K::Filter;
    case U::Pixelate: return K::PixelateFilter;
    case U::Restore: return K::RestoreFilter;
    case U::Noise: return K::NoiseFilter;
    case U::Color: return K::ColorFilter;
    case U::Stylize: return K::StylizeFilter;
    case U::Texture: return K::TextureFilter;
    }
    return K::Filter;
}

}  // namespace

std::vector<MenuItem> filter_menu() {
    std::vector<MenuItem> items;
    for (std::uint8_t s = 1; s < filter::kMenuSectionCount; ++s) {
        const auto section = static_cast<filter::MenuSection>(s);
        bool headed = false;
        for (const filter::FilterRow& row : filter::catalogue()) {
            if (row.menu.section != section) continue;
            if (!headed) {
                if (!items.empty()) items.push_back(separator());
                items.push_back(heading(filter::name_of(section)));
                headed = true;
            }
            const std::string_view label = row.menu.label.empty() ? row.name : row.menu.label;
            const std::string_view id = row.menu.by_alias ? row.form.alias : row.id;
            items.push_back(MenuItem::action(label, "", MenuAction::filter(action_kind(row.menu.use), std::string(id))));
        }
    }
    return items;
}

}  // namespace mesk::ordra_gui::menus::detail
