// Keeping unusable settings files and logging failed saves once.
#include "settings/bad_file.hpp"
#include "settings/app_settings.hpp"

#include <mesk/support/log.hpp>

#include <mutex>
#include <set>
#include <system_error>

namespace mesk::ordra_gui::settings_detail {

namespace {

// Both sets are touched on the GUI thread only; the mutex keeps tests that
// save from other threads honest.
std::mutex g_mutex;
std::set<std::filesystem::path> g_bad_files;
std::set<std::string> g_logged_errors;

}  // namespace

void remember_bad_file(const std::filesystem::path& path) {
    const std::lock_guard lock(g_mutex);
    g_bad_files.insert(path);
}

void keep_bad_file(const std::filesystem::path& path) {
    {
        const std::lock_guard lock(g_mutex);
        if (g_bad_files.erase(path) == 0) return;
    }
    std::filesystem::path copy = path;
    copy += ".bad";
    std::error_code ec;
    if (std::filesystem::exists(copy, ec) || ec) {
        log::warn(kSettingsLogTarget, "{} could not be used and is replaced; {} is kept from before", path.string(),
                  copy.string());
        return;
    }
    std::filesystem::copy_file(path, copy, ec);
    if (ec) {
        log::warn(kSettingsLogTarget, "Failed to keep the unusable {} as {}: {}", path.string(), copy.string(),
                  ec.message());
        return;
    }
    log::warn(kSettingsLogTarget, "{} could not be used; it is kept as {}", path.string(), copy.string());
}

void warn_once(const std::string& text) {
    {
        const std::lock_guard lock(g_mutex);
        if (!g_logged_errors.insert(text).second) return;
    }
    log::warn(kSettingsLogTarget, "{}", text);
}

}  // namespace mesk::ordra_gui::settings_detail
