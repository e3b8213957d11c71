/*
 * Translates between the dialog kinds and the rows of the filter catalogue. Names and ids are read
 * from the catalogue through a table indexed by kind, and an id is turned back into a kind by
 * searching the rows.
 */
#include "dialogs/filter_dialog_kind.hpp"
#include "dialogs/filter_row.hpp"

#include <mesk/filter/catalogue.hpp>
#include <mesk/support/log.hpp>

#include <array>

namespace mesk::ordra_gui {

namespace {

using filter::FilterRow;

// The row of each kind, in kind order, from the kind numbers of the filter rows.
const std::array<const FilterRow*, kFilterDialogKindCount>& rows_by_kind() {
    // Built once, on the first call. A kind without a row stays null, and if two rows share a kind
    // the later one wins. The table holds pointers, so the catalogue's rows must stay where they
    // are.
    static const auto rows = [] {
        std::array<const FilterRow*, kFilterDialogKindCount> by_kind{};
        for (const FilterRow& row : filter::catalogue())
            if (row.form.kind >= 0 && row.form.kind < kFilterDialogKindCount)
                by_kind[static_cast<std::size_t>(row.form.kind)] = &row;
        return by_kind;
    }();
    return rows;
}

}  // namespace

const filter::FilterRow* filter_row(FilterDialogKind kind) {
    const auto index = static_cast<std::size_t>(kind);
    // None is 25 and so falls outside the table; it gives null, as a kind without a row does, and
    // callers must check for that.
    return index < kFilterDialogKindCount ? rows_by_kind()[index] : nullptr;
}

std::string_view display_name(FilterDialogKind kind) {
    const FilterRow* row = filter_row(kind);
    return row ? row->name : std::string_view{};
}

std::string_view filter_id(FilterDialogKind kind) {
    const FilterRow* row = filter_row(kind);
    return row ? row->id : std::string_view{};
}

FilterDialogKind from_filter_id(std::string_view id) {
    // Ids are tried before aliases, so a row's own id wins over another row's equal alias. A
    // negative kind marks a row without a form here, and the search then goes on to the aliases.
    const FilterRow* row = filter::find_filter_row(id);
    if (row && row->form.kind >= 0) return static_cast<FilterDialogKind>(row->form.kind);
    for (const FilterRow& other : filter::catalogue())
        if (other.form.kind >= 0 && !other.form.alias.empty() && other.form.alias == id)
            return static_cast<FilterDialogKind>(other.form.kind);
    log::warn("mesk_ordra_gui::app", "Unknown filter_id: {}, defaulting to GaussianBlur", id);
    return FilterDialogKind::GaussianBlur;
}

}  // namespace mesk::ordra_gui
