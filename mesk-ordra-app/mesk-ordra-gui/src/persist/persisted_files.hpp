#pragma once
// colors.json and recent_files.json in the application folder: the user's
// colours and recently used files, written on every change and read once at
// start-up.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mesk::ordra_gui {

struct RecentFileEntry;

using Rgba8 = std::array<std::uint8_t, 4>;

struct PersistedColors {
    std::optional<Rgba8> fg;
    std::optional<Rgba8> bg;
    std::vector<Rgba8> recent;  // newest first
};

inline constexpr std::size_t kMaxRecentColors = 40;
inline constexpr std::size_t kMaxRecentFiles = 20;

// Writes colors.json; failures are logged and otherwise ignored.
void save_persisted_colors(std::uint32_t primary, std::uint32_t secondary, const std::vector<std::uint32_t>& recent);
// colors.json, or nothing when it is missing or invalid (logged unless missing).
std::optional<PersistedColors> load_persisted_colors();

// Writes recent_files.json; failures are ignored.
void save_recent_files(const std::vector<RecentFileEntry>& entries);
// The stored list; empty when the file is missing or invalid.
std::vector<RecentFileEntry> load_recent_files();

}  // namespace mesk::ordra_gui
