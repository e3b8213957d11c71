#include "mesk/filter/distort.hpp"

#include "params.hpp"
#include "pixel.hpp"
#include "mesk/filter/util.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace mesk::filter {

namespace {

// Fills a new buffer by reading the source at source(dx, dy, d) for every
// output pixel, rows on the pool.
template <typename Source>
void remap(Image image, const Source& source) {
    const std::uint32_t w = image.width, h = image.height;
    if (!detail::has_pixels(image.pixels.size(), w, h)) return;
    const float cx = static_cast<float>(w) * 0.5f, cy = static_cast<float>(h) * 0.5f;
    const float radius = std::max(std::min(cx, cy), 1.0f);
    const std::span<const std::uint8_t> src(image.pixels);
    PixelBytes out(image.pixels.size(), 0);
    detail::for_each_row(h, [&](std::uint32_t y) {
        std::uint8_t* row = out.data() + static_cast<std::size_t>(y) * w * 4;
        for (std::uint32_t x = 0; x < w; ++x) {
            const float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - cy;
            float sx, sy;
            source(cx, cy, dx, dy, std::sqrt(dy * dy + dx * dx) / radius, sx, sy);
            const std::uint32_t c = sample_bilinear(src, w, h, sx, sy);
            for (int k = 0; k < 4; ++k) row[x * 4 + k] = static_cast<std::uint8_t>(c >> (8 * k));
        }
    });
    image.pixels = std::move(out);
}

}  // namespace

void pinch(Image image, const nlohmann::json& p) {
    const float amount = params::get_f32(p, "amount", 0.5f);
    remap(image, [amount](float cx, float cy, float dx, float dy, float d, float& sx, float& sy) {
        const float f = d < 1.0f ? 1.0f - (1.0f - d) * (1.0f - d) * amount : 1.0f;
        sx = cx + dx * f;
        sy = cy + dy * f;
    });
}

void twirl(Image image, const nlohmann::json& p) {
    const float angle = static_cast<float>(params::get_real(p, "angle", 45.0)) * 0.017453292f;
    remap(image, [angle](float cx, float cy, float dx, float dy, float d, float& sx, float& sy) {
        d = std::min(d, 1.0f);
        const float theta = (1.0f - d * d) * angle;
        const float c = std::cos(theta), s = std::sin(theta);
        sx = (dx * c + cx) - dy * s;
        sy = dy * c + (dx * s + cy);
    });
}

}  // namespace mesk::filter
