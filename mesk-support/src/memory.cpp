#include "mesk/support/memory.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

namespace mesk::memory {

namespace {

constexpr std::uint64_t kUnbounded = std::numeric_limits<std::uint64_t>::max();

// a × b, or the largest value when the product does not fit.
std::uint64_t times(std::uint64_t a, std::uint64_t b) {
    std::uint64_t p = 0;
    return __builtin_mul_overflow(a, b, &p) ? kUnbounded : p;
}

}  // namespace

std::uint64_t machine_memory_bytes() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page_size <= 0) return 16ULL << 30;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

std::uint64_t picture_budget_bytes() { return machine_memory_bytes() / 8; }

std::string size_text(std::uint64_t bytes) {
    const double b = static_cast<double>(bytes);
    if (bytes >= (1ULL << 30)) return fmt::format("{:.1f} GiB", b / static_cast<double>(1ULL << 30));
    if (bytes >= (1ULL << 20)) return fmt::format("{:.0f} MiB", b / static_cast<double>(1ULL << 20));
    if (bytes >= (1ULL << 10)) return fmt::format("{:.0f} KiB", b / static_cast<double>(1ULL << 10));
    return fmt::format("{} bytes", bytes);
}

std::expected<void, std::string> Budget::charge(std::uint64_t bytes, std::string_view what) {
    std::uint64_t used = used_.load(std::memory_order_relaxed);
    for (;;) {
        if (bytes > limit_ || used > limit_ - bytes) {
            const std::string need = used == 0 || bytes == kUnbounded
                                         ? size_text(bytes)
                                         : fmt::format("{} more, {} in all", size_text(bytes),
                                                       size_text(used > kUnbounded - bytes ? kUnbounded : used + bytes));
            return std::unexpected(
                fmt::format("{} need {}; this machine allows {} for one picture", what, need, size_text(limit_)));
        }
        if (used_.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed)) return {};
    }
}

std::expected<void, std::string> Budget::charge_pixels(std::uint64_t width, std::uint64_t height,
                                                       std::uint64_t bytes_per_pixel) {
    return charge(times(times(width, height), bytes_per_pixel), fmt::format("{} × {} pixels", width, height));
}

std::expected<void, std::string> Budget::charge_layers(std::uint64_t count, std::uint64_t width, std::uint64_t height,
                                                       std::uint64_t bytes_per_pixel) {
    if (count == 1) return charge_pixels(width, height, bytes_per_pixel);
    return charge(times(count, times(times(width, height), bytes_per_pixel)),
                  fmt::format("{} layers of {} × {} pixels", count, width, height));
}

void Budget::refund(std::uint64_t bytes) {
    std::uint64_t used = used_.load(std::memory_order_relaxed);
    while (!used_.compare_exchange_weak(used, used - std::min(used, bytes), std::memory_order_relaxed)) {
    }
}

}  // namespace mesk::memory
