#pragma once
// The process's memory account and what one open may allocate at most: no
// file (and no script) gets more memory than the account has room for,
// whatever it declares.

#include <atomic>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>

namespace mesk::memory {

// The machine's physical memory in bytes (16 GiB when it cannot be read).
std::uint64_t machine_memory_bytes();

// One account of memory for the whole process: every open document, its
// history and the work on it draw on it. What is in use is what the process
// holds resident (so every document, copy and cache counts, booked or not)
// plus what running work has booked and not made yet.
//
// The limit is what the machine can give without swapping, leaving room for
// the system: the physical memory (or the control group's limit, when lower)
// less an eighth of it and at least 1 GiB. MESK_MEMORY_LIMIT in the
// environment ("6GiB", "512MiB", or bytes) sets another.
class Account {
public:
    // The account of this process.
    static Account& process();

    std::uint64_t limit() const { return limit_.load(std::memory_order_relaxed); }
    // For tests and benchmarks; 0 gives back the machine's default.
    void set_limit(std::uint64_t bytes);
    // Resident bytes now plus the bookings in flight.
    std::uint64_t used() const;
    // What may still be taken: the limit less what is used, and never more
    // than the system has available now (other programs use memory too).
    std::uint64_t room() const;
    bool over() const { return used() > limit(); }
    // Nothing when `bytes` more fit; else "{what} need {size}; {room} of the
    // {limit} memory budget is free".
    std::expected<void, std::string> check(std::uint64_t bytes, std::string_view what) const;

    // Bytes booked by work that has not made them yet (an open between its
    // check and its buffers). Give back with release.
    void book(std::uint64_t bytes) { booked_.fetch_add(bytes, std::memory_order_relaxed); }
    void release(std::uint64_t bytes);

private:
    Account();
    std::atomic<std::uint64_t> limit_;
    std::atomic<std::uint64_t> booked_{0};
};

// The resident bytes of this process now.
std::uint64_t resident_bytes();

// The limit the account starts with (MESK_MEMORY_LIMIT, else the machine's).
std::uint64_t default_memory_limit();

// What one picture may take: the room the process account has now.
std::uint64_t picture_budget_bytes();

// A size for people: "3.8 GiB", "512 MiB", "12 KiB", "100 bytes".
std::string size_text(std::uint64_t bytes);

// Two sizes for people, `need` and `have`, that never read alike when need is
// larger: "500 MiB" and "499 MiB" as size_text gives them, else "499.1 MiB"
// and "499.0 MiB" with the decimals that tell them apart, else "more than
// 499 MiB" and "499 MiB".
std::pair<std::string, std::string> sizes_apart(std::uint64_t need, std::uint64_t have);

// The bytes one open may still allocate. Every large buffer is booked here
// before it is made, so a small file that declares a huge picture fails with
// a message naming the size instead of exhausting the machine. Charging is
// thread-safe: layers decoded side by side share one budget.
//
// `limit` is what the open may take, by default the room the process account
// has left; `whole` is the process's budget for all documents, named in
// refusals beside it.
class Budget {
public:
    explicit Budget(std::uint64_t limit = picture_budget_bytes(), std::uint64_t whole = Account::process().limit())
        : limit_(limit), whole_(whole) {}
    Budget(const Budget&) = delete;
    Budget& operator=(const Budget&) = delete;

    std::uint64_t limit() const { return limit_; }
    std::uint64_t used() const { return used_.load(std::memory_order_relaxed); }

    // Books `bytes` for `what` (a plural phrase such as "8192 × 8192 pixels"),
    // or fails with "{what} need {size}; {limit} of the {whole} memory budget
    // is free" (with what was booked before counted in: "{size} more, {total}
    // in all") and books nothing.
    std::expected<void, std::string> charge(std::uint64_t bytes, std::string_view what);
    // A picture of width × height pixels of `bytes_per_pixel` bytes each.
    std::expected<void, std::string> charge_pixels(std::uint64_t width, std::uint64_t height,
                                                   std::uint64_t bytes_per_pixel = 4);
    // `count` pictures of width × height pixels ("12 layers of 8192 × 8192 pixels").
    std::expected<void, std::string> charge_layers(std::uint64_t count, std::uint64_t width, std::uint64_t height,
                                                   std::uint64_t bytes_per_pixel = 4);
    // Gives back bytes booked for a buffer that was freed again.
    void refund(std::uint64_t bytes);
    // The refusal of `what` when its size is not known, only that it does not
    // fit: "{what} need more than {left}; ...".
    std::string refusal_over(std::string_view what) const;

private:
    std::string free_text(std::string_view left) const;

    std::uint64_t limit_;
    std::uint64_t whole_;
    std::atomic<std::uint64_t> used_{0};
};

}  // namespace mesk::memory
