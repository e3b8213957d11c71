#pragma once
// Blending a run of pixels with one mode: the inner loop of the compositors.
// Each pixel gets exactly the bytes blend_pixel gives it; the run is only
// faster, in 4, 8 or 16 lanes (the widest this processor has), and through
// integer arithmetic where that provably lands on the same bytes (an opaque
// backdrop at full strength, a transparent backdrop, an opaque copy).

#include <cstdint>

namespace mesk::blend {

// How a coverage byte (a mask factor, 255 where there is none) and the
// opacity make the factor handed to blend_pixel, and which pixels are left
// alone.
enum class SpanKind : std::uint8_t {
    // A layer: coverage / 255 x opacity; skipped where the coverage or the
    // (clipped) source alpha is 0.
    Layer,
    // A group's buffer reaching its parent: opacity x coverage / 255; skipped
    // where the source alpha is 0 or the factor is not above 0.
    Group,
};

struct SpanParams {
    float opacity = 1.0f;
    SpanKind kind = SpanKind::Layer;
    const std::uint8_t* coverage = nullptr;  // one byte per pixel, or none
    // One clip-base alpha per pixel, or none: the source alpha a becomes
    // round(a x b / 255) before anything else looks at it.
    const std::uint8_t* clip = nullptr;
};

// Blends the n RGBA8 pixels of `src` onto those of `dst` in place.
using SpanFunction = void (*)(std::uint8_t* dst, const std::uint8_t* src, std::uint32_t n, const SpanParams& params);

// The span function of blend mode number `mode` (0..26; any other number
// blends as Normal) in the widest lanes this processor runs.
SpanFunction span_function(std::uint32_t mode);

// The same in exactly `lanes` lanes (4, 8 or 16), or nullptr when this
// processor lacks the instructions; modes without a vector form give their
// one-pixel loop. For tests and benchmarks that compare the widths.
SpanFunction span_function(std::uint32_t mode, int lanes);

// The lane count span_function(mode) uses.
int span_lanes();

}  // namespace mesk::blend
