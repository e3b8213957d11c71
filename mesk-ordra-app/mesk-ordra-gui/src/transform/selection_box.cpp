/*
 * Turns a selection mask into a transform box and back. selection_box crops the mask to its
 * non-zero pixels and carries their values as alpha; mask_from_box renders the placed box and
 * reads that alpha out again. open_selection_transform puts such a box into a tab with a copy of
 * the mask beside it, and box_holds_outline later tells it from a box of pixels by its missing
 * backdrop.
 */
#include "transform/selection_box.hpp"

#include "document/document_tab.hpp"

#include <algorithm>

namespace mesk::ordra_gui {

std::optional<TransformBox> selection_box(const std::vector<std::uint8_t>& mask, std::uint32_t w, std::uint32_t h) {
    if (w == 0 || h == 0 || mask.size() != std::size_t(w) * h) return std::nullopt;
    // Starts inverted, so x0 stays above x1 when no pixel is set. Both ends are inclusive:
    // selected columns 3 to 5 give a width of 5 - 3 + 1 = 3.
    std::uint32_t x0 = w, y0 = h, x1 = 0, y1 = 0;
    for (std::uint32_t y = 0; y < h; ++y) {
        const std::uint8_t* row = mask.data() + std::size_t(y) * w;
        for (std::uint32_t x = 0; x < w; ++x)
            if (row[x] != 0) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    if (x0 > x1) return std::nullopt;
    TransformBox box;
    box.source_width = x1 - x0 + 1;
    box.source_height = y1 - y0 + 1;
    box.x = float(x0);
    box.y = float(y0);
    box.width = float(box.source_width);
    box.height = float(box.source_height);
    box.pixels.assign(std::size_t(box.source_width) * box.source_height * 4, 255);
    for (std::uint32_t y = 0; y < box.source_height; ++y)
        for (std::uint32_t x = 0; x < box.source_width; ++x)
            box.pixels[(std::size_t(y) * box.source_width + x) * 4 + 3] = mask[std::size_t(y0 + y) * w + x0 + x];
    return box;
}

std::vector<std::uint8_t> mask_from_box(const TransformBox& box, std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> mask(std::size_t(w) * h, 0);
    const auto bounds = box.canvas_bounds(w, h);
    if (!bounds) return mask;
    // Drawn into a buffer the size of what the box covers, not the canvas.
    const std::uint32_t bw = bounds->x1 - bounds->x0, bh = bounds->y1 - bounds->y0;
    // The bounds are whole pixels, so the shift keeps the fraction and the sampling: x = 10.25
    // with bounds from 10 becomes 0.25.
    TransformBox shifted = box;
    shifted.x -= float(bounds->x0);
    shifted.y -= float(bounds->y0);
    // Starts transparent, so blending leaves the box's own alpha, scaled by edge coverage.
    std::vector<std::uint8_t> drawn(std::size_t(bw) * bh * 4, 0);
    TransformBox::render_into(drawn, bw, bh, shifted);
    for (std::uint32_t y = 0; y < bh; ++y)
        for (std::uint32_t x = 0; x < bw; ++x)
            mask[std::size_t(bounds->y0 + y) * w + bounds->x0 + x] = drawn[(std::size_t(y) * bw + x) * 4 + 3];
    return mask;
}

bool box_holds_outline(const DocumentTab& tab) { return tab.transform && !tab.composite_before_transform; }

bool open_selection_transform(DocumentTab& tab) {
    const auto& doc = tab.engine.document;
    if (!doc.selection_mask) return false;
    auto box = selection_box(*doc.selection_mask, doc.width, doc.height);
    if (!box) return false;
    tab.selection_before_transform = *doc.selection_mask;
    // A backdrop left here would make box_holds_outline take this box for one of pixels.
    tab.composite_before_transform.reset();
    tab.transform = std::move(box);
    tab.transform_handle = BoxHandle::None;
    tab.transform_drag_point.reset();
    tab.transform_at_press.reset();
    return true;
}

}  // namespace mesk::ordra_gui
