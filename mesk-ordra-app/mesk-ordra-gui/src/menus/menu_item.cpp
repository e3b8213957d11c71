#include "menus/menu_item.hpp"

#include <utility>

namespace mesk::ordra_gui {

MenuItem MenuItem::action(std::string_view label, std::string_view shortcut, MenuAction command) {
    return MenuItem{std::string(label), std::string(shortcut), std::move(command), true, false, MenuItemKind::Action};
}

namespace menus {

std::vector<MenuItem> tidy_separators(std::vector<MenuItem> items) {
    const auto is = [](const MenuItem& item, MenuItemKind kind) { return item.kind == kind; };

    // Headings with an empty section. One item of look-ahead in the input:
    // of several headings in a row only the last can stay.
    std::vector<MenuItem> sections;
    sections.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (is(items[i], MenuItemKind::Heading)) {
            const bool last = i + 1 == items.size();
            if (last || is(items[i + 1], MenuItemKind::Heading) || is(items[i + 1], MenuItemKind::Separator)) continue;
        }
        sections.push_back(std::move(items[i]));
    }

    // Leading and doubled separators.
    std::vector<MenuItem> kept;
    kept.reserve(sections.size());
    for (MenuItem& item : sections) {
        if (is(item, MenuItemKind::Separator) && (kept.empty() || is(kept.back(), MenuItemKind::Separator))) continue;
        kept.push_back(std::move(item));
    }

    // Trailing separators.
    while (!kept.empty() && is(kept.back(), MenuItemKind::Separator)) kept.pop_back();
    return kept;
}

}  // namespace menus
}  // namespace mesk::ordra_gui
