#pragma once
// Random numbers: one generator per thread (brush jitter, Dissolve, ...), a
// seeding hook so tests can make random work repeatable, and SplitMix64 for
// the places that ask for it by name.

#include <cstdint>

namespace mesk::rng {

// SplitMix64: tiny, fast, and what seeded per-use generators are built on.
struct SplitMix64 {
    std::uint64_t state;
    explicit constexpr SplitMix64(std::uint64_t seed) : state(seed) {}
    constexpr std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
};

// xoshiro256** seeded through SplitMix64.
class Rng {
public:
    explicit Rng(std::uint64_t seed);
    std::uint64_t next_u64();
    std::uint32_t next_u32() { return static_cast<std::uint32_t>(next_u64() >> 32); }
    // Uniform in [0, 1).
    float next_f32() { return static_cast<float>(next_u64() >> 40) * (1.0f / 16777216.0f); }
    double next_f64() { return static_cast<double>(next_u64() >> 11) * (1.0 / 9007199254740992.0); }
    // Uniform in [lo, hi); returns lo when the range is empty.
    float range_f32(float lo, float hi);
    // Uniform in [lo, hi]; returns lo when hi < lo.
    std::int64_t range_i64(std::int64_t lo, std::int64_t hi);
    void reseed(std::uint64_t seed);

private:
    std::uint64_t s_[4];
};

// The calling thread's generator. Seeded from the OS unless a test seed is set.
Rng& thread_rng();

// Test hook: reseeds the calling thread's generator, and makes every thread
// that creates its generator afterwards start from this seed too.
void set_test_seed(std::uint64_t seed);
void clear_test_seed();

}  // namespace mesk::rng
