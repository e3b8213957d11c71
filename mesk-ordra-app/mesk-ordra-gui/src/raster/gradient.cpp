#include "raster/gradient.hpp"

#include <algorithm>
#include <cmath>

namespace mesk::ordra_gui::raster {

void fill_gradient(std::span<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height, float x0, float y0,
                   float x1, float y1, bool radial, std::uint32_t start_color, std::uint32_t end_color, float opacity,
                   std::optional<std::span<const std::uint8_t>> mask) {
    if (pixels.size() != std::uint64_t(width) * height * 4) return;
    const float dx = x1 - x0, dy = y1 - y0;
    const float l = dx * dx + dy * dy;
    if (!(l > 0.0001f)) return;
    const float root_l = std::sqrt(l);
    // fmin/fmax put NaN on the lower bound.
    const float m = std::fmin(std::fmax(opacity, 0.0f), 1.0f);

    float start[4], end[4];
    for (int c = 0; c < 4; ++c) {
        start[c] = float((start_color >> (8 * c)) & 0xFF);
        end[c] = float((end_color >> (8 * c)) & 0xFF);
    }
    for (std::uint32_t y = 0; y < height; ++y) {
        const float ty = float(y) + 0.5f - y0;
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint64_t index = std::uint64_t(y) * width + x;
            if (mask && (index >= mask->size() || (*mask)[index] == 0)) continue;
            const float tx = float(x) + 0.5f - x0;
            const float v = radial ? std::sqrt(tx * tx + ty * ty) / root_l : (tx * dx + ty * dy) / l;
            const float w = std::fmin(std::fmax(v, 0.0f), 1.0f);
            std::uint8_t* p = pixels.data() + index * 4;
            // Colours mix weighted by their alpha, so a translucent end or a
            // clear pixel below adds coverage, not the black of its hidden
            // colour; where nothing covers the pixel the plain mix is kept.
            const float ws = (1.0f - w) * m, we = w * m, wo = 1.0f - m;
            const float alpha = ws * start[3] + we * end[3] + wo * float(p[3]);
            float out[4];
            for (int c = 0; c < 3; ++c)
                out[c] = alpha > 0.0f
                             ? (ws * start[c] * start[3] + we * end[c] * end[3] + wo * float(p[c]) * float(p[3])) / alpha
                             : ws * start[c] + we * end[c] + wo * float(p[c]);
            out[3] = alpha;
            for (int c = 0; c < 4; ++c)
                p[c] = static_cast<std::uint8_t>(std::fmin(std::fmax(std::round(out[c]), 0.0f), 255.0f));
        }
    }
}

}  // namespace mesk::ordra_gui::raster
