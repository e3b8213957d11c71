/*
 * Cuts the masked part of a picture into a floating box and lays pictures onto transparent
 * canvas-sized buffers. Both copy functions find the mask's bounding box, allocate a zeroed box of
 * that size and fill it pixel by pixel. leave_unselected_share is their counterpart and uses the
 * same rounding, so the alpha taken and the alpha left add up to the old one. The two canvas
 * functions work out a clipped rectangle and leave the copying to copy_rows. Pixels or rows that
 * would reach past the end of a buffer are skipped and stay transparent.
 */
#include "selection/clipboard.hpp"

#include <mesk/document/document.hpp>
#include <mesk/support/numeric.hpp>

#include <algorithm>
#include <cstring>

namespace mesk::ordra_gui::selection::clipboard {

namespace {

// Inclusive bounding box of the non-zero mask bytes.
struct MaskBox {
    std::uint32_t x0, y0, x1, y1;
    // Both corners belong to the box, hence the + 1: a single selected pixel has x0 == x1 and
    // width 1.
    std::uint32_t width() const { return x1 - x0 + 1; }
    std::uint32_t height() const { return y1 - y0 + 1; }
};

std::optional<MaskBox> mask_box(std::span<const std::uint8_t> mask, std::uint32_t width, std::uint32_t height) {
    // Also keeps the division and modulo by width below from dividing by zero.
    if (width == 0 || height == 0) return std::nullopt;
    // A short mask is scanned as far as it goes and a long one only up to width * height, so y
    // stays below height.
    const std::uint64_t cells = std::min<std::uint64_t>(mask.size(), std::uint64_t(width) * height);
    std::optional<MaskBox> box;
    for (std::uint64_t i = 0; i < cells; ++i) {
        if (mask[i] == 0) continue;
        const auto x = std::uint32_t(i % width), y = std::uint32_t(i / width);
        if (!box) box = MaskBox{x, y, x, y};
        else {
            box->x0 = std::min(box->x0, x), box->x1 = std::max(box->x1, x);
            box->y0 = std::min(box->y0, y), box->y1 = std::max(box->y1, y);
        }
    }
    return box;
}

// The share of a pixel's alpha a selection of strength `m` takes, rounded;
// a cut leaves the rest.
std::uint8_t masked_alpha(std::uint32_t alpha, std::uint32_t m) { return std::uint8_t((alpha * m + 127) / 255); }

// A transparent floating box over the mask box; none when it cannot be held.
std::optional<TransformBox> empty_box_over(const MaskBox& b) {
    // The box can be as large as the canvas, so a byte count that cannot be represented ends here,
    // before the allocation.
    const auto bytes = checked_buffer_size(b.width(), b.height(), 4);
    if (!bytes) return std::nullopt;
    TransformBox out;
    out.pixels.assign(*bytes, 0);
    out.x = float(b.x0);
    out.y = float(b.y0);
    out.width = float(b.width());
    out.height = float(b.height());
    out.source_width = b.width();
    out.source_height = b.height();
    return out;
}

std::vector<std::uint8_t> transparent_canvas(std::uint32_t width, std::uint32_t height) {
    const auto bytes = checked_buffer_size(width, height, 4);
    // An empty buffer stands for a size that cannot be held; copy_rows then finds no row that fits
    // and the caller returns it empty.
    return bytes ? std::vector<std::uint8_t>(*bytes, 0) : std::vector<std::uint8_t>{};
}

// Copies `rows` rows of `cols` pixels from (sx, sy) of the picture to (dx, dy)
// of the canvas; a row is skipped when either buffer is too short for it.
void copy_rows(std::span<const std::uint8_t> src, std::uint32_t src_width, std::int64_t sx, std::int64_t sy,
               std::vector<std::uint8_t>& dst, std::uint32_t dst_width, std::int64_t dx, std::int64_t dy,
               std::int64_t cols, std::int64_t rows) {
    // Callers pass the clipped extent as it comes out, so a picture wholly off the canvas arrives
    // here with a zero or negative count.
    if (cols <= 0 || rows <= 0) return;
    const std::uint64_t len = std::uint64_t(cols) * 4;
    for (std::int64_t i = 0; i < rows; ++i) {
        // The casts to unsigned rely on start positions that are not negative, which both callers
        // ensure by clamping them at 0.
        const std::uint64_t s = (std::uint64_t(sy + i) * src_width + std::uint64_t(sx)) * 4;
        const std::uint64_t d = (std::uint64_t(dy + i) * dst_width + std::uint64_t(dx)) * 4;
        if (s + len > src.size() || d + len > dst.size()) continue;
        std::memcpy(dst.data() + d, src.data() + s, len);
    }
}

}  // namespace

std::optional<TransformBox> copy_masked_pixels(std::span<const std::uint8_t> pixels,
                                               std::span<const std::uint8_t> mask, std::uint32_t width,
                                               std::uint32_t height) {
    if (mask.empty()) return std::nullopt;
    const auto box = mask_box(mask, width, height);
    if (!box) return std::nullopt;
    auto out = empty_box_over(*box);
    if (!out) return std::nullopt;
    for (std::uint32_t y = box->y0; y <= box->y1; ++y)
        for (std::uint32_t x = box->x0; x <= box->x1; ++x) {
            const std::uint64_t cell = std::uint64_t(y) * width + x;
            // Unselected pixels inside the box stay fully zero, colour included.
            if (cell >= mask.size() || mask[cell] == 0) continue;
            const std::uint64_t s = cell * 4;
            if (s + 4 > pixels.size()) continue;
            const std::uint64_t d = (std::uint64_t(y - box->y0) * box->width() + (x - box->x0)) * 4;
            std::memcpy(out->pixels.data() + d, pixels.data() + s, 4);
            // Replaces the alpha just copied with its selected share: alpha 200 at strength 128
            // gives (200 * 128 + 127) / 255 = 100.
            out->pixels[d + 3] = masked_alpha(pixels[s + 3], mask[cell]);
        }
    return out;
}

TransformBox copy_from_active_layer(const document::Document& document, std::span<const std::uint8_t> mask,
                                    std::uint32_t width, std::uint32_t height) {
    const auto box = mask_box(mask, width, height);
    if (!box) return {};
    auto out = empty_box_over(*box);
    if (!out) return {};
    // Without an active layer the box keeps its place and size but stays transparent.
    if (document.active_layer >= document.layers.size()) return std::move(*out);
    const auto& pixels = document.layers[document.active_layer].pixels;
    for (std::uint32_t y = box->y0; y <= box->y1; ++y)
        for (std::uint32_t x = box->x0; x <= box->x1; ++x) {
            const std::uint64_t cell = std::uint64_t(y) * width + x;
            const std::uint64_t s = cell * 4;
            if (s + 4 > pixels.size()) continue;
            // Unlike in copy_masked_pixels, an unselected pixel inside the box keeps its colour
            // and gets alpha 0, since (alpha * 0 + 127) / 255 is 0.
            const std::uint32_t m = cell < mask.size() ? mask[cell] : 0;
            std::uint8_t* d = out->pixels.data() + (std::uint64_t(y - box->y0) * box->width() + (x - box->x0)) * 4;
            d[0] = pixels[s], d[1] = pixels[s + 1], d[2] = pixels[s + 2];
            d[3] = masked_alpha(pixels[s + 3], m);
        }
    return std::move(*out);
}

void leave_unselected_share(std::span<std::uint8_t> pixels, std::span<const std::uint8_t> mask) {
    const std::size_t n = std::min(mask.size(), pixels.size() / 4);
    for (std::size_t i = 0; i < n; ++i) {
        if (mask[i] == 0) continue;
        std::uint8_t* p = pixels.data() + i * 4;
        // Subtracts exactly what the copies take: alpha 200 at strength 128 gives up 100 and keeps
        // 100. Run this after copying, as the copies read the alpha it lowers.
        p[3] = std::uint8_t(p[3] - masked_alpha(p[3], mask[i]));
        if (p[3] == 0) std::fill_n(p, 3, std::uint8_t{0});
    }
}

std::vector<std::uint8_t> center_on_canvas(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                           std::uint32_t height, std::uint32_t canvas_width,
                                           std::uint32_t canvas_height) {
    std::vector<std::uint8_t> out = transparent_canvas(canvas_width, canvas_height);
    // A 40-pixel picture on a 100-pixel canvas starts at (100 - 40) / 2 = 30. A larger picture
    // gives a negative start, which becomes 0, and the limits below crop its right and bottom.
    const std::int64_t ox = std::max<std::int64_t>((std::int64_t(canvas_width) - width) / 2, 0);
    const std::int64_t oy = std::max<std::int64_t>((std::int64_t(canvas_height) - height) / 2, 0);
    const std::int64_t rows = std::min<std::int64_t>(std::int64_t(canvas_height) - oy, height);
    const std::int64_t cols = std::min<std::int64_t>(std::int64_t(canvas_width) - ox, width);
    copy_rows(pixels, width, 0, 0, out, canvas_width, ox, oy, cols, rows);
    return out;
}

std::vector<std::uint8_t> place_on_canvas(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                          std::uint32_t height, std::uint32_t canvas_width,
                                          std::uint32_t canvas_height, std::int32_t offset_x, std::int32_t offset_y) {
    std::vector<std::uint8_t> out = transparent_canvas(canvas_width, canvas_height);
    // A positive offset moves the start on the canvas, a negative one the start in the picture:
    // offset_x -10 gives dx 0 and sx 10, so the first ten columns are cut off.
    const std::int64_t dx = std::max<std::int64_t>(offset_x, 0), dy = std::max<std::int64_t>(offset_y, 0);
    // Widened before the minus sign, because negating the smallest 32-bit value would overflow.
    const std::int64_t sx = std::max<std::int64_t>(-std::int64_t(offset_x), 0);
    const std::int64_t sy = std::max<std::int64_t>(-std::int64_t(offset_y), 0);
    // What remains of the picture or of the canvas, whichever is less; zero or negative when they
    // do not overlap.
    const std::int64_t cols = std::min<std::int64_t>(std::int64_t(width) - sx, std::int64_t(canvas_width) - dx);
    const std::int64_t rows = std::min<std::int64_t>(std::int64_t(height) - sy, std::int64_t(canvas_height) - dy);
    copy_rows(pixels, width, sx, sy, out, canvas_width, dx, dy, cols, rows);
    return out;
}

}  // namespace mesk::ordra_gui::selection::clipboard
