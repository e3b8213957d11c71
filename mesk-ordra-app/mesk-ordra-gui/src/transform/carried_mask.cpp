#include "transform/carried_mask.hpp"

#include <mesk/document/document.hpp>
#include <mesk/document/joint_step.hpp>

#include <cmath>

namespace mesk::ordra_gui {

std::optional<document::MaskState> carried_mask(const protocol::Layer& layer, const TransformBox& lifted,
                                                const TransformBox& placed, std::uint32_t w, std::uint32_t h) {
    if (!layer.mask || !layer.mask_bounds || w == 0 || h == 0) return std::nullopt;
    if (placed.x == lifted.x && placed.y == lifted.y && placed.width == lifted.width &&
        placed.height == lifted.height && placed.angle == lifted.angle)
        return std::nullopt;
    const float dx = placed.x - lifted.x, dy = placed.y - lifted.y;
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
    for (std::size_t i = 0; i < n; ++i) {
        canvas[i * 4] = canvas[i * 4 + 1] = canvas[i * 4 + 2] = d;
        canvas[i * 4 + 3] = 255;
    }
    TransformBox::render_into(canvas, w, h, whole);
    document::MaskState out;
    out.default_color = d;
    out.bounds = protocol::MaskBounds{0, 0, std::int32_t(std::min<std::uint32_t>(h, INT32_MAX)),
                                      std::int32_t(std::min<std::uint32_t>(w, INT32_MAX))};
    PixelBytes bytes(n, 0);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = canvas[i * 4];
    out.mask = std::move(bytes);
    return out;
}

}  // namespace mesk::ordra_gui
