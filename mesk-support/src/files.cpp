#include "mesk/support/files.hpp"
#include "mesk/support/progress.hpp"

#include <fmt/format.h>

#include "mesk/support/large_buffer.hpp"
#include "mesk/support/parallel.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <new>
#include <random>
#include <string_view>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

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

// Whether `name` is one temp_beside gives for a file called `target_name`.
bool temp_name_of(std::string_view name, std::string_view target_name) {
    constexpr std::size_t kHex = 8;
    constexpr std::string_view kTail = ".tmp";
    if (name.size() != 1 + target_name.size() + 1 + kHex + kTail.size()) return false;
    if (name.front() != '.' || name.substr(1, target_name.size()) != target_name) return false;
    std::string_view rest = name.substr(1 + target_name.size());
    if (rest.front() != '.' || !rest.ends_with(kTail)) return false;
    const std::string_view hex = rest.substr(1, kHex);
    return std::ranges::all_of(hex, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Same file: the descriptor and the name still meet (nobody removed or
// replaced the name meanwhile).
bool still_named(int fd, const fs::path& name) {
    struct stat open_file {};
    struct stat named {};
    return ::fstat(fd, &open_file) == 0 && ::lstat(name.c_str(), &named) == 0 && open_file.st_dev == named.st_dev &&
           open_file.st_ino == named.st_ino;
}

// A new temporary file beside `target`, created and locked: the lock tells
// remove_stale_temporaries that a save owns it. Two descriptors of one open
// file: `fd` for the writer, `lock` kept until the temporary file is renamed
// or removed (closing the writer's alone keeps the lock).
struct OwnedTemp {
    fs::path path;
    int fd = -1;
    int lock = -1;
};

std::expected<OwnedTemp, int> create_owned_temp(const fs::path& target) {
    for (int attempt = 0;; ++attempt) {
        OwnedTemp t{temp_beside(target)};
        // Private until it takes the old file's mode: nobody can open it early.
        t.fd = ::open(t.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (t.fd < 0) {
            if (errno == EEXIST && attempt < 8) continue;
            return std::unexpected(errno);
        }
        // A cleaner that found the file between its creation and this lock
        // has removed it: start again under another name.
        if (::flock(t.fd, LOCK_EX | LOCK_NB) == 0 && still_named(t.fd, t.path)) {
            t.lock = ::fcntl(t.fd, F_DUPFD_CLOEXEC, 0);
            if (t.lock >= 0) return t;
        }
        const int error = errno;
        ::close(t.fd);
        if (attempt >= 8) return std::unexpected(error ? error : EAGAIN);
    }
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
    // What an interrupted save of this file left behind goes first.
    (void)remove_stale_temporaries(*target);
    auto owned = create_owned_temp(*target);
    if (!owned) {
        return std::unexpected(fmt::format("Failed to create a temporary file beside {}: {}", target->string(),
                                           errno_text(owned.error())));
    }
    const fs::path& tmp = owned->path;
    const int fd = owned->fd;
    // Removes the temporary file if it is still there, then gives up the lock.
    struct Release {
        const OwnedTemp& t;
        bool remove = true;
        ~Release() {
            if (remove) ::unlink(t.path.c_str());
            ::close(t.lock);
        }
    } release{*owned};
    take_over_identity(fd, *target);
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        const int error = errno;
        ::close(fd);
        return std::unexpected(fmt::format("Failed to create {}: {}", tmp.string(), errno_text(error)));
    }
    // From here on every way out removes the temporary file: an error text, a
    // failed flush (a full disk, a file size limit) or an exception.
    std::expected<void, std::string> result;
    try {
        result = writer(f);
    } catch (...) {
        std::fclose(f);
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
    // A save stopped on request leaves the old file as it was: the rename is
    // the point of no return.
    if (result && progress::stop_requested()) result = std::unexpected(std::string(progress::kStoppedText));
    if (!result) return result;
    if (::rename(tmp.c_str(), target->c_str()) != 0) {
        const int error = errno;
        return std::unexpected(fmt::format("Failed to replace {}: {}", path.string(), errno_text(error)));
    }
    release.remove = false;
    sync_folder(target->parent_path());
    return {};
}

std::size_t remove_stale_temporaries(const fs::path& path) {
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    const std::string name = path.filename().string();
    if (name.empty()) return 0;
    std::size_t removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path candidate = it->path();
        if (!temp_name_of(candidate.filename().string(), name)) continue;
        const int fd = ::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        // A save that runs holds the lock: its file stays. One that was
        // interrupted holds nothing any more.
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            still_named(fd, candidate) && ::unlink(candidate.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

std::expected<void, std::string> atomic_write(const fs::path& path, std::span<const std::uint8_t> bytes) {
    return atomic_write_with(path, [&](std::FILE* f) -> std::expected<void, std::string> {
        // In pieces, so that a watched save shows its progress and can stop.
        constexpr std::size_t kPiece = std::size_t{4} << 20;
        const progress::Handle watch = progress::here();
        for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
            if (watch.stop_requested()) return std::unexpected(std::string(progress::kStoppedText));
            const std::size_t n = std::min(kPiece, bytes.size() - at);
            if (std::fwrite(bytes.data() + at, 1, n, f) != n)
                return std::unexpected(fmt::format("Failed to write {}: {}", path.string(), errno_text()));
            watch.report(at + n, bytes.size());
        }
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

FileBytes::FileBytes(FileBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
    if (this != &other) {
        FileBytes gone(std::move(*this));
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, 0);
    }
    return *this;
}

FileBytes::~FileBytes() {
    if (data_) ::munmap(data_, mapped_);
}

void FileBytes::release(std::span<const std::uint8_t> part) noexcept {
    if (!data_ || part.empty() || part.data() < data_ || part.data() + part.size() > data_ + size_) return;
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGE_SIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(part.data());
    const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
    const std::uintptr_t last = (begin + part.size()) & ~(page - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

std::expected<FileBytes, std::string> read_file_bytes(const fs::path& path, std::uint64_t max_bytes) {
    std::error_code ec;
    auto st = fs::status(path, ec);
    if (ec || !fs::exists(st)) return std::unexpected(fmt::format("File not found: {}", path.string()));
    if (!fs::is_regular_file(st)) return std::unexpected(fmt::format("Not a regular file: {}", path.string()));
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(fmt::format("Failed to open {}: {}", path.string(), errno_text()));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) return std::unexpected(fmt::format("Failed to read {}", path.string()));
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > max_bytes)
        return std::unexpected(fmt::format("File too large: {} ({} bytes, limit {})", path.string(), size, max_bytes));
    FileBytes out;
    if (size == 0) return out;
    // Fresh anonymous pages (huge where the system allows): each is faulted
    // in by the read that fills it.
    void* map = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) throw std::bad_alloc();
    large_buffer::advise(map, static_cast<std::size_t>(size));
    out.data_ = static_cast<std::uint8_t*>(map);
    out.size_ = out.mapped_ = static_cast<std::size_t>(size);
    constexpr std::size_t kBlock = std::size_t{4} << 20;
    const std::size_t blocks = (out.size_ + kBlock - 1) / kBlock;
    std::atomic<bool> failed{false};
    parallel::parallel_for(0, blocks, [&](std::size_t b, std::size_t e) {
        std::size_t at = b * kBlock;
        const std::size_t to = std::min(out.size_, e * kBlock);
        while (at < to && !failed.load(std::memory_order_relaxed)) {
            const ssize_t n = ::pread(fd, out.data_ + at, to - at, static_cast<off_t>(at));
            if (n < 0 && errno == EINTR) continue;
            // An error, or the file ended early: it changed while it was read.
            if (n <= 0) failed = true;
            else at += static_cast<std::size_t>(n);
        }
    });
    if (failed) return std::unexpected(fmt::format("Failed to read {}", path.string()));
    return out;
}

std::expected<std::string, std::string> read_text_file(const fs::path& path, std::uint64_t max_bytes) {
    auto bytes = read_file(path, max_bytes);
    if (!bytes) return std::unexpected(bytes.error());
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace mesk::files
