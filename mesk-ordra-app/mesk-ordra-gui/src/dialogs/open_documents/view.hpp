#pragma once
// The Open Documents list: one row per open document, the active one marked,
// unsaved ones starred; a row makes its document active.

#include "dialogs/kit/frame.hpp"

#include <mesk/ui/fwd.hpp>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace mesk::ordra_gui::dialogs::open_documents {

struct Entry {
    std::string_view name;
    bool unsaved = false;
};

struct Input : Frame {
    std::span<const Entry> entries;
    std::size_t active = 0;
};

// "● name" for the active entry, "  name" otherwise; " *" when unsaved.
std::string row_label(const Entry& entry, bool active);
ui::Element view(const Input& input);

}  // namespace mesk::ordra_gui::dialogs::open_documents
