/*
 * Keeps two small JSON files in the config directory, one for the colours and one for the recent
 * files. Saving turns the values into text and writes the file whole; loading reads at most a
 * fixed size, parses, then cuts lists that are too long. No failure reaches the caller as an
 * error: a load gives nothing or an empty list instead. The colour functions log what went wrong,
 * the recent-file ones stay silent.
 */
#include "app/app.hpp"
#include "persist/persisted_files.hpp"
#include <mesk/support/files.hpp>
#include <mesk/support/json.hpp>
#include <mesk/support/log.hpp>

#include <system_error>

namespace mesk::json {

// The quoted names are the keys in the file. Changing one would leave values already saved under
// the old key unread.
MESK_JSON_RECORD(mesk::ordra_gui::PersistedColors, "struct PersistedColors", field<&T::fg>("fg", Absent::Default),
                 field<&T::bg>("bg", Absent::Default), field<&T::recent>("recent", Absent::Default));

MESK_JSON_RECORD(mesk::ordra_gui::RecentFileEntry, "struct RecentFileEntry", field<&T::path>("path"),
                 field<&T::name>("name"));

}  // namespace mesk::json

namespace mesk::ordra_gui {

namespace {

// Settings files are small; anything bigger is not ours.
constexpr std::uint64_t kMaxFileBytes = 4u << 20;

// Lowest byte first: 0xFF0000FF gives red 255, green 0, blue 0, alpha 255.
Rgba8 unpack(std::uint32_t c) {
    return {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16), std::uint8_t(c >> 24)};
}

}  // namespace

void save_persisted_colors(std::uint32_t primary, std::uint32_t secondary, const std::vector<std::uint32_t>& recent) {
    const std::filesystem::path path = config_dir() / "colors.json";
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // A directory that already exists sets no error, so this stops only when there is nowhere to
    // write.
    if (ec) {
        log::warn(kAppLogTarget, "Failed to create color persistence directory {}: {}", path.parent_path().string(),
                  ec.message());
        return;
    }
    PersistedColors colors{unpack(primary), unpack(secondary), {}};
    colors.recent.reserve(recent.size());
    // The list is saved at its full length and in its order; the limit is applied on loading.
    for (std::uint32_t c : recent) colors.recent.push_back(unpack(c));
    const std::string text = json::to_text(colors, json::Writer::Layout::Pretty);
    if (auto written = files::atomic_write(path, text); !written)
        log::warn(kAppLogTarget, "Failed to write persisted colors at {}: {}", path.string(), written.error());
}

std::optional<PersistedColors> load_persisted_colors() {
    const std::filesystem::path path = config_dir() / "colors.json";
    std::error_code ec;
    // No file yet is a normal start and passes without a warning. If the check itself fails, the
    // read below is still tried, and its failure is logged.
    if (!std::filesystem::exists(path, ec) && !ec) return std::nullopt;
    auto text = files::read_text_file(path, kMaxFileBytes);
    if (!text) {
        log::warn(kAppLogTarget, "Failed to read persisted colors at {}: {}", path.string(), text.error());
        return std::nullopt;
    }
    auto colors = json::from_text<PersistedColors>(*text);
    if (!colors) {
        log::warn(kAppLogTarget, "Failed to parse persisted colors at {}: {}. Using defaults.", path.string(),
                  json::error_message(colors.error()));
        return std::nullopt;
    }
    // A longer list than the program keeps came from elsewhere: its oldest
    // entries go, as they would at the next push.
    if (colors->recent.size() > kMaxRecentColors) colors->recent.resize(kMaxRecentColors);
    // Moved out of the parse result, so the list is not copied.
    return std::move(*colors);
}

// The order is kept as given, and it matters: loading cuts from the end, so the entries to keep
// longest must come first.
void save_recent_files(const std::vector<RecentFileEntry>& entries) {
    const std::filesystem::path path = config_dir() / "recent_files.json";
    (void)files::atomic_write(path, json::to_text(entries, json::Writer::Layout::Pretty));
}

std::vector<RecentFileEntry> load_recent_files() {
    auto text = files::read_text_file(config_dir() / "recent_files.json", kMaxFileBytes);
    // A missing file and an unreadable one look the same to the caller: an empty list.
    if (!text) return {};
    auto entries = json::from_text<std::vector<RecentFileEntry>>(*text);
    if (!entries) return {};
    // The File menu lists every entry: no more than the program keeps.
    if (entries->size() > kMaxRecentFiles) entries->resize(kMaxRecentFiles);
    return std::move(*entries);
}

}  // namespace mesk::ordra_gui
