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
    const color::Hsl base = color::rgb_to_hsl(color);
    color::HslDrift& dr = drift_map()[color];
    const float u1 = color::unit_symmetric(), u2 = color::unit_symmetric(), u3 = color::unit_symmetric();
    dr.h = std::clamp(dr.h + u1 * 18.0f * a, -60.0f * a, 60.0f * a);
    dr.l = std::clamp(dr.l + u2 * 0.12f * a, -0.35f * a, 0.35f * a);
    dr.s = std::clamp(dr.s + u3 * 0.1f * a, -0.25f * a, 0.25f * a);
    return color::drifted_color(color, base, dr);
}

void reset_color_jitter_drift() { drift_map().clear(); }

}  // namespace mesk::brush_engine
