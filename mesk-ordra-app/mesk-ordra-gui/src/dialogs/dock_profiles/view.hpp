#pragma once
// The Dock Layout Profiles dialog: the saved profiles with Apply, rename and
// delete, a field to save the current dock under a new name, and Close.
// Not a DialogKind: App stacks it while the profiles dialog is open.

#include "dialogs/kit/frame.hpp"

#include <mesk/ui/fwd.hpp>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mesk::ordra_gui::dialogs::dock_profiles {

// The rename field's widget id, for focusing it when a rename starts.
inline constexpr std::string_view kRenameFieldId = "dock-profile-rename";

struct Input : Frame {
    // The profile names, in settings order.
    std::span<const std::string> names;
    // The name applied or saved last: every row of that name reads "✓ Applied".
    std::optional<std::string_view> applied;
    std::string_view new_name;
    // A rename in progress: that row shows a field with the text instead of
    // the name.
    std::optional<std::size_t> renaming;
    std::string_view rename_text;
};

ui::Element view(const Input& input);

}  // namespace mesk::ordra_gui::dialogs::dock_profiles
