/*
 * Decides how much memory the process may use and turns down work that would go past it. The limit
 * comes from the environment, or from the machine and control group less a reserve. Account holds
 * that process-wide limit and measures use afresh from /proc at each question, adding what is
 * booked; Budget instead counts charges and refunds against a limit of its own. Refusals travel as
 * text in std::expected, worded by the size helpers at the end of the path. The counters are
 * relaxed atomics, as they guard no other data.
 */
#include "mesk/support/memory.hpp"
#include "mesk/support/written_rows.hpp"

#include <optional>

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>

namespace mesk::memory {

namespace {

constexpr std::uint64_t kUnbounded = std::numeric_limits<std::uint64_t>::max();

// a × b, or the largest value when the product does not fit.
std::uint64_t times(std::uint64_t a, std::uint64_t b) {
    std::uint64_t p = 0;
    // The builtin returns true on overflow. Saturating keeps a huge product huge, so that a limit
    // check refuses it; a wrapped one could look small and pass.
    return __builtin_mul_overflow(a, b, &p) ? kUnbounded : p;
}

}  // namespace

std::uint64_t machine_memory_bytes() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page_size <= 0) return 16ULL << 30;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

namespace {

// A "Name:   123 kB" figure of /proc/meminfo in bytes, or nothing.
std::optional<std::uint64_t> meminfo_bytes(std::string_view key) {
    std::ifstream in("/proc/meminfo");
    for (std::string line; std::getline(in, line);) {
        // The length test comes first so that line[key.size()] exists; the colon test keeps a key
        // from matching a longer name that starts with it.
        if (line.size() <= key.size() || line.compare(0, key.size(), key) != 0 || line[key.size()] != ':') continue;
        return std::strtoull(line.c_str() + key.size() + 1, nullptr, 10) * 1024;
    }
    return std::nullopt;
}

// The memory limit of the process's control group, when one is set.
std::optional<std::uint64_t> cgroup_limit() {
    std::ifstream in("/sys/fs/cgroup/memory.max");
    std::string text;
    // An unlimited group holds the word "max", which the digit test turns into no limit.
    if (!(in >> text) || text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return std::nullopt;
    return std::strtoull(text.c_str(), nullptr, 10);
}

// "6GiB", "6 GiB", "512MiB", "512M", "4096" (bytes); nothing when unreadable.
std::optional<std::uint64_t> parse_size(std::string_view text) {
    std::string t(text);
    char* end = nullptr;
    const double value = std::strtod(t.c_str(), &end);
    // Written as !(value > 0) so that NaN is refused along with zero and negatives.
    if (end == t.c_str() || !(value > 0)) return std::nullopt;
    std::string unit(end);
    std::erase_if(unit, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
    for (auto& c : unit) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    double scale = 1;
    if (unit.empty() || unit == "b") scale = 1;
    else if (unit == "k" || unit == "kib" || unit == "kb") scale = 1024.0;
    else if (unit == "m" || unit == "mib" || unit == "mb") scale = 1024.0 * 1024;
    else if (unit == "g" || unit == "gib" || unit == "gb") scale = 1024.0 * 1024 * 1024;
    else return std::nullopt;
    const double bytes = value * scale;
    // 2^64 is about 1.845e19, and casting a double beyond the integer's range is undefined;
    // stopping a little below it also drops infinity.
    if (bytes >= 1.8e19) return std::nullopt;
    return static_cast<std::uint64_t>(bytes);
}

// What the system keeps for itself and the other programs beside the limit.
constexpr std::uint64_t kSystemFloor = 1ULL << 30;

}  // namespace

std::uint64_t resident_bytes() {
    // statm: sizes in pages; the second is the resident set.
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long long size = 0, resident = 0;
    const int n = std::fscanf(f, "%llu %llu", &size, &resident);
    std::fclose(f);
    const long page = ::sysconf(_SC_PAGE_SIZE);
    return n == 2 && page > 0 ? resident * static_cast<std::uint64_t>(page) : 0;
}

std::uint64_t default_memory_limit() {
    // A readable value is taken as it is, with no reserve taken off and no cap from the machine;
    // an unreadable one falls through to the measured default.
    if (const char* env = std::getenv("MESK_MEMORY_LIMIT"))
        if (auto bytes = parse_size(env)) return *bytes;
    std::uint64_t machine = machine_memory_bytes();
    if (auto cg = cgroup_limit()) machine = std::min(machine, *cg);
    // An eighth is kept, at least 1 GiB: 64 GiB gives 56, 4 GiB gives 3. Where the reserve would
    // take half or more, half is used: 1.5 GiB gives 768 MiB.
    const std::uint64_t keep = std::max(kSystemFloor, machine / 8);
    return machine > 2 * keep ? machine - keep : machine / 2;
}

Account& Account::process() {
    static Account* account = new Account;  // never destroyed: documents may be freed during exit
    return *account;
}

Account::Account() : limit_(default_memory_limit()) {}

void Account::set_limit(std::uint64_t bytes) {
    limit_.store(bytes == 0 ? default_memory_limit() : bytes, std::memory_order_relaxed);
}

std::uint64_t Account::used() const { return resident_bytes() + booked_.load(std::memory_order_relaxed); }

std::uint64_t Account::room() const {
    const std::uint64_t in_use = used(), lim = limit();
    std::uint64_t room = in_use >= lim ? 0 : lim - in_use;
    // Other programs take memory too: never count on more than the system
    // has available now, less a little for itself.
    if (auto available = meminfo_bytes("MemAvailable")) {
        const std::uint64_t reserve = 256ULL << 20;
        room = std::min(room, *available > reserve ? *available - reserve : 0);
    }
    return room;
}

// Only asks: nothing is booked, so the answer can be out of date as soon as it is given.
std::expected<void, std::string> Account::check(std::uint64_t bytes, std::string_view what) const {
    const std::uint64_t free = room();
    if (bytes <= free) return {};
    const auto [need, left] = sizes_apart(bytes, free);
    return std::unexpected(fmt::format("{} need {}; {} of the {} memory budget is free", what, need, left,
                                       size_text(std::max(limit(), free))));
}

void Account::release(std::uint64_t bytes) {
    std::uint64_t b = booked_.load(std::memory_order_relaxed);
    // A failed exchange reloads b, so the loop needs no body. Taking off at most b leaves zero
    // after too large a release, not a wrapped count.
    while (!booked_.compare_exchange_weak(b, b - std::min(b, bytes), std::memory_order_relaxed)) {
    }
}

std::uint64_t picture_budget_bytes() { return Account::process().room(); }

// An upper bound on the memory made by writing one span in each row. 5000 bytes can touch 3 pages,
// so rows of 40000 bytes count 12288 each; rows of 10000 hold only 2 whole pages and count in
// full.
std::uint64_t written_rows_bytes(std::uint64_t row_bytes, std::uint64_t span_bytes, std::uint64_t rows) {
    constexpr std::uint64_t kPage = 4096;
    span_bytes = std::min(span_bytes, row_bytes);
    if (span_bytes == 0 || rows == 0) return 0;
    // A span starts anywhere in a page: it lies on at most one page more
    // than its length rounds up to.
    const std::uint64_t pages = span_bytes / kPage + (span_bytes % kPage != 0) + 1;
    return times(pages > row_bytes / kPage ? row_bytes : pages * kPage, rows);
}

namespace {

// A unit for sizes shown to people and the decimals it is shown with.
struct Unit {
    std::uint64_t bytes;
    const char* name;
    int decimals;
};

Unit unit_of(std::uint64_t bytes) {
    if (bytes >= (1ULL << 30)) return {1ULL << 30, "GiB", 1};
    if (bytes >= (1ULL << 20)) return {1ULL << 20, "MiB", 0};
    if (bytes >= (1ULL << 10)) return {1ULL << 10, "KiB", 0};
    return {1, "bytes", 0};
}

std::string in_unit(std::uint64_t bytes, const Unit& unit, int decimals) {
    if (unit.bytes == 1) return fmt::format("{} bytes", bytes);
    return fmt::format("{:.{}f} {}", static_cast<double>(bytes) / static_cast<double>(unit.bytes), decimals, unit.name);
}

// The value a size reads as once written, in bytes.
double shown(std::uint64_t bytes, const Unit& unit, int decimals) {
    // strtod stops at the space before the unit. Comparing the rounded text rather than the byte
    // counts makes 1.0 GiB and 1024 MiB count as equal.
    return std::strtod(in_unit(bytes, unit, decimals).c_str(), nullptr) * static_cast<double>(unit.bytes);
}

}  // namespace

std::string size_text(std::uint64_t bytes) {
    const Unit unit = unit_of(bytes);
    return in_unit(bytes, unit, unit.decimals);
}

// Words the two sizes so that a larger need also reads larger. 1.52 and 1.48 GiB would both read
// 1.5, so they come back with two decimals; 1 GiB and one byte more still match at three, and the
// need becomes "more than 1.0 GiB".
std::pair<std::string, std::string> sizes_apart(std::uint64_t need, std::uint64_t have) {
    if (need <= have) return {size_text(need), size_text(have)};
    const Unit own_need = unit_of(need), own_have = unit_of(have);
    if (shown(need, own_need, own_need.decimals) > shown(have, own_have, own_have.decimals))
        return {size_text(need), size_text(have)};
    // Close enough to read alike: both in the larger unit, with decimals
    // until they read apart.
    for (int decimals = own_need.decimals + 1; decimals <= 3; ++decimals)
        if (shown(need, own_need, decimals) > shown(have, own_need, decimals))
            return {in_unit(need, own_need, decimals), in_unit(have, own_need, decimals)};
    return {"more than " + size_text(have), size_text(have)};
}

std::expected<void, std::string> Budget::charge(std::uint64_t bytes, std::string_view what) {
    std::uint64_t used = used_.load(std::memory_order_relaxed);
    for (;;) {
        // bytes > limit_ is tested first so that limit_ - bytes cannot wrap; used + bytes is not
        // formed here, as it could overflow.
        if (bytes > limit_ || used > limit_ - bytes) {
            const std::uint64_t in_all = used > kUnbounded - bytes ? kUnbounded : used + bytes;
            const auto [total, left] = sizes_apart(in_all, limit_);
            // The free figure is the whole limit_, with earlier charges counted in the total: with
            // 3 GiB used of 4, asking for 2 reads "2.0 GiB more, 5.0 GiB in all". A saturated
            // request is given once, as the total.
            const std::string need =
                used == 0 || bytes == kUnbounded ? total : fmt::format("{} more, {} in all", size_text(bytes), total);
            return std::unexpected(fmt::format("{} need {}; {}", what, need, free_text(left)));
        }
        // If another thread changed the count, used is reloaded and the limit tested again, so
        // racing charges cannot pass it together.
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

std::string Budget::free_text(std::string_view left) const {
    return fmt::format("{} of the {} memory budget is free", left, size_text(std::max(whole_, limit_)));
}

std::string Budget::refusal_over(std::string_view what) const {
    // No size is passed in, so the text can only give lower bounds. used() is read once, and the
    // test below keeps limit_ - u above zero.
    const std::uint64_t u = used();
    const std::string left = size_text(limit_);
    if (u == 0 || u >= limit_) return fmt::format("{} need more than {}; {}", what, left, free_text(left));
    return fmt::format("{} need more than {} more, more than {} in all; {}", what, size_text(limit_ - u), left,
                       free_text(left));
}

void Budget::refund(std::uint64_t bytes) {
    std::uint64_t used = used_.load(std::memory_order_relaxed);
    // As in Account::release, refunding more than was charged stops at zero.
    while (!used_.compare_exchange_weak(used, used - std::min(used, bytes), std::memory_order_relaxed)) {
    }
}

}  // namespace mesk::memory
