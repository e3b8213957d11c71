/*
 * Computes the mask a layer has after its content is moved, scaled or turned, so that the mask
 * follows along. One function works from a floating transform box and the other from a vector
 * shape's box; both spread the mask over the whole canvas first and return a new state covering
 * all of it, leaving the layer untouched. Canvas the moved mask does not reach takes the layer's
 * default mask colour. An empty result means there is nothing to replace: no mask, no change, or
 * no usable mapping.
 */
#include "transform/carried_mask.hpp"

#include <mesk/document/document.hpp>
#include <mesk/document/joint_step.hpp>

#include <algorithm>
#include <cmath>

namespace mesk::ordra_gui {

std::optional<document::MaskState> carried_mask(const protocol::Layer& layer, const TransformBox& lifted,
                                                const TransformBox& placed, std::uint32_t w, std::uint32_t h) {
    if (!layer.mask || !layer.mask_bounds || w == 0 || h == 0) return std::nullopt;
    if (placed.x == lifted.x && placed.y == lifted.y && placed.width == lifted.width &&
        placed.height == lifted.height && placed.angle == lifted.angle)
        return std::nullopt;
    const float dx = placed.x - lifted.x, dy = placed.y - lifted.y;
    // An unturned move by whole pixels shifts the mask without resampling: x from 10 to 13 gives
    // dx 3, while 10 to 12.5 goes on to the rendering below. The 1e9 limit keeps the integer casts
    // in range.
    if (placed.width == lifted.width && placed.height == lifted.height && placed.angle == 0.0f &&
        lifted.angle == 0.0f && dx == std::round(dx) && dy == std::round(dy) && std::fabs(dx) < 1e9f &&
        std::fabs(dy) < 1e9f)
        return document::shifted_mask(document::MaskState::of(layer), std::int64_t(dx), std::int64_t(dy), w, h);

    const auto spread = document::mask_to_canvas(layer, w, h);
    if (!spread || !*spread) return std::nullopt;
    const PixelBytes& grey = **spread;
    // The whole canvas of mask values as a box under the same map: scaled
    // about the lifted box's centre, turned and moved to the placed one's.
    const float sx = placed.width / std::max(lifted.width, 1e-6f), sy = placed.height / std::max(lifted.height, 1e-6f);
    // Offset of the canvas centre from the lifted box's centre. With w 100, a box at x 10 widened
    // from 20 to 40 has ox 30 and sx 2, so cx is 30 + 60 = 90 and whole.x is 90 - 100 = -10; the
    // mask column at 10 lands on -10 + 20 = 10, the placed box's left edge.
    const float ox = w * 0.5f - (lifted.x + lifted.width * 0.5f), oy = h * 0.5f - (lifted.y + lifted.height * 0.5f);
    const float cs = std::cos(placed.angle), sn = std::sin(placed.angle);
    const float cx = placed.x + placed.width * 0.5f + (ox * sx) * cs - (oy * sy) * sn;
    const float cy = placed.y + placed.height * 0.5f + (ox * sx) * sn + (oy * sy) * cs;
    TransformBox whole;
    whole.source_width = w, whole.source_height = h;
    whole.width = w * sx, whole.height = h * sy;
    whole.x = cx - whole.width * 0.5f, whole.y = cy - whole.height * 0.5f;
    whole.angle = placed.angle;
    const std::size_t n = std::size_t(w) * h;
    whole.pixels.resize(n * 4);
    for (std::size_t i = 0; i < n; ++i) {
        whole.pixels[i * 4] = whole.pixels[i * 4 + 1] = whole.pixels[i * 4 + 2] = grey[i];
        whole.pixels[i * 4 + 3] = 255;
    }
    const std::uint8_t d = layer.mask_default_color;
    std::vector<std::uint8_t> canvas(n * 4);
    // The target starts as the default colour, which stays wherever the placed mask does not cover
    // it.
    for (std::size_t i = 0; i < n; ++i) {
        canvas[i * 4] = canvas[i * 4 + 1] = canvas[i * 4 + 2] = d;
        canvas[i * 4 + 3] = 255;
    }
    TransformBox::render_into(canvas, w, h, whole);
    document::MaskState out;
    out.default_color = d;
    // The height comes before the width in these bounds, and both are capped to fit a signed
    // 32-bit value.
    out.bounds = protocol::MaskBounds{0, 0, std::int32_t(std::min<std::uint32_t>(h, INT32_MAX)),
                                      std::int32_t(std::min<std::uint32_t>(w, INT32_MAX))};
    PixelBytes bytes(n, 0);
    // The three colour bytes went in equal, so the first one serves as the mask value.
    for (std::size_t i = 0; i < n; ++i) bytes[i] = canvas[i * 4];
    out.mask = std::move(bytes);
    return out;
}

// Works backwards: for each canvas pixel it finds the point of the old mask that belongs there and
// blends the four values around it, so the result has no holes when the shape grows.
std::optional<document::MaskState> mask_through_shape_change(const protocol::Layer& layer,
                                                             const protocol::ShapeBox& from, float from_angle,
                                                             const protocol::ShapeBox& to, float to_angle,
                                                             std::uint32_t w, std::uint32_t h) {
    if (!layer.mask || !layer.mask_bounds || w == 0 || h == 0) return std::nullopt;
    if (from == to && from_angle == to_angle) return std::nullopt;
    const float w0 = from.x2 - from.x1, h0 = from.y2 - from.y1, w1 = to.x2 - to.x1, h1 = to.y2 - to.y1;
    // A side of no length (a level or upright line) keeps its scale of 1
    // while it stays of no length; growing from nothing has no scale.
    const auto scale = [](float was, float is) -> std::optional<double> {
        if (!std::isfinite(was) || !std::isfinite(is)) return std::nullopt;
        if (was <= 1e-6f) return is <= 1e-6f ? std::optional(1.0) : std::nullopt;
        if (is <= 1e-6f) return std::nullopt;
        // The inverse scale, old over new: a side growing from 100 to 200 gives 0.5, so a pixel 50
        // from the new centre reads 25 from the old one.
        return double(was) / is;
    };
    const auto scale_x = scale(w0, w1), scale_y = scale(h0, h1);
    if (!scale_x || !scale_y || !std::isfinite(from_angle) || !std::isfinite(to_angle)) return std::nullopt;
    const auto spread = document::mask_to_canvas(layer, w, h);
    if (!spread || !*spread) return std::nullopt;
    const PixelBytes& grey = **spread;
    const std::uint8_t d = layer.mask_default_color;

    // Each canvas point p comes from c0 + R(a0) S^-1 R(-a1) (p - c1).
    const double c0x = (from.x1 + from.x2) * 0.5, c0y = (from.y1 + from.y2) * 0.5;
    const double c1x = (to.x1 + to.x2) * 0.5, c1y = (to.y1 + to.y2) * 0.5;
    const double isx = *scale_x, isy = *scale_y;
    const double ca1 = std::cos(to_angle), sa1 = std::sin(to_angle);
    const double ca0 = std::cos(from_angle), sa0 = std::sin(from_angle);
    const auto at = [&](std::int64_t x, std::int64_t y) -> double {
        // Neighbours beyond the canvas count as the default colour, which also keeps the index
        // within the mask.
        if (x < 0 || y < 0 || x >= std::int64_t(w) || y >= std::int64_t(h)) return d;
        return grey[std::size_t(y) * w + std::size_t(x)];
    };
    PixelBytes bytes(std::size_t(w) * h, d);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            // Mapping uses pixel centres, hence the added 0.5 here and the 0.5 taken off again in
            // sx and sy; an unmoved pixel maps back to its own index.
            const double px = x + 0.5 - c1x, py = y + 0.5 - c1y;
            // Unturn by the new angle, unscale, turn by the old one.
            const double ux = (px * ca1 + py * sa1) * isx, uy = (-px * sa1 + py * ca1) * isy;
            const double sx = c0x + ux * ca0 - uy * sa0 - 0.5, sy = c0y + ux * sa0 + uy * ca0 - 0.5;
            // Skipped pixels keep the default colour. The range admits points with at least one
            // neighbour on the canvas: sx -0.25 weighs the default by 0.25 and column 0 by 0.75.
            // Written as a negation, the test also skips NaN before the integer casts.
            if (!(sx > -1.0 && sy > -1.0 && sx < double(w) && sy < double(h))) continue;
            const double fx = std::floor(sx), fy = std::floor(sy);
            const double tx = sx - fx, ty = sy - fy;
            const auto ix = std::int64_t(fx), iy = std::int64_t(fy);
            const double top = at(ix, iy) * (1 - tx) + at(ix + 1, iy) * tx;
            const double bottom = at(ix, iy + 1) * (1 - tx) + at(ix + 1, iy + 1) * tx;
            bytes[std::size_t(y) * w + x] =
                std::uint8_t(std::clamp(std::lround(top * (1 - ty) + bottom * ty), 0L, 255L));
        }
    document::MaskState out;
    out.default_color = d;
    out.bounds = protocol::MaskBounds{0, 0, std::int32_t(std::min<std::uint32_t>(h, INT32_MAX)),
                                      std::int32_t(std::min<std::uint32_t>(w, INT32_MAX))};
    out.mask = std::move(bytes);
    return out;
}

}  // namespace mesk::ordra_gui
