#include "panels/layers/mask_thumbnail.hpp"

#include <mesk/support/pixel_bytes.hpp>

#include <algorithm>
#include <array>

namespace mesk::ordra_gui::panels::layers {

namespace {

struct Crop {
    std::uint64_t left = 0, top = 0, width = 0, height = 0;
};

// Calls f(from, to, written) for the pieces of [from, to) of the mask that
// end on its page boundaries. A page never written holds zeros: it is known
// without reading it, and reading it would make the system hand it out.
template <typename F>
void each_page_piece(const pixel_pages::WrittenPages& written, const std::uint8_t* base, std::uint64_t from,
                     std::uint64_t to, F f) {
    constexpr std::uint64_t kPage = 4096;
    const auto addr = reinterpret_cast<std::uintptr_t>(base);
    while (from < to) {
        const std::uint64_t end = std::min<std::uint64_t>(to, from + kPage - (addr + from) % kPage);
        f(from, end, written.maybe_set(from, end - from));
        from = end;
    }
}

// The smallest rectangle holding every byte that differs from the most
// common value (ties go to the larger value), widened on each side by its
// own width and height within the mask, so that the differing part shows in
// its surroundings: a stroke on a white mask is a dark band on white, not a
// thumbnail of the stroke alone. The whole mask when no byte differs.
Crop search_crop(std::span<const std::uint8_t> m, const pixel_pages::WrittenPages& written, std::uint64_t w,
                 std::uint64_t h) {
    std::array<std::uint64_t, 256> counts{};
    each_page_piece(written, m.data(), 0, m.size(), [&](std::uint64_t a, std::uint64_t b, bool set) {
        if (!set) counts[0] += b - a;
        else
            for (std::uint64_t i = a; i < b; ++i) ++counts[m[i]];
    });
    std::size_t dominant = 0;
    for (std::size_t v = 1; v < counts.size(); ++v)
        if (counts[v] >= counts[dominant]) dominant = v;
    std::uint64_t x0 = w, y0 = h, x1 = 0, y1 = 0;
    for (std::uint64_t y = 0; y < h; ++y) {
        const std::uint64_t row = y * w;
        std::uint64_t first = w, last = 0;
        each_page_piece(written, m.data(), row, row + w, [&](std::uint64_t a, std::uint64_t b, bool set) {
            if (!set) {
                // All zeros: they differ exactly when zero is not the common value.
                if (dominant == 0) return;
                first = std::min(first, a - row);
                last = b - 1 - row;
                return;
            }
            for (std::uint64_t i = a; i < b; ++i)
                if (m[i] != dominant) {
                    first = std::min(first, i - row);
                    last = i - row;
                }
        });
        if (first == w) continue;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last + 1);
        if (y0 == h) y0 = y;
        y1 = y + 1;
    }
    if (y0 == h) return {0, 0, w, h};
    const std::uint64_t cw = x1 - x0, ch = y1 - y0;
    x0 -= std::min(x0, cw);
    y0 -= std::min(y0, ch);
    x1 = std::min(w, x1 + cw);
    y1 = std::min(h, y1 + ch);
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

std::optional<ui::RgbaPixels> mask_thumbnail(std::span<const std::uint8_t> m, std::optional<protocol::MaskBounds> bounds,
                                             std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) return std::nullopt;
    const std::uint64_t len = m.size();
    const std::uint64_t layer_area = std::uint64_t(width) * height;
    const bool valid_bounds = bounds && bounds->right > bounds->left && bounds->bottom > bounds->top;
    std::uint64_t mw = 0, mh = 0;
    bool search = false;
    if (valid_bounds && std::uint64_t(std::int64_t(bounds->right) - bounds->left) *
                                std::uint64_t(std::int64_t(bounds->bottom) - bounds->top) ==
                            len) {
        if (len == layer_area) {
            mw = width;
            mh = height;
            search = true;
        } else {
            mw = std::uint64_t(std::int64_t(bounds->right) - bounds->left);
            mh = std::uint64_t(std::int64_t(bounds->bottom) - bounds->top);
        }
    } else if (len == layer_area) {
        mw = width;
        mh = height;
        search = !valid_bounds;
    } else {
        return std::nullopt;
    }
    const pixel_pages::WrittenPages written(m.data(), m.size());
    const Crop crop = search ? search_crop(m, written, mw, mh) : Crop{0, 0, mw, mh};
    const std::uint32_t out_h =
        static_cast<std::uint32_t>(std::clamp<std::uint64_t>(crop.height * kMaskThumbnailWidth / crop.width, 16, 32));
    ui::RgbaPixels out{kMaskThumbnailWidth, out_h, std::vector<std::uint8_t>(std::size_t(kMaskThumbnailWidth) * out_h * 4)};
    std::uint8_t* dst = out.bytes.data();
    for (std::uint32_t y = 0; y < out_h; ++y) {
        const std::uint64_t sy = std::min(y * crop.height / out_h, crop.height - 1) + crop.top;
        for (std::uint32_t x = 0; x < kMaskThumbnailWidth; ++x, dst += 4) {
            const std::uint64_t sx = std::min(x * crop.width / kMaskThumbnailWidth, crop.width - 1) + crop.left;
            const std::uint64_t at = sy * mw + sx;
            const std::uint8_t v = written.maybe_set(at, 1) ? m[at] : 0;
            dst[0] = dst[1] = dst[2] = v;
            dst[3] = 255;
        }
    }
    return out;
}

}  // namespace mesk::ordra_gui::panels::layers
