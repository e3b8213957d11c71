#pragma once
// What a file on disk was when a tab read or wrote it: enough to tell that
// another program (or another tab) has replaced or changed it since.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace mesk::ordra_gui {

struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of the file `path` names (links followed); none when there is
// no such file.
std::optional<FileStamp> stamp_of(const std::filesystem::path& path);

// Whether the file at `path` is no longer the one stamped `known`: it was
// written or replaced since. A file that is gone, or a tab that never took a
// stamp, holds nothing a save could lose.
bool changed_on_disk(const std::filesystem::path& path, const std::optional<FileStamp>& known);

// The path with links and "." / ".." resolved as far as it exists, so that
// two spellings of one file compare equal.
std::filesystem::path canonical_or_same(const std::filesystem::path& path);

}  // namespace mesk::ordra_gui
