/*
 * Scatters particles at random over a disc and lays a small weighted stamp at each. The particle
 * size and hardness are rounded to a key, the key selects a stamp from a process-wide cache or has
 * one built, and the stamp's weights then scale the paint or the erasing of each pixel. A mutex
 * guards the cache, while finished stamps are constant and shared, so painting goes on without the
 * lock.
 */
#include "mesk/brush_engine/spray.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>

#include "mesk/support/numeric.hpp"
#include "mesk/support/rng.hpp"

namespace mesk::brush_engine {

namespace {

struct Cache {
    std::mutex mutex;
    std::map<std::uint32_t, std::shared_ptr<const SprayStamp>> stamps;
};

// A function-local static is created on first use, and the language makes that safe between
// threads.
Cache& cache() {
    static Cache c;
    return c;
}

// Nothing is evicted: once the cache is full, a new key gets its stamp built again on each call.
constexpr std::size_t kCacheLimit = 128;

}  // namespace

// Rounding lets nearly equal brushes share a stamp: size 3.1 becomes 12 quarters, which is 3.0,
// and hardness 0.33 becomes 7 twentieths. Sizes above 512 are held to 2048 quarters, and negative
// values count as 0.
SprayKey spray_key(float particle_size, float hardness) {
    SprayKey k;
    if (particle_size > 512.0f) {
        k.size_quarters = 2048;
    } else {
        const float q = std::round(std::max(particle_size, 0.0f) * 4.0f);
        k.size_quarters = static_cast<std::uint16_t>(std::clamp(q, 0.0f, 65535.0f));
    }
    if (hardness > 1.0f) {
        k.hardness_twentieths = 20;
    } else {
        k.hardness_twentieths = static_cast<std::uint8_t>(std::round(std::max(hardness, 0.0f) * 20.0f));
    }
    return k;
}

SprayStamp build_spray_stamp(SprayKey key) {
    const float d = static_cast<float>(key.size_quarters) / 4.0f;
    const float g = static_cast<float>(key.hardness_twentieths) / 20.0f;
    SprayStamp s;
    // Particles this small are one pixel, joined above 1.2 by its eight neighbours at 0.3 of its
    // weight. Size 0 still yields the centre pixel.
    if (d <= 3.0f) {
        const float w = 0.3f + 0.7f * g;
        s.push_back({0, 0, w});
        if (d > 1.2f) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dx != 0 || dy != 0) s.push_back({dx, dy, w * 0.3f});
        }
        return s;
    }
    const float r = d / 2.0f;
    const int e = static_cast<int>(std::ceil(r));
    // The solid core reaches from half the radius at hardness 0 to all of it at 1. For d = 8 and
    // hardness 0.5 it is 3 of 4, so the offset (2, 3), at distance 3.606, weighs about 0.39.
    const float ri = (0.5f * g + 0.5f) * r;
    for (int dy = -e; dy <= e; ++dy) {
        for (int dx = -e; dx <= e; ++dx) {
            const float q2 = static_cast<float>(dx * dx + dy * dy);
            if (q2 > r * r) continue;
            const float dist = std::sqrt(q2);
            const float w = dist <= ri ? 1.0f : std::clamp(1.0f - (dist - ri) / (r - ri + 1e-6f), 0.0f, 1.0f);
            s.push_back({dx, dy, w});
        }
    }
    return s;
}

std::shared_ptr<const SprayStamp> spray_stamp(SprayKey key) {
    // Hardness fills the low eight bits and size the bits above, so two different keys cannot
    // collide.
    const std::uint32_t k = (static_cast<std::uint32_t>(key.size_quarters) << 8) | key.hardness_twentieths;
    Cache& c = cache();
    // Held through the build as well, so threads asking for the same new key do not both build and
    // insert it; other lookups wait meanwhile.
    std::lock_guard lock(c.mutex);
    if (auto it = c.stamps.find(k); it != c.stamps.end()) return it->second;
    auto built = std::make_shared<const SprayStamp>(build_spray_stamp(key));
    if (c.stamps.size() < kCacheLimit) c.stamps.emplace(k, built);
    return built;
}

std::size_t spray_stamp_cache_size() {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    return c.stamps.size();
}

void stamp_spray(const Canvas& cv, float x, float y, float size, float particle_size, std::uint32_t count,
                 float pressure, std::uint32_t color, float opacity, float hardness, bool erase) {
    // The negated tests also turn away a NaN size or pressure.
    if (!cv.usable() || !(size > 0.0f) || count == 0 || !(pressure > 0.0f)) return;
    const auto stamp = spray_stamp(spray_key(particle_size, hardness));
    if (stamp->empty()) return;
    const auto w = static_cast<std::int64_t>(cv.width), h = static_cast<std::int64_t>(cv.height);
    const Selection& sel = cv.selection;
    const std::size_t sel_len = sel ? sel->size() : 0;
    const float k = static_cast<float>(alpha_of(color)) / 255.0f * pressure * opacity;
    const auto r = static_cast<std::uint8_t>(color), g = static_cast<std::uint8_t>(color >> 8),
               b = static_cast<std::uint8_t>(color >> 16);
    auto& rng = mesk::rng::thread_rng();
    // Bounds the work of one dab, whatever count is asked for.
    const std::uint32_t n = std::min<std::uint32_t>(count, 1000);
    for (std::uint32_t i = 0; i < n; ++i) {
        // Drawn before any clipping test, so each particle uses two numbers even when it is
        // dropped.
        const float u1 = rng.next_f32(), u2 = rng.next_f32();
        const float dir = 2.0f * std::numbers::pi_v<float> * u2;
        // Here `size` is the radius of the disc, not its width. The square root evens out the
        // density over the area.
        const float dist = std::sqrt(u1) * size;
        const auto px = mesk::saturating_cast<std::int64_t>(std::round(x + dist * std::cos(dir)));
        const auto py = mesk::saturating_cast<std::int64_t>(std::round(y + dist * std::sin(dir)));
        // The centre decides for the whole particle: one that lands off the canvas, or on an
        // unselected pixel, is dropped even if its stamp would reach valid pixels.
        if (px < 0 || py < 0 || px >= w || py >= h) continue;
        if (sel) {
            const auto idx = static_cast<std::size_t>(py * w + px);
            if (idx >= sel_len || (*sel)[idx] == 0) continue;
        }
        for (const SprayStampEntry& en : *stamp) {
            const std::int64_t tx = px + en.dx, ty = py + en.dy;
            if (tx < 0 || ty < 0 || tx >= w || ty >= h) continue;
            const auto idx = static_cast<std::size_t>(ty * w + tx);
            // Past the end of a short mask a stamp pixel counts as selected, unlike the centre
            // test above.
            const std::uint8_t m = sel && idx < sel_len ? (*sel)[idx] : 255;
            if (m == 0) continue;
            const float v = std::clamp(static_cast<float>(m) / 255.0f * k * en.weight * 255.0f, 0.0f, 255.0f);
            // The cast drops the fraction: weight 0.3 at k = 0.5 gives 38.25, so 38.
            const auto a = static_cast<std::uint8_t>(v);
            std::uint8_t* p = cv.pixels.data() + idx * 4;
            if (erase) {
                p[3] = clamp_byte((1.0f - static_cast<float>(a) / 255.0f) * static_cast<float>(p[3]) / 255.0f * 255.0f);
            } else {
                paint_write(p, r, g, b, a);
            }
        }
    }
}

}  // namespace mesk::brush_engine
