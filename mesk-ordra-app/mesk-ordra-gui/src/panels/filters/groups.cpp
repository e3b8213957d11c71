// The Filters panel's groups, read from the filter rows: each live form
// stands in its row's group at its row's place.
#include "panels/filters/view.hpp"

#include <mesk/filter/catalogue.hpp>

#include <algorithm>
#include <vector>

namespace mesk::ordra_gui::panels::filters {

std::span<const Group> groups() {
    struct Built {
        std::vector<std::vector<FilterDialogKind>> kinds;
        std::vector<Group> groups;
    };
    static const Built built = [] {
        Built b;
        b.kinds.resize(filter::kCategoryCount);
        for (std::uint8_t c = 1; c < filter::kCategoryCount; ++c) {
            std::vector<const filter::FilterRow*> rows;
            for (const filter::FilterRow& row : filter::catalogue())
                if (row.form.kind >= 0 && row.form.group == static_cast<filter::Category>(c)) rows.push_back(&row);
            std::ranges::sort(rows, {}, [](const filter::FilterRow* r) { return r->form.place; });
            for (const filter::FilterRow* row : rows) b.kinds[c].push_back(static_cast<FilterDialogKind>(row->form.kind));
            b.groups.push_back({filter::name_of(static_cast<filter::Category>(c)), b.kinds[c]});
        }
        return b;
    }();
    return built.groups;
}

}  // namespace mesk::ordra_gui::panels::filters
