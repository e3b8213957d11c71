#include "mesk/blend/span.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "mesk/blend/blend_pixel.hpp"
#include "mesk/support/rng.hpp"

namespace mesk::blend {
namespace {

// The rule every span function must follow, one pixel at a time through
// blend_pixel.
void reference(std::vector<std::uint8_t>& dst, const std::vector<std::uint8_t>& src, std::uint32_t mode,
               const SpanParams& p) {
    for (std::size_t i = 0; i < src.size() / 4; ++i) {
        std::uint32_t s, d;
        std::memcpy(&s, &src[i * 4], 4);
        std::memcpy(&d, &dst[i * 4], 4);
        std::uint32_t a = s >> 24;
        const std::uint32_t m = p.coverage ? p.coverage[i] : 255;
        float factor;
        if (p.kind == SpanKind::Layer) {
            if (m == 0) continue;
            factor = static_cast<float>(m) / 255.0f * p.opacity;
        } else {
            factor = p.opacity * static_cast<float>(m) / 255.0f;
            if (!(factor > 0.0f)) continue;
        }
        if (p.clip) a = (a * p.clip[i] + 127) / 255;
        if (a == 0) continue;
        d = blend_pixel(d, (s & 0x00FFFFFFu) | a << 24, mode, factor);
        std::memcpy(&dst[i * 4], &d, 4);
    }
}

std::vector<int> lane_counts() {
    std::vector<int> out;
    for (int lanes : {4, 8, 16})
        if (span_function(0, lanes)) out.push_back(lanes);
    return out;
}

// Random pixels in runs that share an alpha class, so whole blocks meet the
// integer roads (opaque or transparent backdrops, opaque sources) as well as
// mixed ones, with channel bytes biased toward where the formulas branch.
class Pixels {
public:
    explicit Pixels(std::uint64_t seed) : rng_(seed) {}

    std::uint32_t byte() {
        const std::uint32_t r = rng_.next_u32();
        switch (r & 7) {
            case 0: return 0;
            case 1: return 255;
            case 2: return 127 + (r >> 8 & 1);
            default: return r >> 24;
        }
    }
    std::vector<std::uint8_t> run(std::size_t n) {
        std::vector<std::uint8_t> out(n * 4);
        for (std::size_t i = 0; i < n;) {
            const std::uint32_t cls = rng_.next_u32() % 4;
            const std::size_t len = std::min<std::size_t>(n - i, 1 + rng_.next_u32() % 40);
            for (std::size_t k = 0; k < len; ++k, ++i) {
                const std::uint32_t alpha = cls == 0 ? 255 : cls == 1 ? 0 : cls == 2 ? byte() : rng_.next_u32() >> 24;
                const std::uint32_t px = byte() | byte() << 8 | byte() << 16 | alpha << 24;
                std::memcpy(&out[i * 4], &px, 4);
            }
        }
        return out;
    }
    std::vector<std::uint8_t> bytes(std::size_t n) {
        std::vector<std::uint8_t> out(n);
        for (auto& b : out) b = static_cast<std::uint8_t>(byte());
        return out;
    }
    float unit() { return rng_.next_f32(); }

private:
    rng::Rng rng_;
};

std::string where(std::uint32_t mode, int lanes, const SpanParams& p, std::size_t n) {
    return std::string(blend_mode_name(static_cast<BlendMode>(mode))) + " lanes " + std::to_string(lanes) +
           (p.kind == SpanKind::Layer ? " layer" : " group") + (p.coverage ? " coverage" : "") +
           (p.clip ? " clip" : "") + " opacity " + std::to_string(p.opacity) + " n " + std::to_string(n);
}

void expect_span_matches(std::uint32_t mode, int lanes, const SpanParams& p, const std::vector<std::uint8_t>& src,
                         const std::vector<std::uint8_t>& backdrop, const std::vector<std::uint8_t>& want);

// Each lane count against the reference, computed once.
void expect_spans_match(std::uint32_t mode, const std::vector<int>& widths, const SpanParams& p,
                        const std::vector<std::uint8_t>& src, const std::vector<std::uint8_t>& backdrop) {
    std::vector<std::uint8_t> want = backdrop;
    reference(want, src, mode, p);
    for (int lanes : widths) {
        expect_span_matches(mode, lanes, p, src, backdrop, want);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

void expect_span_matches(std::uint32_t mode, int lanes, const SpanParams& p, const std::vector<std::uint8_t>& src,
                         const std::vector<std::uint8_t>& backdrop, const std::vector<std::uint8_t>& want) {
    std::vector<std::uint8_t> got = backdrop;
    span_function(mode, lanes)(got.data(), src.data(), static_cast<std::uint32_t>(src.size() / 4), p);
    if (got == want) return;
    for (std::size_t i = 0; i < got.size(); i += 4)
        if (std::memcmp(&got[i], &want[i], 4) != 0) {
            std::uint32_t b, s, g, w;
            std::memcpy(&b, &backdrop[i], 4), std::memcpy(&s, &src[i], 4);
            std::memcpy(&g, &got[i], 4), std::memcpy(&w, &want[i], 4);
            FAIL() << where(mode, lanes, p, src.size() / 4) << std::hex << ": pixel " << i / 4 << " backdrop 0x" << b
                   << " source 0x" << s << " gives 0x" << g << ", blend_pixel 0x" << w;
        }
}

// Every mode but Dissolve (random by design), every lane count this
// processor runs, every opacity step of a byte and random ones, layers and
// groups with and without masks and clip bases, runs of every length class.
TEST(BlendSpan, EveryLaneCountGivesBlendPixelsBytes) {
    Pixels gen(60);
    const std::vector<int> widths = lane_counts();
    ASSERT_FALSE(widths.empty());
    for (std::uint32_t mode = 0; mode < 27; ++mode) {
        if (mode == static_cast<std::uint32_t>(BlendMode::Dissolve)) continue;
        for (int step = 0; step <= 256; ++step) {
            const float opacity = step == 256 ? gen.unit() : static_cast<float>(step) / 255.0f;
            const std::size_t n = 1 + (step * 7 + mode) % 70;
            const auto src = gen.run(n), backdrop = gen.run(n), coverage = gen.bytes(n), clip = gen.bytes(n);
            const SpanParams params[] = {
                {opacity, SpanKind::Layer, nullptr, nullptr},
                {opacity, SpanKind::Layer, coverage.data(), nullptr},
                {opacity, SpanKind::Layer, nullptr, clip.data()},
                {opacity, SpanKind::Layer, coverage.data(), clip.data()},
                {opacity, SpanKind::Group, nullptr, nullptr},
                {opacity, SpanKind::Group, coverage.data(), nullptr},
            };
            for (const SpanParams& p : params) {
                expect_spans_match(mode, widths, p, src, backdrop);
                if (HasFatalFailure()) return;
            }
        }
    }
}

// The integer road over an opaque backdrop at full strength, for every pair
// of channel bytes at alphas around its edges: the modes whose exact result
// may fall close to a rounding tie (Multiply, Screen, ...) must hand those
// pixels to the float road.
TEST(BlendSpan, OpaqueBackdropAtFullStrengthForEveryBytePair) {
    const std::vector<int> widths = lane_counts();
    const std::uint32_t alphas[] = {1, 2, 51, 127, 128, 200, 254, 255};
    std::vector<std::uint8_t> src(256 * 256 * 4), backdrop(256 * 256 * 4);
    for (std::uint32_t b = 0; b < 256; ++b)
        for (std::uint32_t s = 0; s < 256; ++s) {
            const std::size_t i = (b * 256 + s) * 4;
            // Every channel pairs b with s; green and blue swap roles.
            const std::uint32_t bd = b | s << 8 | (255 - b) << 16 | 0xFF000000u;
            std::memcpy(&backdrop[i], &bd, 4);
            src[i] = static_cast<std::uint8_t>(s), src[i + 1] = static_cast<std::uint8_t>(b);
            src[i + 2] = static_cast<std::uint8_t>(255 - s);
        }
    for (std::uint32_t mode = 0; mode < 27; ++mode) {
        if (mode == static_cast<std::uint32_t>(BlendMode::Dissolve)) continue;
        for (std::uint32_t a : alphas) {
            for (std::size_t i = 3; i < src.size(); i += 4) src[i] = static_cast<std::uint8_t>(a);
            expect_spans_match(mode, widths, {1.0f, SpanKind::Layer, nullptr, nullptr}, src, backdrop);
            if (HasFatalFailure()) return;
        }
    }
}

}  // namespace
}  // namespace mesk::blend
