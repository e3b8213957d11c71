#include "mesk/fx/overlays.hpp"

#include <algorithm>
#include <cmath>

#include "buffers.hpp"
#include "plane.hpp"

namespace mesk::fx {

std::vector<std::uint8_t> render_color_overlay(std::span<const std::uint8_t> shape, std::uint32_t width,
                                               std::uint32_t height, const protocol::Color& color) {
    const std::size_t n = static_cast<std::size_t>(width) * height;
    auto image = detail::plane_of<std::uint8_t>(n * 4);
    if (shape.size() < n) return image;
    for (std::size_t i = 0; i < n; ++i)
        if (shape[i] != 0) detail::put_coverage(image, i, color.data(), 255);
    return image;
}

namespace {

std::array<std::uint8_t, 3> gradient_colour(const protocol::GradientDef& g, float t) {
    const auto& stops = g.color_stops;
    if (stops.empty()) {
        const std::uint8_t v = detail::to_byte(std::clamp(std::round(t * 255.0f), 0.0f, 255.0f));
        return {v, v, v};
    }
    const auto rgb = [](const protocol::Color& c) { return std::array<std::uint8_t, 3>{c[0], c[1], c[2]}; };
    if (stops.size() == 1) return rgb(stops[0].color);
    std::uint32_t largest = 0;
    for (const auto& s : stops) largest = std::max(largest, s.location);
    const float span = largest == 0 ? 4096.0f : static_cast<float>(largest);
    const float p = t * span;
    const auto loc = [&](std::size_t i) { return static_cast<float>(stops[i].location); };
    if (loc(0) >= p) return rgb(stops.front().color);
    if (p >= loc(stops.size() - 1)) return rgb(stops.back().color);
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (!(loc(i - 1) <= p && p <= loc(i))) continue;
        const float gap = loc(i) - loc(i - 1);
        if (gap < 0.0001f) return rgb(stops[i - 1].color);
        const float f = (p - loc(i - 1)) / gap;
        std::array<std::uint8_t, 3> out{};
        for (int c = 0; c < 3; ++c) {
            const float a = stops[i - 1].color[c];
            const float b = stops[i].color[c];
            out[c] = detail::to_byte(std::clamp(std::round(a + (b - a) * f), 0.0f, 255.0f));
        }
        return out;
    }
    // Stops out of order leave p between no neighbouring pair.
    return rgb(stops.back().color);
}

}  // namespace

std::vector<std::uint8_t> render_gradient_overlay(std::span<const std::uint8_t> shape, std::uint32_t width,
                                                  std::uint32_t height, float angle, float scale,
                                                  const protocol::GradientDef& gradient) {
    const std::size_t n = static_cast<std::size_t>(width) * height;
    auto image = detail::plane_of<std::uint8_t>(n * 4);
    if (n == 0 || shape.size() < n) return image;
    const float fw = static_cast<float>(width);
    const float fh = static_cast<float>(height);
    float half = std::sqrt(fw * fw + fh * fh) * 0.5f;
    if (scale > 0.0f) half = half * (scale / 100.0f);
    const float a = angle * detail::kDegToRad;
    const float ca = std::cos(a);
    const float sa = std::sin(a);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            if (shape[i] == 0) continue;
            float t =
                ((static_cast<float>(x) - fw * 0.5f) * ca + (static_cast<float>(y) - fh * 0.5f) * sa) / half + 0.5f;
            t = std::clamp(t, 0.0f, 1.0f);
            if (std::isnan(t)) t = 0.0f;
            const auto c = gradient_colour(gradient, t);
            std::uint8_t* p = image.data() + i * 4;
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
            p[3] = shape[i];
        }
    }
    return image;
}

}  // namespace mesk::fx
