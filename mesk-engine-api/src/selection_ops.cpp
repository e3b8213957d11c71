// Selection commands of the engine. Only clearing the selected pixels changes
// layer content and is undoable; the other commands change the selection
// state alone and record no history.

#include <algorithm>

#include "engine_internals.hpp"
#include "mesk/document/buffer_ops.hpp"
#include "mesk/engine_api/engine.hpp"
#include "mesk/engine_api/mask_paint.hpp"
#include "mesk/selection/feather.hpp"
#include "mesk/selection/magic_wand.hpp"
#include "mesk/selection/morphology.hpp"
#include "mesk/selection/shapes.hpp"
#include "mesk/support/log.hpp"
#include "mesk/support/numeric.hpp"

namespace mesk::engine_api {
namespace {

// Keeps the order of the points, which defines the outline.
std::vector<selection::MaskPoint> to_points(std::span<const std::pair<std::uint32_t, std::uint32_t>> pts) {
    std::vector<selection::MaskPoint> out;
    out.reserve(pts.size());
    for (auto [x, y] : pts) out.push_back({x, y});
    return out;
}

// Widened before multiplying, so the product is not cut to 32 bits.
std::size_t canvas_pixels(const document::Document& doc) { return static_cast<std::size_t>(doc.width) * doc.height; }

}  // namespace

// Stores a real mask of full strength, one byte per canvas pixel, instead of dropping the mask.
void Engine::select_all() {
    document.selection_mask = selection::SelectionMask(canvas_pixels(document), 255);
    document.selection_active = true;
}

// Removes the mask altogether. That is not the same as a mask of zeros: with no mask every pixel
// has weight 1, with zeros none has any.
void Engine::deselect() {
    document.selection_mask.reset();
    document.selection_active = false;
}

void Engine::invert_selection() {
    if (document.selection_mask) {
        // Soft edges are mirrored as well: a strength of 64 becomes 191.
        for (auto& v : *document.selection_mask) v = static_cast<std::uint8_t>(255 - v);
    } else {
        // Nothing selected inverts to everything: an empty selection would
        // leave no pixel to paint on and nothing on screen to say why.
        document.selection_mask = selection::SelectionMask(canvas_pixels(document), 255);
        document.selection_active = true;
    }
}

// If no mask comes back for the rectangle, the current selection stays as it was.
void Engine::select_rect(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
    auto mask = selection::rect_mask(document.width, document.height, x0, y0, x1, y1);
    if (!mask) return;
    document.selection_mask = std::move(*mask);
    document.selection_active = true;
}

// Replaces the selection with the area inside the outline. Fewer than three points enclose
// nothing, yet the selection is still replaced, by an active mask of zeros that holds no pixel.
void Engine::create_selection_lasso(std::span<const std::pair<std::uint32_t, std::uint32_t>> points) {
    selection::SelectionMask mask(canvas_pixels(document), 0);
    if (points.size() > 2) selection::fill_polygon_mask(mask, document.width, document.height, to_points(points));
    document.selection_mask = std::move(mask);
    document.selection_active = true;
    log::trace(kLogTarget, "create_selection_lasso: {} points, mask size {}x{}", points.size(), document.width,
               document.height);
}

// Builds its mask just as the lasso does, including the empty but active selection for fewer than
// three vertices; only the trace message differs.
void Engine::create_selection_polygon(std::span<const std::pair<std::uint32_t, std::uint32_t>> vertices) {
    selection::SelectionMask mask(canvas_pixels(document), 0);
    if (vertices.size() > 2) selection::fill_polygon_mask(mask, document.width, document.height, to_points(vertices));
    document.selection_mask = std::move(mask);
    document.selection_active = true;
    log::trace(kLogTarget, "create_selection_polygon: {} vertices, mask size {}x{}", vertices.size(), document.width,
               document.height);
}

// Selects by colour from the active layer alone, with the seed in canvas coordinates. The wand
// needs a buffer of canvas size, so the source is the edited mask, a copy of the layer laid onto
// the canvas, or the layer's own pixels when the sizes agree. A failure at any step keeps the old
// selection.
void Engine::create_selection_magic_wand(std::uint32_t seed_x, std::uint32_t seed_y, std::uint8_t tolerance,
                                         bool contiguous) {
    auto& doc = document;
    if (doc.active_layer >= doc.layers.size()) {
        log::warn(kLogTarget, "create_selection_magic_wand: no active layer");
        return;
    }
    const auto& layer = doc.layers[doc.active_layer];
    log::trace(kLogTarget, "create_selection_magic_wand: seed=({},{}) tol={} canvas={}x{}", seed_x, seed_y, tolerance,
               doc.width, doc.height);
    // A text layer keeps its pixels at the text's own size beside an offset:
    // the wand reads them laid where they are drawn on the canvas.
    std::optional<Bytes> laid;
    // While its mask is being edited the wand reads the mask's greys.
    if (editing_mask_ && layer.mask) laid = active_mask_as_pixels(*this);
    // Skipped when the mask's pixels were already taken. A layer of another size that is not text
    // is laid at the canvas origin.
    if (!laid && (layer.width != doc.width || layer.height != doc.height)) {
        std::int64_t x = 0, y = 0;
        if (const auto* text = layer.data.text()) {
            x = saturating_cast<std::int32_t>(text->offset_x);
            y = saturating_cast<std::int32_t>(text->offset_y);
        }
        auto placed =
            document::place_buffer(layer.pixels, layer.width, layer.height, doc.width, doc.height, 4, x, y, 0);
        if (!placed) {
            log::warn(kLogTarget, "create_selection_magic_wand: {}", placed.error());
            return;
        }
        laid = std::move(*placed);
    }
    // Bound by reference, so a layer of canvas size is read without a copy; the laid buffer has to
    // live until the wand has finished.
    const Bytes& pixels = laid ? *laid : layer.pixels;
    auto mask = selection::magic_wand_mask(pixels, doc.width, doc.height, seed_x, seed_y, tolerance, contiguous);
    if (!mask) return;
    doc.selection_mask = std::move(*mask);
    doc.selection_active = true;
}

void Engine::set_selection_mask(selection::SelectionMask mask) {
    // A mask of the wrong size is ignored without a message, since its indexes would point at
    // other pixels of the canvas.
    if (mask.size() != canvas_pixels(document)) return;
    document.selection_mask = std::move(mask);
    document.selection_active = true;
}

// Changes the mask in place by n and does nothing without one. Shrink, border and feather below
// follow the same pattern, and none of them touches the active flag.
void Engine::grow_selection(std::uint32_t n) {
    if (document.selection_mask) selection::expand_mask(*document.selection_mask, document.width, document.height, n);
}

void Engine::shrink_selection(std::uint32_t n) {
    if (document.selection_mask) selection::contract_mask(*document.selection_mask, document.width, document.height, n);
}

void Engine::border_selection(std::uint32_t n) {
    if (document.selection_mask) selection::border_mask(*document.selection_mask, document.width, document.height, n);
}

void Engine::smooth_selection(std::int32_t radius) {
    // A negative radius has no window to average over.
    if (document.selection_mask && radius >= 0)
        selection::smooth_mask(*document.selection_mask, document.width, document.height, radius);
}

void Engine::feather_selection(float radius) {
    if (document.selection_mask)
        selection::feather_mask(*document.selection_mask, document.width, document.height, radius);
}

// Turns a mask byte into a share from 0 to 1, so 128 gives about 0.502. No mask means full weight
// everywhere.
float Engine::selection_weight(std::size_t pixel_index) const {
    const auto& mask = document.selection_mask;
    if (!mask) return 1.0f;
    // A pixel past the end of the mask is outside the selection.
    return pixel_index < mask->size() ? static_cast<float>((*mask)[pixel_index]) / 255.0f : 0.0f;
}

// Fades out the selected pixels of the active layer by lowering alpha alone; their colour bytes
// stay. The edit is recorded with the old pixels so it can be undone.
void Engine::clear_selection_pixels() {
    auto& doc = document;
    if (!doc.selection_mask) {
        log::debug(kLogTarget,
                   "[Engine::clear_selection_pixels] no active document mask; clearing the entire active layer");
        // No mask means the whole layer counts as selected, in line with the weight of 1 given
        // above.
        clear_active_layer();
        return;
    }
    const selection::SelectionMask mask = *doc.selection_mask;
    const auto opt_len = [](const auto& b) {
        return b ? fmt::format("Some({})", b->size()) : std::string("None");
    };
    log::debug(kLogTarget,
               "[Engine::clear_selection_pixels] active_layer={}, selection_active={}, document_mask_len={}, "
               "stroke_cache_mask_len={}",
               doc.active_layer, doc.selection_active, opt_len(doc.selection_mask), opt_len(stroke_cache_mask));
    // Counting walks the whole mask, so it is done only when the message will be written.
    if (log::enabled(log::Level::Debug, kLogTarget))
        log::debug(kLogTarget,
                   "[Engine::clear_selection_pixels] clearing selected region: canvas={}x{}, selected_pixels={}",
                   doc.width, doc.height,
                   static_cast<std::size_t>(std::count_if(mask.begin(), mask.end(), [](std::uint8_t v) { return v; })));
    if (doc.active_layer < doc.layers.size()) {
        auto& layer = doc.layers[doc.active_layer];
        // Leaves before any pixel, history entry or document flag has changed.
        if (layer.locked) return;  // a locked layer refuses edits
        // Must be copied before the loop, as it is the state that undo brings back.
        Bytes before = layer.pixels;
        auto& px = layer.pixels;
        // Bounded by the shorter of mask and canvas. In the loop, alpha 200 under strength 128
        // loses (25600 + 127) / 255 = 100 and keeps 100; strength 255 takes all 200. The loss
        // never exceeds the alpha, so the subtraction cannot wrap.
        const std::size_t n = std::min(mask.size(), canvas_pixels(doc));
        // Each pixel loses the share of its alpha the selection holds: a
        // feathered edge fades out instead of being cut off.
        for (std::size_t i = 0; i < n; ++i)
            if (mask[i] != 0 && 4 * i + 3 < px.size())
                px[4 * i + 3] -= static_cast<std::uint8_t>((px[4 * i + 3] * mask[i] + 127u) / 255u);
        EngineInternals::mark_pixels_replaced(*this, layer);
        // The old pixels are moved into the history here, so before must not be used afterwards.
        doc.record_pixel_edit(doc.active_layer, std::move(before), std::nullopt, "Clear Selection");
    }
    doc.modified = true;
    doc.composite_dirty = true;
}

}  // namespace mesk::engine_api
