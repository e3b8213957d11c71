#include "mesk/filter/unsharp.hpp"

#include "mesk/filter/util.hpp"
#include "alpha.hpp"
#include "params.hpp"
#include "kernels.hpp"
#include "pixel.hpp"
#include "scratch.hpp"
#include "watched_for.hpp"

#include <algorithm>
#include <optional>

namespace mesk::filter {

void unsharp_mask(Image image, const nlohmann::json& params) {
    const float amount = params::get_f32(params, "amount", 1.0f);
    const float sigma = std::max(params::get_f32(params, "radius", 1.0f), 0.1f);
    if (!detail::has_pixels(image.pixels.size(), image.width, image.height)) return;
    PixelBytes& px = image.pixels;
    detail::Scratch<std::uint8_t> blurred(px.size());
    std::optional<progress::Stage> stage(std::in_place, 0.0, 0.85);
    if (detail::fully_opaque(px)) {
        detail::gaussian_blur_into(px.data(), blurred.data(), image.width, image.height, sigma);
    } else {
        // The blurred colour is weighted by alpha, so the edge of a stroke on a
        // transparent layer is sharpened against the stroke's own colour, not
        // against the colour hidden under the transparent pixels around it.
        const auto weighted = detail::gaussian_premultiplied(image, sigma);
        std::copy(px.begin(), px.end(), blurred.data());
        detail::unpremultiply_keeping_hidden(weighted.view(), blurred.span());
    }
    const std::size_t count = px.size() / 4;
    stage.emplace(0.85, 1.0);
    detail::watched_for(
        0, count,
        [&](std::size_t b, std::size_t e) {
            for (std::size_t i = b; i < e; ++i) {
                std::uint8_t* p = px.data() + i * 4;
                const std::uint8_t* q = blurred.data() + i * 4;
                for (int c = 0; c < 3; ++c) {
                    const float o = static_cast<float>(p[c]);
                    float v = (o - static_cast<float>(q[c])) * amount + o;
                    if (v < 0.0f) v = 0.0f;
                    p[c] = detail::to_byte(std::min(v, 255.0f));
                }
            }
        },
        8192);
}

}  // namespace mesk::filter
