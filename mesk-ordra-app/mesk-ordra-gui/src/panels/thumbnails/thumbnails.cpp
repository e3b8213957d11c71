/*
 * Shrinks a layer's RGBA8 pixels to a small preview by averaging boxes of source pixels. One
 * function picks the height that keeps the layer's proportions at the fixed thumbnail width, the
 * other fills a buffer of whatever target size it is given. Neither keeps any state.
 */
#include "panels/thumbnails/thumbnails.hpp"

#include <mesk/support/numeric.hpp>

#include <algorithm>
#include <cmath>

namespace mesk::ordra_gui::panels::thumbnails {

std::uint32_t thumbnail_height(std::uint32_t width, std::uint32_t height) {
    if (width == 0) return 1;
    // A 1920 x 1080 layer gives 1080 / 1920 * 48 = 27. A 4800 x 10 strip gives 0.1, which rounds
    // to 0 and is raised to 1 below.
    const double h = std::round(static_cast<double>(height) / width * kThumbnailWidth);
    return std::max<std::uint32_t>(1, saturating_cast<std::uint32_t>(h));
}

std::vector<std::uint8_t> layer_thumbnail(std::span<const std::uint8_t> px, std::uint32_t w, std::uint32_t h,
                                          std::uint32_t tw, std::uint32_t th) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(tw) * th * 4, 0);
    // An empty or too short source yields a fully transparent buffer of the requested size, so the
    // reads below stay within px.
    if (w == 0 || h == 0 || px.size() < static_cast<std::size_t>(w) * h * 4) return out;
    for (std::uint32_t ty = 0; ty < th; ++ty) {
        const std::uint32_t y0 = static_cast<std::uint32_t>(std::uint64_t(ty) * h / th);
        // The product is taken in 64 bits so that large sizes cannot wrap. When enlarging, start
        // and end can coincide (h = 2, th = 4, ty = 0 gives 0 and 0), so the box is kept at least
        // one row tall.
        const std::uint32_t y1 = std::max(y0 + 1, static_cast<std::uint32_t>(std::uint64_t(ty + 1) * h / th));
        for (std::uint32_t tx = 0; tx < tw; ++tx) {
            const std::uint32_t x0 = static_cast<std::uint32_t>(std::uint64_t(tx) * w / tw);
            const std::uint32_t x1 = std::max(x0 + 1, static_cast<std::uint32_t>(std::uint64_t(tx + 1) * w / tw));
            double r = 0, g = 0, b = 0, a = 0;
            std::uint64_t n = 0;
            for (std::uint32_t y = y0; y < std::min(y1, h); ++y)
                for (std::uint32_t x = x0; x < std::min(x1, w); ++x) {
                    const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
                    // Colour is summed times alpha and later divided by the alpha sum. One opaque
                    // red pixel beside one clear pixel stays red 255, with alpha 127.5 rounded to
                    // 128.
                    r += p[0] * double(p[3]);
                    g += p[1] * double(p[3]);
                    b += p[2] * double(p[3]);
                    a += p[3];
                    ++n;
                }
            std::uint8_t* o = &out[(static_cast<std::size_t>(ty) * tw + tx) * 4];
            // With no alpha in the box the division below would be by zero; the pixel stays
            // transparent black from the initial fill.
            if (n == 0 || a == 0) continue;
            o[0] = static_cast<std::uint8_t>(std::lround(r / a));
            o[1] = static_cast<std::uint8_t>(std::lround(g / a));
            o[2] = static_cast<std::uint8_t>(std::lround(b / a));
            o[3] = static_cast<std::uint8_t>(std::lround(a / static_cast<double>(n)));
        }
    }
    return out;
}

}  // namespace mesk::ordra_gui::panels::thumbnails
