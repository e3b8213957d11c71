#include "mesk/support/files.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace mesk::files {

namespace fs = std::filesystem;

namespace {
std::string errno_text() { return std::strerror(errno); }

fs::path temp_beside(const fs::path& target) {
    std::random_device rd;
    auto name = fmt::format(".{}.{:08x}.tmp", target.filename().string(), rd());
    return target.parent_path() / name;
}
}  // namespace

std::expected<void, std::string> atomic_write_with(
    const fs::path& path, const std::function<std::expected<void, std::string>(std::FILE*)>& writer) {
    const fs::path tmp = temp_beside(path);
    std::FILE* f = std::fopen(tmp.c_str(), "wbx");
    if (!f) return std::unexpected(fmt::format("Failed to create {}: {}", tmp.string(), errno_text()));
    auto result = writer(f);
    if (result && std::fflush(f) != 0) result = std::unexpected(fmt::format("Failed to write {}: {}", path.string(), errno_text()));
    if (result && ::fsync(::fileno(f)) != 0) result = std::unexpected(fmt::format("Failed to write {}: {}", path.string(), errno_text()));
    if (std::fclose(f) != 0 && result) result = std::unexpected(fmt::format("Failed to write {}: {}", path.string(), errno_text()));
    if (!result) {
        std::error_code ec;
        fs::remove(tmp, ec);
        return result;
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return std::unexpected(fmt::format("Failed to replace {}: {}", path.string(), ec.message()));
    }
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
