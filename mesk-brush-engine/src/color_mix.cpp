#include "mesk/brush_engine/color_mix.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "mesk/support/rng.hpp"

namespace mesk::brush_engine {
namespace {

struct Drift {
    float h = 0.0f, l = 0.0f, s = 0.0f;
};

std::unordered_map<std::uint32_t, Drift>& drift_map() {
    thread_local std::unordered_map<std::uint32_t, Drift> map;
    return map;
}

std::uint8_t channel(std::uint32_t c, int i) { return static_cast<std::uint8_t>(c >> (8 * i)); }

// Uniform on the closed interval [-1, 1].
float unit_symmetric() {
    const std::uint32_t v = rng::thread_rng().next_u32() >> 8;  // 24 bits
    return static_cast<float>(v) / 16777215.0f * 2.0f - 1.0f;
}

std::uint32_t to_byte(float v) { return static_cast<std::uint32_t>(std::clamp(std::round(v * 255.0f), 0.0f, 255.0f)); }

}  // namespace

std::uint32_t mix_colors_linear(std::uint32_t a, std::uint32_t b, float t) {
    if (!(t > 0.0f)) return a & 0x00FFFFFFu;
    if (t >= 1.0f) return b & 0x00FFFFFFu;
    std::uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
        const float la = std::max(std::pow(static_cast<float>(channel(a, i)) / 255.0f, 2.2f), 0.003f);
        const float lb = std::max(std::pow(static_cast<float>(channel(b, i)) / 255.0f, 2.2f), 0.003f);
        const float m = std::exp((1.0f - t) * std::log(la) + t * std::log(lb));
        out |= static_cast<std::uint32_t>(std::clamp(std::round(std::pow(m, 0.45454544f) * 255.0f), 0.0f, 255.0f))
               << (8 * i);
    }
    return out;
}

std::uint32_t jitter_color(std::uint32_t color, float amount) {
    if (!(amount > 0.0f)) return color;
    const float a = std::min(amount, 1.0f);
    const float r = channel(color, 0) / 255.0f, g = channel(color, 1) / 255.0f, b = channel(color, 2) / 255.0f;
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const float lum = (mx + mn) / 2.0f;
    float hue = 0.0f, sat = 0.0f;
    if (mx != mn) {
        const float d = mx - mn;
        sat = lum > 0.5f ? d / (2.0f - mx - mn) : d / (mx + mn);
        if (mx == r)
            hue = 60.0f * std::fmod((g - b) / d + (g < b ? 6.0f : 0.0f), 6.0f);
        else if (mx == g)
            hue = 60.0f * ((b - r) / d + 2.0f);
        else
            hue = 60.0f * ((r - g) / d + 4.0f);
    }
    Drift& dr = drift_map()[color];
    const float u1 = unit_symmetric(), u2 = unit_symmetric(), u3 = unit_symmetric();
    dr.h = std::clamp(dr.h + u1 * 18.0f * a, -60.0f * a, 60.0f * a);
    dr.l = std::clamp(dr.l + u2 * 0.12f * a, -0.35f * a, 0.35f * a);
    dr.s = std::clamp(dr.s + u3 * 0.1f * a, -0.25f * a, 0.25f * a);
    float h2 = std::fmod(hue + dr.h, 360.0f);
    if (h2 < 0.0f) h2 += 360.0f;
    const float l2 = std::clamp(lum + dr.l, 0.0f, 1.0f);
    const float s2 = std::clamp(sat + dr.s, 0.0f, 1.0f);
    const float c = (1.0f - std::fabs(2.0f * l2 - 1.0f)) * s2;
    const float x = c * (1.0f - std::fabs(std::fmod(h2 / 60.0f, 2.0f) - 1.0f));
    const float m = l2 - c / 2.0f;
    std::array<float, 3> v{};
    if (h2 < 60.0f) v = {c, x, 0};
    else if (h2 < 120.0f) v = {x, c, 0};
    else if (h2 < 180.0f) v = {0, c, x};
    else if (h2 < 240.0f) v = {0, x, c};
    else if (h2 < 300.0f) v = {x, 0, c};
    else v = {c, 0, x};
    return to_byte(v[0] + m) | (to_byte(v[1] + m) << 8) | (to_byte(v[2] + m) << 16) | (color & 0xFF000000u);
}

void reset_color_jitter_drift() { drift_map().clear(); }

}  // namespace mesk::brush_engine
