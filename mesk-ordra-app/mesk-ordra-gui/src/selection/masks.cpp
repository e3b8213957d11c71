#include "selection/masks.hpp"

#include <algorithm>

namespace mesk::ordra_gui {

namespace selection {

std::vector<std::uint8_t> combine_masks(const std::vector<std::uint8_t>& existing,
                                        const std::vector<std::uint8_t>& added, SelectionCombineMode mode) {
    using enum SelectionCombineMode;
    if (existing.size() != added.size() || (mode != Add && mode != Subtract && mode != Intersect)) return added;
    std::vector<std::uint8_t> out(added.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::uint8_t a = existing[i], b = added[i];
        out[i] = mode == Add ? std::max(a, b) : mode == Subtract ? std::uint8_t(a > b ? a - b : 0) : std::min(a, b);
    }
    return out;
}

OverlayMask encode_overlay_mask(const std::vector<std::uint8_t>& mask, std::uint32_t w, std::uint32_t h) {
    OverlayMask out;
    if (w == 0 || h == 0 || mask.size() != static_cast<std::size_t>(w) * h) return out;
    out.overlay.assign(mask.size(), 0);
    auto selected = [&](std::uint32_t x, std::uint32_t y) { return mask[static_cast<std::size_t>(y) * w + x] >= 128; };
    std::uint32_t min_x = w, min_y = h, max_x = 0, max_y = 0;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            if (!selected(x, y)) continue;
            min_x = std::min(min_x, x);
            min_y = std::min(min_y, y);
            max_x = std::max(max_x, x);
            max_y = std::max(max_y, y);
            bool border = false;
            for (int dy = -1; dy <= 1 && !border; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dx == 0 && dy == 0) continue;
                    const std::int64_t nx = std::int64_t(x) + dx, ny = std::int64_t(y) + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;  // outside neighbours do not count
                    if (!selected(static_cast<std::uint32_t>(nx), static_cast<std::uint32_t>(ny))) {
                        border = true;
                        break;
                    }
                }
            out.overlay[static_cast<std::size_t>(y) * w + x] = border ? 255 : 128;
        }
    if (min_x <= max_x && min_y <= max_y) out.bounds = DirtyRect{min_x, min_y, max_x + 1, max_y + 1};
    return out;
}

}  // namespace selection

}  // namespace mesk::ordra_gui
