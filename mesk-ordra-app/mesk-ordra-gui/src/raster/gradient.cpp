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
            const std::uint8_t selected = !mask ? 255 : index < mask->size() ? (*mask)[index] : 0;
            if (selected == 0) continue;
            const float tx = float(x) + 0.5f - x0;
            const float v = radial ? std::sqrt(tx * tx + ty * ty) / root_l : (tx * dx + ty * dy) / l;
            const float w = std::fmin(std::fmax(v, 0.0f), 1.0f);
            std::uint8_t* p = pixels.data() + index * 4;
            // The gradient's colour at this point, its ends mixed weighted by
            // their alpha so a translucent end adds coverage, not the black of
            // its hidden colour; then laid over the pixel, source over, at the
            // tool's opacity: a fade to clear lets the picture below show. A
            // partly selected pixel takes it by the selection's strength, so a
            // feathered selection gives a soft edge.
            const float k = m * float(selected) / 255.0f;
            const float ga = (1.0f - w) * start[3] + w * end[3];
            const float sa = ga / 255.0f * k, da = float(p[3]) / 255.0f * (1.0f - sa);
            const float alpha = sa + da;
            float out[4];
            for (int c = 0; c < 3; ++c) {
                const float g = ga > 0.0f ? ((1.0f - w) * start[c] * start[3] + w * end[c] * end[3]) / ga
                                          : (1.0f - w) * start[c] + w * end[c];
                out[c] = alpha > 0.0f ? (g * sa + float(p[c]) * da) / alpha : g * k + float(p[c]) * (1.0f - k);
            }
            out[3] = alpha * 255.0f;
            for (int c = 0; c < 4; ++c)
                p[c] = static_cast<std::uint8_t>(std::fmin(std::fmax(std::round(out[c]), 0.0f), 255.0f));
        }
    }
}

}  // namespace mesk::ordra_gui::raster
