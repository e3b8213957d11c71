/*
 * Resolves a folder identifier to an absolute path from the environment, with conventional
 * locations under HOME as the last resort. The config and data folders check one XDG variable and
 * then a fixed subdirectory of home. The user folders go through user_dir, which also consults
 * user-dirs.dirs between those two steps. Nothing is created or checked for existence, and an
 * empty optional means no absolute base could be found.
 */
#include "mesk/support/known_folders.hpp"

#include <cstdlib>
#include <fstream>
#include <string>

namespace mesk::known_folders {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> env_path(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') return std::nullopt;
    fs::path p(v);
    if (!p.is_absolute()) return std::nullopt;  // XDG: relative paths are invalid
    return p;
}

std::optional<fs::path> home() { return env_path("HOME"); }

// Reads XDG_<NAME>_DIR from $XDG_CONFIG_HOME/user-dirs.dirs ("$HOME/Pictures" form).
std::optional<fs::path> user_dir_from_file(const std::string& key) {
    auto config = env_path("XDG_CONFIG_HOME");
    if (!config) {
        auto h = home();
        if (!h) return std::nullopt;
        config = *h / ".config";
    }
    // A missing or unreadable file needs no check: the first getline fails and the function
    // returns nullopt, so user_dir goes on to its fallback.
    std::ifstream in(*config / "user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        if (!line.starts_with(key + "=")) continue;
        std::string value = line.substr(key.size() + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (value.starts_with("$HOME")) {
            auto h = home();
            if (!h) return std::nullopt;
            // For "$HOME/Pictures" this leaves "/Pictures". The leading slashes must go, because
            // appending an absolute path with operator/ would discard the home directory. A bare
            // "$HOME" or "$HOME/" yields home itself.
            std::string rest = value.substr(5);
            while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
            return rest.empty() ? *h : *h / rest;
        }
        fs::path p(value);
        // A relative value is skipped and the scan goes on, so a later line with the same key can
        // still supply the folder.
        if (p.is_absolute()) return p;
    }
    return std::nullopt;
}

std::optional<fs::path> user_dir(const char* key, const char* fallback) {
    if (auto p = env_path(key)) return p;
    if (auto p = user_dir_from_file(key)) return p;
    auto h = home();
    if (!h) return std::nullopt;
    return *h / fallback;
}

}  // namespace

std::optional<fs::path> get(Folder folder) {
    switch (folder) {
        case Folder::RoamingAppData: {
            if (auto p = env_path("XDG_CONFIG_HOME")) return p;
            auto h = home();
            return h ? std::optional(*h / ".config") : std::nullopt;
        }
        case Folder::LocalAppData: {
            if (auto p = env_path("XDG_DATA_HOME")) return p;
            auto h = home();
            return h ? std::optional(*h / ".local" / "share") : std::nullopt;
        }
        case Folder::Pictures: return user_dir("XDG_PICTURES_DIR", "Pictures");
        case Folder::Desktop: return user_dir("XDG_DESKTOP_DIR", "Desktop");
        case Folder::Documents: return user_dir("XDG_DOCUMENTS_DIR", "Documents");
        case Folder::Downloads: return user_dir("XDG_DOWNLOAD_DIR", "Downloads");
        case Folder::Profile: return home();
        case Folder::Videos: return user_dir("XDG_VIDEOS_DIR", "Videos");
    }
    return std::nullopt;
}

}  // namespace mesk::known_folders
