#pragma once
// The pages of a buffer that take memory of their own.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace mesk::testing {

// The bytes of the pages of [data, data + size) that take memory of their
// own (written, or made ahead of a write), whatever they hold: present and
// mapped by this process alone, which a page only read (the system's shared
// page of zeros) is not. The whole size where the system cannot tell.
inline std::size_t made_bytes(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int fd = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return size;
    constexpr std::uintptr_t kPage = 4096;
    const auto first = reinterpret_cast<std::uintptr_t>(data) / kPage;
    const auto last = (reinterpret_cast<std::uintptr_t>(data) + size - 1) / kPage;
    std::vector<std::uint64_t> entries(last - first + 1);
    const auto want = static_cast<ssize_t>(entries.size() * sizeof(std::uint64_t));
    const bool read = ::pread(fd, entries.data(), static_cast<std::size_t>(want),
                              static_cast<off_t>(first * sizeof(std::uint64_t))) == want;
    ::close(fd);
    if (!read) return size;
    const auto own = [](std::uint64_t v) { return (v >> 63 & 1) != 0 && (v >> 56 & 1) != 0; };
    return static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(), own)) * kPage;
}

}  // namespace mesk::testing
