#include "allocation_watch.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_watching{false};
std::atomic<std::size_t> g_largest{0};
std::atomic<std::size_t> g_total{0};
std::atomic<std::size_t> g_refused{~std::size_t{0}};
}  // namespace

namespace mesk::allocation_watch {
void start() {
    g_largest = 0;
    g_total = 0;
    g_refused = ~std::size_t{0};
    g_watching = true;
}
void stop() { g_watching = false; }
std::size_t largest() { return g_largest.load(); }
std::size_t total() { return g_total.load(); }
void refuse_from(std::size_t bytes) { g_refused = bytes; }
}  // namespace mesk::allocation_watch

void* operator new(std::size_t n) {
    if (g_watching.load(std::memory_order_relaxed)) {
        std::size_t prev = g_largest.load(std::memory_order_relaxed);
        while (n > prev && !g_largest.compare_exchange_weak(prev, n)) {
        }
        g_total.fetch_add(n, std::memory_order_relaxed);
        if (n >= g_refused.load(std::memory_order_relaxed)) throw std::bad_alloc();
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
// The nothrow forms too: a reader that asks for its buffer without throwing is
// watched as well, and under AddressSanitizer (whose runtime has nothrow forms
// of its own) what they return is freed by the deletes here.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return ::operator new(n, std::nothrow); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
