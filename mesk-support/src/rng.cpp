/*
 * Draws pseudo-random numbers from four state words that SplitMix64 fills from one seed. Each
 * thread has its own generator, seeded at its first use from the test seed if one is set,
 * otherwise from the random device.
 */
#include "mesk/support/rng.hpp"

#include <atomic>
#include <random>

namespace mesk::rng {

namespace {
std::atomic<bool> g_has_seed{false};
std::atomic<std::uint64_t> g_seed{0};

constexpr std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

std::uint64_t fresh_seed() {
    if (g_has_seed.load()) return g_seed.load();
    std::random_device rd;
    return (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
}
}  // namespace

Rng::Rng(std::uint64_t seed) { reseed(seed); }

void Rng::reseed(std::uint64_t seed) {
    SplitMix64 sm(seed);
    for (auto& s : s_) s = sm.next();
}

std::uint64_t Rng::next_u64() {
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

float Rng::range_f32(float lo, float hi) {
    if (!(hi > lo)) return lo;
    float v = lo + (hi - lo) * next_f32();
    // Rounding can lift v to hi itself; returning lo then keeps hi excluded.
    return v < hi ? v : lo;
}

std::int64_t Rng::range_i64(std::int64_t lo, std::int64_t hi) {
    if (hi < lo) return lo;
    const std::uint64_t span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo) + 1;
    // The span wraps to 0 only for the full 64-bit range, where the modulo would divide by zero.
    if (span == 0) return static_cast<std::int64_t>(next_u64());
    return lo + static_cast<std::int64_t>(next_u64() % span);
}

Rng& thread_rng() {
    thread_local Rng rng(fresh_seed());
    return rng;
}

void set_test_seed(std::uint64_t seed) {
    g_seed.store(seed);
    g_has_seed.store(true);
    // Reseeds the calling thread alone; generators other threads have already made keep their
    // sequence.
    thread_rng().reseed(seed);
}

void clear_test_seed() { g_has_seed.store(false); }

}  // namespace mesk::rng
