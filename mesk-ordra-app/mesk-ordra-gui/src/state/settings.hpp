#pragma once
// The settings record (read from settings.json at start-up, written after
// each change), the Preferences dialog's page and the Dock Layout Profiles
// dialog.

#include "settings/app_settings.hpp"

#include <mesk/ui/geometry.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

namespace mesk::ordra_gui::state {

struct Settings {
    AppSettings settings;
    // The page the Preferences dialog shows; not saved.
    std::size_t preferences_tab = 0;
    // The Dock Layout Profiles dialog: shown while set; the new-profile name
    // field; the profile being renamed and its field; the profile last saved
    // or applied (marked in the list, not saved).
    bool dock_profiles_open = false;
    std::string new_dock_profile_name;
    std::optional<std::size_t> dock_profile_rename;
    std::string dock_profile_rename_text;
    std::optional<std::string> active_dock_profile;
};

}  // namespace mesk::ordra_gui::state
