// Keeping unusable settings files and logging failed saves once.
#include "settings/bad_file.hpp"
#include "settings/app_settings.hpp"

#include <mesk/support/files.hpp>
#include <mesk/support/log.hpp>

#include <mutex>
#include <set>
#include <system_error>

namespace mesk::ordra_gui::settings_detail {

namespace {

// The copies compared byte for byte are settings files: anything larger is
// taken as different.
constexpr std::uint64_t kMaxComparedBytes = 256u << 20;
// Names tried before giving up (a folder full of copies is someone's doing).
constexpr int kMaxCopies = 1000;

// Touched on the GUI thread only; the mutex keeps tests that save from other
// threads honest.
std::mutex g_mutex;
std::set<std::string> g_logged_errors;

std::filesystem::path copy_name(const std::filesystem::path& path, int n) {
    std::filesystem::path copy = path;
    copy += n == 1 ? std::string(".bad") : ".bad." + std::to_string(n);
    return copy;
}

}  // namespace

std::optional<std::filesystem::path> keep_bad_file(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    const auto bytes = files::read_file(path, kMaxComparedBytes);
    for (int n = 1; n <= kMaxCopies; ++n) {
        const std::filesystem::path copy = copy_name(path, n);
        if (std::filesystem::exists(copy, ec) || ec) {
            // The same file read again (the next start before any save) is kept already.
            if (bytes && files::read_file(copy, kMaxComparedBytes) == bytes) return copy;
            continue;
        }
        std::filesystem::copy_file(path, copy, ec);
        if (ec) {
            log::warn(kSettingsLogTarget, "Failed to keep the unusable {} as {}: {}", path.string(), copy.string(),
                      ec.message());
            return std::nullopt;
        }
        log::warn(kSettingsLogTarget, "{} could not be used; it is kept as {}", path.string(), copy.string());
        return copy;
    }
    log::warn(kSettingsLogTarget, "{} could not be used and is not kept: {} copies exist already", path.string(),
              kMaxCopies);
    return std::nullopt;
}

void warn_once(const std::string& text) {
    {
        const std::lock_guard lock(g_mutex);
        if (!g_logged_errors.insert(text).second) return;
    }
    log::warn(kSettingsLogTarget, "{}", text);
}

}  // namespace mesk::ordra_gui::settings_detail
