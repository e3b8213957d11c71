/*
 * Recolours an image by brightness: the linear-light luminance of a pixel picks a colour from a
 * list of stops, and that colour replaces the pixel's own. The stops are read and sorted once,
 * then only read by the pixel loop, which looks them up through colour_at. Stop colours are
 * interpolated as linear values and encoded to sRGB only when written.
 */
#include "mesk/filter/gradient_map.hpp"

#include "params.hpp"
#include "pixel.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace mesk::filter {

namespace {

// Never returns an empty list, which colour_at relies on when it reads s[0]. An entry that is not
// an object still yields a stop, opaque black at 0, since each field falls back to its default.
std::vector<GradientMapStop> read_stops(const nlohmann::json& params) {
    const nlohmann::json* list = params::get_list(params, "stops");
    if (!list || list->empty()) return {GradientMapStop{0.0f, 0.0f, 0.0f, 0.0f, 1.0f}, GradientMapStop{1.0f, 1.0f, 1.0f, 1.0f, 1.0f}};
    std::vector<GradientMapStop> stops;
    stops.reserve(list->size());
    for (const nlohmann::json& e : *list) {
        GradientMapStop s;
        s.pos = params::get_f32(e, "pos", 0.0f);
        s.r = params::get_f32(e, "r", 0.0f);
        s.g = params::get_f32(e, "g", 0.0f);
        s.b = params::get_f32(e, "b", 0.0f);
        s.a = params::get_f32(e, "a", 1.0f);
        stops.push_back(s);
    }
    // Stable, so stops sharing a position keep their list order. With two stops at 0.5, t = 0.5
    // takes the first one's colour and anything just above starts from the second, which makes a
    // hard edge.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const GradientMapStop& x, const GradientMapStop& y) { return x.pos < y.pos; });
    return stops;
}

std::array<float, 4> colour_at(const std::vector<GradientMapStop>& s, float t) {
    auto colour = [](const GradientMapStop& v) { return std::array<float, 4>{v.r, v.g, v.b, v.a}; };
    const std::size_t n = s.size();
    if (n == 1 || s[0].pos >= t) return colour(s[0]);
    if (t >= s[n - 1].pos) return colour(s[n - 1]);
    // The first pair that brackets t: since the stops are sorted, the first
    // stop at or above t closes it.
    auto it = std::lower_bound(s.begin() + 1, s.end(), t,
                               [](const GradientMapStop& v, float x) { return v.pos < x; });
    if (it == s.end() || !((it - 1)->pos <= t && t <= it->pos)) return colour(s[n - 1]);
    const GradientMapStop& a = *(it - 1);
    const GradientMapStop& b = *it;
    const float span = b.pos - a.pos;
    // Stops at 0.2 and 0.6 with t = 0.3 give f = 0.25. A pair that nearly coincides takes the
    // lower stop's colour instead of dividing by almost nothing.
    const float f = std::fabs(span) < 1.1920929e-7f ? 0.0f : (t - a.pos) / span;
    return {a.r + f * (b.r - a.r), a.g + f * (b.g - a.g), a.b + f * (b.b - a.b), a.a + f * (b.a - a.a)};
}

}  // namespace

void gradient_map(Image image, const nlohmann::json& params) {
    const std::vector<GradientMapStop> stops = read_stops(params);
    const bool reverse = params::get_bool(params, "reverse", false);
    const auto& dec = detail::srgb_decode_table();
    const auto& unit = detail::unit_table();
    detail::for_each_pixel(image.pixels, [&](std::uint8_t* p) {
        const float y = detail::clamp01(0.2126f * dec[p[0]] + 0.7152f * dec[p[1]] + 0.0722f * dec[p[2]]);
        const float t = reverse ? 1.0f - y : y;
        const std::array<float, 4> c = colour_at(stops, t);
        for (int ch = 0; ch < 3; ++ch) p[ch] = detail::unit_to_byte(detail::srgb_encode(detail::clamp01(c[ch])));
        // The gradient's opacity on top of the pixel's own: a transparent
        // pixel stays transparent, whatever colour it hides.
        p[3] = detail::unit_to_byte(c[3] * unit[p[3]]);
    });
}

}  // namespace mesk::filter
