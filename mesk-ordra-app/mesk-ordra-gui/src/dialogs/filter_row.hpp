#pragma once
// The filter row behind a live form kind, for the code that builds forms and
// lists from the rows (mesk/filter/catalogue.hpp). Kept apart from
// filter_dialog_kind.hpp, which nearly every file includes.

#include "dialogs/filter_dialog_kind.hpp"

namespace mesk::filter {
struct FilterRow;
}

namespace mesk::ordra_gui {

// The row whose kind number is `kind`; null for None.
const filter::FilterRow* filter_row(FilterDialogKind kind);

}  // namespace mesk::ordra_gui
