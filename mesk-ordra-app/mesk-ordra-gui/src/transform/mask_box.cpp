/*
 * Lets the floating box work on mask greys by treating them as opaque grey pixels. Lifting or
 * pasting stores two things in the tab: the mask as it was, for going back, and the mask
 * underneath the box. Each preview restores the area drawn before from that second copy, draws the
 * box into the layer's live mask and recomposites the area. Applying draws the box once into the
 * underlying mask and records the change, while restoring writes the stored state back.
 */
#include "transform/mask_box.hpp"

#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "selection/clipboard.hpp"
#include "transform/preview.hpp"

#include <mesk/document/document.hpp>
#include <mesk/engine_api/floating_effects.hpp>
#include <mesk/support/numeric.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>

namespace mesk::ordra_gui {

namespace {

protocol::MaskBounds whole_canvas(std::uint32_t w, std::uint32_t h) {
    // Height comes before width in this aggregate, and both are capped because the bounds are
    // signed 32-bit.
    return protocol::MaskBounds{0, 0, std::int32_t(std::min<std::uint32_t>(h, INT32_MAX)),
                                std::int32_t(std::min<std::uint32_t>(w, INT32_MAX))};
}

std::optional<std::size_t> index_of(const document::Document& doc, std::optional<std::uint64_t> id) {
    // Only an unset id falls back to the active layer. An id no longer in the document gives none,
    // so another layer's mask is not written by mistake.
    if (!id) return doc.active_layer < doc.layers.size() ? std::optional(doc.active_layer) : std::nullopt;
    const auto it = std::ranges::find(doc.layers, *id, &protocol::Layer::id);
    if (it == doc.layers.end()) return std::nullopt;
    return std::size_t(it - doc.layers.begin());
}

// The box drawn over the greys of a canvas-sized mask, as the box draws over
// a layer: each pixel the box covers takes its grey by the box's alpha. The
// rectangle drawn; none when the box covers nothing.
std::optional<DirtyRect> draw_into_mask(std::span<std::uint8_t> mask, std::uint32_t w, std::uint32_t h,
                                        const TransformBox& box) {
    const auto bytes = checked_buffer_size(w, h, 4);
    if (!bytes || mask.size() < std::size_t(w) * h) return std::nullopt;
    // Zeroed pages cost nothing until the box is drawn on them.
    const std::unique_ptr<std::uint8_t, decltype(&std::free)> canvas(static_cast<std::uint8_t*>(std::calloc(*bytes, 1)),
                                                                     &std::free);
    if (!canvas) return std::nullopt;
    const auto covered = TransformBox::render_into(std::span(canvas.get(), *bytes), w, h, box);
    if (!covered) return std::nullopt;
    for (std::uint32_t y = covered->y0; y < covered->y1; ++y)
        for (std::uint32_t x = covered->x0; x < covered->x1; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            const std::uint8_t* p = canvas.get() + i * 4;
            const std::uint32_t a = p[3];
            // Any channel would do, since the box's pixels are grey. The 127 rounds to nearest:
            // grey 200 at alpha 128 over 50 gives 32077 / 255, so 125.
            mask[i] = std::uint8_t((p[0] * a + mask[i] * (255u - a) + 127u) / 255u);
        }
    return covered;
}

}  // namespace

bool lift_mask_selection(App& app, DocumentTab& tab, std::vector<std::uint8_t> selected) {
    app.end_layer_preview_before_edit();
    auto& engine = tab.engine;
    auto& doc = engine.document;
    const std::uint32_t w = doc.width, h = doc.height;
    if (doc.active_layer >= doc.layers.size()) return false;
    const protocol::Layer& layer = doc.layers[doc.active_layer];
    const auto spread = document::mask_to_canvas(layer, w, h);
    if (!spread || !*spread) return false;
    PixelBytes under = std::move(**spread);
    const std::size_t n = std::size_t(w) * h;
    // The loops below index both buffers up to n without further checks.
    if (under.size() != n || selected.size() != n) return false;
    const auto bytes = checked_buffer_size(w, h, 4);
    if (!bytes) return false;
    // The greys as an opaque picture, so the box lifts and draws them as it
    // does a layer's pixels.
    PixelBytes greys(*bytes);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t* p = greys.data() + i * 4;
        p[0] = p[1] = p[2] = under[i];
        // Full alpha keeps the mask's value in the colour alone, so a black grey is lifted as a
        // value and not as transparency.
        p[3] = 255;
    }
    auto lifted = selection::clipboard::copy_masked_pixels(greys, selected, w, h);
    if (!lifted || lifted->pixels.empty() || lifted->source_width == 0 || lifted->source_height == 0) return false;
    // What a lift leaves is the mask's value beyond its edges, as a layer's
    // hole is transparent: the box's share of each pixel goes to it.
    const std::uint32_t beyond = layer.mask_default_color;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t s = selected[i];
        // A half-selected pixel gives up half: grey 200 with s = 128 and 0 beyond the edges leaves
        // 25527 / 255, so 100.
        if (s != 0) under[i] = std::uint8_t((under[i] * (255u - s) + beyond * s + 127u) / 255u);
    }
    const std::uint64_t layer_id = layer.id;
    // Must be captured before the mask with the hole is set, or going back would restore the hole.
    tab.mask_before_transform = document::MaskState::of(layer);
    // Passes a copy, because the same greys are kept below as the mask under the box.
    engine.set_layer_mask(layer_id, under, whole_canvas(w, h));
    engine.deselect();
    tab.set_selection(selected);
    tab.render_composite_region();
    tab.floating_paste = lifted;
    tab.transform_layer = layer_id;
    tab.layer_before_transform.reset();
    // Having this set is what sends stage_transform_preview to the mask path, so it must be in
    // place before the staging call.
    tab.mask_under_transform = std::move(under);
    tab.selection_before_transform = std::move(selected);
    tab.transform = std::move(*lifted);
    tab.transform_handle = BoxHandle::None;
    tab.transform_drag_point.reset();
    tab.transform_at_press.reset();
    tab.composite_before_transform = tab.composite();
    stage_transform_preview(tab, std::nullopt);
    app.invalidate_panels();
    return true;
}

bool float_over_mask(DocumentTab& tab) {
    auto& engine = tab.engine;
    auto& doc = engine.document;
    const std::uint32_t w = doc.width, h = doc.height;
    if (!tab.transform || doc.active_layer >= doc.layers.size()) return false;
    const protocol::Layer& layer = doc.layers[doc.active_layer];
    const auto spread = document::mask_to_canvas(layer, w, h);
    // Checked before the box's pixels are touched, so a failure leaves its colours intact.
    if (!spread || !*spread || (*spread)->size() != std::size_t(w) * h) return false;
    auto& pixels = tab.transform->pixels;
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        // The weights add up to 1000, so white stays 255, while pure red gives 76.
        const std::uint32_t luma = (299u * pixels[i] + 587u * pixels[i + 1] + 114u * pixels[i + 2]) / 1000u;
        pixels[i] = pixels[i + 1] = pixels[i + 2] = std::uint8_t(luma);
    }
    // Keeps the stored paste in the same greys as the open box.
    if (tab.floating_paste) tab.floating_paste->pixels = pixels;
    tab.mask_before_transform = document::MaskState::of(layer);
    const std::uint64_t id = layer.id;
    // No hole is cut here, unlike a lift: the whole mask lies under the box. It is spread to the
    // full canvas so that previews can write into it by pixel index.
    engine.set_layer_mask(id, **spread, whole_canvas(w, h));
    tab.mask_under_transform = std::move(**spread);
    tab.transform_layer = id;
    tab.layer_before_transform.reset();
    return true;
}

void stage_mask_box_preview(DocumentTab& tab, std::optional<DirtyRect> previous) {
    auto& engine = tab.engine;
    auto& doc = engine.document;
    const std::uint32_t w = doc.width, h = doc.height;
    const auto index = index_of(doc, tab.transform_layer);
    if (!index || !tab.mask_under_transform) return;
    const PixelBytes& under = *tab.mask_under_transform;
    const std::size_t n = std::size_t(w) * h;
    protocol::Layer& layer = doc.layers[*index];
    if (under.size() != n) return;
    // A mask that is absent or stored cropped cannot be indexed by canvas position. It is replaced
    // by the full one, and the whole canvas counts as changed.
    if (!layer.mask || layer.mask->size() != n) {
        layer.mask = under;
        layer.mask_bounds = whole_canvas(w, h);
        previous = DirtyRect{0, 0, w, h};
    }
    auto& mask = *layer.mask;
    if (previous) {
        // Clamped to the canvas, and the x0 < x1 test keeps the unsigned copy length from
        // wrapping.
        const std::uint32_t x0 = std::min(previous->x0, w), x1 = std::min(previous->x1, w);
        for (std::uint32_t y = std::min(previous->y0, h); y < std::min(previous->y1, h) && x0 < x1; ++y)
            std::memcpy(mask.data() + std::size_t(y) * w + x0, under.data() + std::size_t(y) * w + x0, x1 - x0);
    }
    // With no open box only the restore above takes effect.
    const auto covered = tab.transform ? draw_into_mask(mask, w, h, *tab.transform) : std::nullopt;
    std::optional<DirtyRect> region;
    if (previous && covered) region = ordra_canvas_core::unite(*previous, *covered);
    else region = previous ? previous : covered;
    if (!region) return;
    // Styles drawn from what the mask shows reach past the box.
    if (engine_api::draws_layer_effects(layer)) region = DirtyRect{0, 0, w, h};
    // The layer shows through the mask as it is now: the compositor draws
    // the rectangle again, as it does under a brush painting the mask.
    layer.dirty = true;
    doc.composite_dirty = true;
    doc.dirty_bounds = document::Rect{region->x0, region->y0, region->x1, region->y1};
    std::optional<engine_api::CompositeRegion> drawn;
    // The engine borrows the tab's own composite buffer to redraw the rectangle in place, and it
    // is taken back before the write ends.
    tab.composite_pixels->write([&](PixelBytes& pixels) {
        engine.lend_composite_buffer(std::move(pixels));
        drawn = engine.render_composite_region();
        pixels = engine.take_composite_buffer();
    });
    // The rectangle has just been composited, so the document no longer needs to ask for it.
    doc.composite_dirty = false;
    doc.dirty_bounds.reset();
    // Joins any region still pending from earlier previews, so none of them is lost.
    tab.dirty_region = tab.dirty_region ? ordra_canvas_core::unite(*tab.dirty_region, *region) : *region;
    ++tab.composite_generation;
}

bool apply_mask_box(DocumentTab& tab, const TransformBox& box, std::optional<std::uint64_t> layer, PixelBytes under,
                    document::MaskState before, const std::string& label) {
    auto& engine = tab.engine;
    auto& doc = engine.document;
    const std::uint32_t w = doc.width, h = doc.height;
    const auto index = index_of(doc, layer);
    if (!index || under.size() != std::size_t(w) * h) return false;
    // Draws into the by-value copy; the layer's live mask, which may still show a preview, is not
    // used as the base.
    draw_into_mask(under, w, h, box);
    const std::uint64_t id = doc.layers[*index].id;
    // Compared as the compositor reads them: a mask stored cropped that
    // comes back whole with the same values is the same mask.
    protocol::Layer was;
    // Copies the mask out of `before`, which is still needed whole for the restore or the history
    // entry.
    was.mask = before.mask, was.mask_bounds = before.bounds, was.mask_default_color = before.default_color;
    const auto old = document::mask_to_canvas(was, w, h);
    if (old && *old && **old == under) {
        restore_mask(tab, layer, std::move(before));
        return false;
    }
    engine.set_layer_mask(id, std::move(under), whole_canvas(w, h));
    // Has to precede the next call, which moves `before` away. Keeping the old default colour
    // limits the change to the mask's pixels.
    doc.layers[*index].mask_default_color = before.default_color;
    doc.record_mask_change(*index, std::move(before), label);
    return true;
}

void restore_mask(DocumentTab& tab, std::optional<std::uint64_t> layer, document::MaskState before) {
    auto& engine = tab.engine;
    auto& doc = engine.document;
    const auto index = index_of(doc, layer);
    if (!index) return;
    // The setter takes a plain buffer, so a missing mask goes in as an empty one. value_or copies
    // here, leaving before.mask intact for the exact assignment below.
    engine.set_layer_mask(doc.layers[*index].id, before.mask.value_or(PixelBytes{}), before.bounds);
    // Exactly as stored, a mask's absence too.
    doc.layers[*index].mask = std::move(before.mask);
    doc.layers[*index].mask_default_color = before.default_color;
}

}  // namespace mesk::ordra_gui
