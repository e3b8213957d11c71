#pragma once
// The memory a piece of work actually touched: how far the process's peak
// resident size rose above what was resident when the watch started. Unlike
// the allocation watch it does not count pages reserved but never written, as
// in a buffer a decoder makes whole and fills row by row as data arrives.
// Linux: the kernel resets the peak through /proc/self/clear_refs.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "sanitizer.hpp"

namespace mesk::resident_memory {

namespace detail {

// A "VmRSS:" or "VmHWM:" figure of /proc/self/status in bytes, or -1.
inline std::int64_t status_bytes(const char* key) {
    std::ifstream in("/proc/self/status");
    const std::string prefix = std::string(key) + ":";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) return std::strtoll(line.c_str() + prefix.size(), nullptr, 10) * 1024;
    return -1;
}

inline std::int64_t& baseline() {
    static std::int64_t bytes = -1;
    return bytes;
}

}  // namespace detail

// Starts a watch: the peak starts again from what is resident now. False when
// the kernel would not reset it, so nothing after could be measured.
inline bool start() {
    {
        std::ofstream clear("/proc/self/clear_refs");
        if (!(clear << "5" << std::flush)) return false;
    }
    detail::baseline() = detail::status_bytes("VmRSS");
    return detail::baseline() >= 0;
}

// The bytes the peak resident size rose above the start of the watch.
inline std::int64_t peak_growth() { return detail::status_bytes("VmHWM") - detail::baseline(); }

// What the address sanitizer itself keeps resident beside `bytes` of work:
// an eighth in shadow memory, and red zones and freed blocks it holds back.
// Nothing in a normal build, where the bounds hold as written.
inline constexpr std::int64_t sanitizer_share(std::int64_t bytes) {
    return mesk::testing::kAddressSanitizer ? bytes / 4 : 0;
}

}  // namespace mesk::resident_memory
