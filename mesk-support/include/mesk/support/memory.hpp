#pragma once
// What one open may allocate at most: no file (and no script) gets more memory
// than the machine can give one picture, whatever it declares.

#include <atomic>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace mesk::memory {

// The machine's physical memory in bytes (16 GiB when it cannot be read).
std::uint64_t machine_memory_bytes();

// What one picture may take: an eighth of the machine's memory. An open
// document costs several times its layers (the tiles of the compositor, the
// composite, the history, the window's copy), so this leaves room for them
// and for the other open documents.
std::uint64_t picture_budget_bytes();

// A size for people: "3.8 GiB", "512 MiB", "12 KiB", "100 bytes".
std::string size_text(std::uint64_t bytes);

// The bytes one open may still allocate. Every large buffer is booked here
// before it is made, so a small file that declares a huge picture fails with
// a message naming the size instead of exhausting the machine. Charging is
// thread-safe: layers decoded side by side share one budget.
class Budget {
public:
    explicit Budget(std::uint64_t limit = picture_budget_bytes()) : limit_(limit) {}
    Budget(const Budget&) = delete;
    Budget& operator=(const Budget&) = delete;

    std::uint64_t limit() const { return limit_; }
    std::uint64_t used() const { return used_.load(std::memory_order_relaxed); }

    // Books `bytes` for `what` (a plural phrase such as "8192 × 8192 pixels"),
    // or fails with "{what} need {size}; this machine allows {limit} for one
    // picture" (with what was booked before counted in) and books nothing.
    std::expected<void, std::string> charge(std::uint64_t bytes, std::string_view what);
    // A picture of width × height pixels of `bytes_per_pixel` bytes each.
    std::expected<void, std::string> charge_pixels(std::uint64_t width, std::uint64_t height,
                                                   std::uint64_t bytes_per_pixel = 4);
    // `count` pictures of width × height pixels ("12 layers of 8192 × 8192 pixels").
    std::expected<void, std::string> charge_layers(std::uint64_t count, std::uint64_t width, std::uint64_t height,
                                                   std::uint64_t bytes_per_pixel = 4);
    // Gives back bytes booked for a buffer that was freed again.
    void refund(std::uint64_t bytes);

private:
    std::uint64_t limit_;
    std::atomic<std::uint64_t> used_{0};
};

}  // namespace mesk::memory
