#pragma once
// Waiting in tests for work on another thread or process: poll a condition
// until it holds or a generous deadline passes, so a test neither sleeps a
// fixed time nor fails because a loaded machine ran the other side late.

#include <chrono>
#include <thread>

namespace mesk {

inline constexpr std::chrono::milliseconds kTestPatience{30'000};

// True as soon as `done()` holds; false when it still does not after `timeout`.
template <class Done>
bool eventually(Done&& done, std::chrono::milliseconds timeout = kTestPatience,
                std::chrono::milliseconds step = std::chrono::milliseconds(2)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(step);
    }
    return true;
}

}  // namespace mesk
