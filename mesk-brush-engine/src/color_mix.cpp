/*
 * Blends two colours and varies a brush colour from dab to dab. Blending takes a weighted
 * geometric mean of each channel in approximate linear light, so dark paint dominates. Variation
 * is a bounded random walk in hue, saturation and lightness, remembered per colour and per thread
 * until it is reset.
 */
#include "mesk/brush_engine/color_mix.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "mesk/support/hsl.hpp"

namespace mesk::brush_engine {
namespace {

std::unordered_map<std::uint32_t, color::HslDrift>& drift_map() {
    thread_local std::unordered_map<std::uint32_t, color::HslDrift> map;
    return map;
}

std::uint8_t channel(std::uint32_t c, int i) { return static_cast<std::uint8_t>(c >> (8 * i)); }


}  // namespace

// Both results at the ends and the mixed one have a top byte of 0. A NaN weight fails the first
// test and gives a.
std::uint32_t mix_colors_linear(std::uint32_t a, std::uint32_t b, float t) {
    if (!(t > 0.0f)) return a & 0x00FFFFFFu;
    if (t >= 1.0f) return b & 0x00FFFFFFu;
    // The geometric mean needs no zero, so linear light is lifted onto
    // floor..1 before it and put back after: a channel mixed with its own
    // value keeps it, and black stays black instead of a grey of 18.
    constexpr float kFloor = 0.003f;
    const auto lift = [](std::uint32_t c) {
        return kFloor + (1.0f - kFloor) * std::pow(static_cast<float>(c) / 255.0f, 2.2f);
    };
    std::uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
        const std::uint32_t ca = channel(a, i), cb = channel(b, i);
        if (ca == cb) {
            out |= ca << (8 * i);
            continue;
        }
        // Black and white at t = 0.5 lift to 0.003 and 1, whose geometric mean is about 0.055;
        // with the lift removed and gamma restored the channel is 66, far darker than an
        // arithmetic mean.
        const float m = std::exp((1.0f - t) * std::log(lift(ca)) + t * std::log(lift(cb)));
        const float lin = std::max((m - kFloor) / (1.0f - kFloor), 0.0f);
        out |= static_cast<std::uint32_t>(std::clamp(std::round(std::pow(lin, 0.45454544f) * 255.0f), 0.0f, 255.0f))
               << (8 * i);
    }
    return out;
}

std::uint32_t jitter_color(std::uint32_t color, float amount) {
    if (!(amount > 0.0f)) return color;
    const float a = std::min(amount, 1.0f);
    const color::Hsl base = color::rgb_to_hsl(color);
    color::HslDrift& dr = drift_map()[color];
    const float u1 = color::unit_symmetric(), u2 = color::unit_symmetric(), u3 = color::unit_symmetric();
    // The drift is clamped as well as the step, so it cannot wander off: at amount 0.5 the hue
    // drift stays within -30 to 30. A smaller amount later pulls a wide drift back into its
    // narrower range.
    dr.h = std::clamp(dr.h + u1 * 18.0f * a, -60.0f * a, 60.0f * a);
    dr.l = std::clamp(dr.l + u2 * 0.12f * a, -0.35f * a, 0.35f * a);
    dr.s = std::clamp(dr.s + u3 * 0.1f * a, -0.25f * a, 0.25f * a);
    return color::drifted_color(color, base, dr);
}

// Clears the calling thread's walks only, as the map is thread-local.
void reset_color_jitter_drift() { drift_map().clear(); }

}  // namespace mesk::brush_engine
