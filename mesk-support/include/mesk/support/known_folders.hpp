#pragma once
// The per-user folders the editor keeps files in, mapped to the XDG base and
// user directories. Everything comes from the environment ($HOME,
// $XDG_CONFIG_HOME, $XDG_DATA_HOME, $XDG_PICTURES_DIR, ...), so tests point
// them at a scratch folder and never touch the real home.

#include <filesystem>
#include <optional>

namespace mesk::known_folders {

enum class Folder {
    RoamingAppData,  // $XDG_CONFIG_HOME, else $HOME/.config
    LocalAppData,    // $XDG_DATA_HOME, else $HOME/.local/share
    Pictures,        // $XDG_PICTURES_DIR, user-dirs.dirs, else $HOME/Pictures
    Desktop,
    Documents,
    Downloads,
    Profile,  // $HOME
    Videos,   // $XDG_VIDEOS_DIR, user-dirs.dirs, else $HOME/Videos
};

// The folder's path, or nothing when neither its variable nor $HOME is set.
// The folder is not created.
std::optional<std::filesystem::path> get(Folder folder);

}  // namespace mesk::known_folders
