#include "document/file_stamp.hpp"

#include <sys/stat.h>

#include <system_error>

namespace mesk::ordra_gui {

std::optional<FileStamp> stamp_of(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    // Device and inode tell a file replaced by a rename (as every save here
    // replaces one) even when its size and time happen to match.
    return FileStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                     static_cast<std::uint64_t>(st.st_size),
                     static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

bool changed_on_disk(const std::filesystem::path& path, const std::optional<FileStamp>& known) {
    if (!known) return false;
    const auto now = stamp_of(path);
    return now && *now != *known;
}

std::filesystem::path canonical_or_same(const std::filesystem::path& path) {
    std::error_code ec;
    auto resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    return ec ? path.lexically_normal() : resolved;
}

}  // namespace mesk::ordra_gui
