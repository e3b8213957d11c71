#include "mesk/support/files.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace mesk::files {

namespace fs = std::filesystem;

namespace {
std::string errno_text() { return std::strerror(errno); }
std::string errno_text(int error) { return std::strerror(error); }

fs::path temp_beside(const fs::path& target) {
    std::random_device rd;
    auto name = fmt::format(".{}.{:08x}.tmp", target.filename().string(), rd());
    return target.parent_path() / name;
}

// The file a save really replaces: a symbolic link is followed to what it
// names (which may not exist yet), so the link itself survives the save.
std::expected<fs::path, int> resolve_links(const fs::path& path) {
    fs::path p = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        std::error_code ec;
        fs::path link = fs::read_symlink(p, ec);
        if (ec) return std::unexpected(ec.value());
        p = link.is_absolute() ? link : p.parent_path() / link;
    }
    return std::unexpected(ELOOP);
}

// The mode a newly created file gets: 0666 less the process umask, read
// without changing it (umask() would, for every thread).
mode_t new_file_mode() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(0666 & ~std::stoul(line.substr(6), nullptr, 8));
    return 0644;
}

// Gives the temporary file the owner and mode of the file it replaces (or a
// new file's mode), before any byte is written. A change of owner is only
// allowed to privileged users; without it the group alone is tried, then the
// file keeps ours, as any program writing a new file would.
void take_over_identity(int fd, const fs::path& target) {
    struct stat old {};
    if (::stat(target.c_str(), &old) != 0) {
        (void)::fchmod(fd, new_file_mode());
        return;
    }
    struct stat mine {};
    if (::fstat(fd, &mine) == 0 && (mine.st_uid != old.st_uid || mine.st_gid != old.st_gid))
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    (void)::fchmod(fd, old.st_mode & 07777);
}

void sync_folder(const fs::path& folder) {
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    (void)::fsync(dir);
    ::close(dir);
}
}  // namespace

std::expected<void, std::string> atomic_write_with(
    const fs::path& path, const std::function<std::expected<void, std::string>(std::FILE*)>& writer) {
    const auto target = resolve_links(path);
    if (!target) return std::unexpected(fmt::format("Failed to write {}: {}", path.string(), errno_text(target.error())));
    const fs::path tmp = temp_beside(*target);
    // Private until it takes the old file's mode: nobody can open it early.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return std::unexpected(fmt::format("Failed to create {}: {}", tmp.string(), errno_text()));
    take_over_identity(fd, *target);
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        const int error = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        return std::unexpected(fmt::format("Failed to create {}: {}", tmp.string(), errno_text(error)));
    }
    // From here on every way out removes the temporary file: an error text, a
    // failed flush (a full disk, a file size limit) or an exception.
    std::expected<void, std::string> result;
    try {
        result = writer(f);
    } catch (...) {
        std::fclose(f);
        ::unlink(tmp.c_str());
        throw;
    }
    const auto fail = [&] { result = std::unexpected(fmt::format("Failed to write {}: {}", path.string(), errno_text())); };
    if (result && std::fflush(f) != 0) fail();
    if (result && std::ferror(f)) {
        if (errno == 0) errno = EIO;
        fail();
    }
    if (result && ::fsync(::fileno(f)) != 0) fail();
    if (std::fclose(f) != 0 && result) fail();
    if (!result) {
        ::unlink(tmp.c_str());
        return result;
    }
    if (::rename(tmp.c_str(), target->c_str()) != 0) {
        const int error = errno;
        ::unlink(tmp.c_str());
        return std::unexpected(fmt::format("Failed to replace {}: {}", path.string(), errno_text(error)));
    }
    sync_folder(target->parent_path());
    return {};
}

std::expected<void, std::string> atomic_write(const fs::path& path, std::span<const std::uint8_t> bytes) {
    return atomic_write_with(path, [&](std::FILE* f) -> std::expected<void, std::string> {
        if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
            return std::unexpected(fmt::format("Failed to write {}: {}", path.string(), errno_text()));
        return {};
    });
}

std::expected<void, std::string> atomic_write(const fs::path& path, std::string_view bytes) {
    return atomic_write(path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::expected<std::vector<std::uint8_t>, std::string> read_file(const fs::path& path, std::uint64_t max_bytes) {
    std::error_code ec;
    auto st = fs::status(path, ec);
    if (ec || !fs::exists(st)) return std::unexpected(fmt::format("File not found: {}", path.string()));
    if (!fs::is_regular_file(st)) return std::unexpected(fmt::format("Not a regular file: {}", path.string()));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::unexpected(fmt::format("Failed to open {}: {}", path.string(), errno_text()));
    std::vector<std::uint8_t> out;
    const auto size = fs::file_size(path, ec);
    if (!ec && size > max_bytes) {
        std::fclose(f);
        return std::unexpected(fmt::format("File too large: {} ({} bytes, limit {})", path.string(), size, max_bytes));
    }
    if (!ec) out.reserve(static_cast<std::size_t>(size));
    unsigned char buf[65536];
    for (;;) {
        const std::size_t n = std::fread(buf, 1, sizeof buf, f);
        if (n > 0) {
            if (out.size() + n > max_bytes) {
                std::fclose(f);
                return std::unexpected(fmt::format("File too large: {} (limit {} bytes)", path.string(), max_bytes));
            }
            out.insert(out.end(), buf, buf + n);
        }
        if (n < sizeof buf) break;
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return std::unexpected(fmt::format("Failed to read {}", path.string()));
    return out;
}

std::expected<std::string, std::string> read_text_file(const fs::path& path, std::uint64_t max_bytes) {
    auto bytes = read_file(path, max_bytes);
    if (!bytes) return std::unexpected(bytes.error());
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace mesk::files
