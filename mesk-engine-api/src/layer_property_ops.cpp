// Per-layer operations of the engine: masks, the active layer, visibility and
// the other properties, pixel access and whole-layer edits.

#include <algorithm>

#include "engine_internals.hpp"
#include "mesk/engine_api/engine.hpp"
#include "mesk/support/log.hpp"
#include "mesk/support/numeric.hpp"

namespace mesk::engine_api {

using protocol::Layer;
using protocol::LayerType;

// --- masks ------------------------------------------------------------------------

void Engine::add_layer_mask(std::uint64_t id) {
    // An unknown id ends here with no change. A layer that already has a mask keeps it untouched;
    // the call then only makes the layer active and turns mask editing on.
    const auto i = find_layer(id);
    if (!i) return;
    Layer& l = document.layers[*i];
    if (!l.mask) {
        // The mask covers the layer where it is drawn: a text layer's buffer
        // sits at its render offset, the others at the canvas origin. The
        // part off the canvas is left out (bounds reaching past its top or
        // left edge would hide the whole layer).
        std::int64_t x0 = 0, y0 = 0;
        if (const auto* text = l.data.text()) {
            x0 = saturating_cast<std::int32_t>(text->offset_x);
            y0 = saturating_cast<std::int32_t>(text->offset_y);
        }
        // Clamping the near edges to 0 cuts off what hangs over the top or left, while the far
        // edges come from the unclamped origin. A text layer of 100 × 50 at offset (-20, 10) gives
        // left 0, right 80, top 10, bottom 60.
        const std::int64_t left = std::clamp<std::int64_t>(x0, 0, INT32_MAX);
        const std::int64_t top = std::clamp<std::int64_t>(y0, 0, INT32_MAX);
        // With left as the lower limit the width cannot go negative. A layer wholly past the left
        // edge, say x0 = -200 and width 100, gives right = left = 0 and so an empty mask.
        const std::int64_t right = std::clamp<std::int64_t>(x0 + l.width, left, INT32_MAX);
        const std::int64_t bottom = std::clamp<std::int64_t>(y0 + l.height, top, INT32_MAX);
        // One byte per pixel of the bounds, 255 throughout, so the new mask hides nothing. The
        // example above takes 80 * 50 = 4000 bytes.
        l.mask = Bytes(static_cast<std::size_t>(right - left) * static_cast<std::size_t>(bottom - top), 255);
        // The fields are in the order top, left, bottom, right, not x before y; swapping a pair
        // would still compile.
        l.mask_bounds = protocol::MaskBounds{static_cast<std::int32_t>(top), static_cast<std::int32_t>(left),
                                             static_cast<std::int32_t>(bottom), static_cast<std::int32_t>(right)};
        // Pixels outside the bounds take this value, so the layer also shows where the mask does
        // not reach.
        l.mask_default_color = 255;
        l.dirty = true;
        below_cache_dirty = true;
        document.modified = true;
        document.composite_dirty = true;
    }
    // This must come before the flag is set: switching to another layer clears editing_mask_, and
    // the reverse order would send the next stroke to the pixels.
    set_active_layer(id);
    editing_mask_ = true;
}

void Engine::remove_layer_mask(std::uint64_t id) {
    const auto i = find_layer(id);
    if (!i) return;
    Layer& l = document.layers[*i];
    l.mask.reset();
    l.mask_bounds.reset();
    l.dirty = true;
    // Mask editing belongs to the active layer, so removing the mask of another layer leaves it
    // on.
    if (*i == document.active_layer) editing_mask_ = false;
    below_cache_dirty = true;
    document.modified = true;
    document.composite_dirty = true;
}

// Adding also activates the layer and starts mask editing, while removing leaves the active layer
// as it is. An unknown id goes to add_layer_mask, which ignores it.
void Engine::toggle_layer_mask(std::uint64_t id) {
    const auto i = find_layer(id);
    if (i && document.layers[*i].mask)
        remove_layer_mask(id);
    else
        add_layer_mask(id);
}

// Stores mask and bounds as given, without comparing their sizes; the caller has to pass a pair
// that fits. The default colour, mask editing and history are left alone, which is why
// set_active_mask_from_pixels sets the colour and records the step itself after this call.
void Engine::set_layer_mask(std::uint64_t id, Bytes mask, std::optional<protocol::MaskBounds> bounds) {
    const auto i = find_layer(id);
    if (!i) return;
    Layer& l = document.layers[*i];
    l.mask = std::move(mask);
    l.mask_bounds = bounds;
    l.dirty = true;
    below_cache_dirty = true;
    document.modified = true;
    document.composite_dirty = true;
}

// --- active layer and properties ----------------------------------------------------

void Engine::set_active_layer(std::uint64_t id) {
    const auto i = find_layer(id);
    if (!i) return;
    log::trace(kLayerOpsLogTarget, "[set_active_layer] switching from layer idx={} to idx={} (id={})",
               document.active_layer, *i, id);
    // The picture does not depend on which layer is active: nothing is
    // composited again. Only the cache of what lies below the active layer
    // belongs to the layer left behind.
    if (*i == document.active_layer) return;
    // Reached only on a real change of layer. Selecting the layer that is already active returns
    // above, so its mask editing goes on.
    editing_mask_ = false;
    document.active_layer = *i;
    below_cache_dirty = true;
}

void Engine::set_layer_visible(std::uint64_t id, bool visible) {
    const auto target = kLayerOpsLogTarget;
    // Asked once up front, so that the walks over layers and tiles and the formatting of their
    // values cost nothing while tracing is off.
    const bool trace = log::enabled(log::Level::Trace, target);
    const auto rect_text = [](const std::optional<Rect>& r) {
        return r ? fmt::format("Some([{},{},{},{}])", r->x0, r->y0, r->x1, r->y1) : std::string("None");
    };
    if (trace) {
        log::trace(target, "[set_layer_visible] ===== START id={} visible={} =====", id, visible);
        log::trace(
            target,
            "[set_layer_visible] BEFORE: active_layer={}, composite_dirty={}, dirty_bounds={}, below_cache={}, "
            "below_cache_active_idx={}, tile_layers_len={}",
            document.active_layer, document.composite_dirty, rect_text(document.dirty_bounds), below_cache.has_value(),
            below_cache_active_idx ? fmt::format("Some({})", *below_cache_active_idx) : "None", tile_layers.size());
        for (std::size_t i = 0; i < document.layers.size(); ++i) {
            const Layer& l = document.layers[i];
            log::trace(target,
                       "[set_layer_visible] layer[{}] id={} name='{}' visible={} dirty={} opacity={} blend={} "
                       "pixels_len={}",
                       i, l.id, l.name, l.visible, l.dirty, l.opacity, static_cast<int>(l.blend_mode), l.pixels.size());
        }
    }
    const auto i = find_layer(id);
    if (!i) {
        log::trace(target, "[set_layer_visible] layer id={} NOT FOUND", id);
        return;
    }
    // The document takes the index, not the id. The refresh follows the change, so the AFTER trace
    // shows the state once both have run.
    document.set_layer_visible(*i, visible);
    view_refresh();
    if (trace) {
        log::trace(target,
                   "[set_layer_visible] AFTER: tile_layers_len={}, composite_dirty={}, dirty_bounds={}, "
                   "below_cache_dirty={}",
                   tile_layers.size(), document.composite_dirty, rect_text(document.dirty_bounds), below_cache_dirty);
        for (std::size_t t = 0; t < tile_layers.size(); ++t)
            log::trace(target, "[set_layer_visible] tile_layers[{}] tile_count={}", t,
                       tile_layers[t] ? tile_layers[t]->tile_count() : 0);
        log::trace(target, "[set_layer_visible] ===== END id={} =====", id);
    }
}

void Engine::set_layer_opacity(std::uint64_t id, float opacity) {
    if (const auto i = find_layer(id)) {
        // max first, then min: NaN becomes 0.
        document.layers[*i].opacity = std::min(std::max(opacity, 0.0f), 1.0f);
        document.modified = true;
        document.composite_dirty = true;
    }
    view_refresh();
}

void Engine::set_layer_blend_mode(std::uint64_t id, blend::BlendMode mode) {
    if (const auto i = find_layer(id)) {
        // Only the blending changes here, not the layer's own pixels, so the layer is not marked
        // dirty; the composite flag is enough to have the picture put together again.
        document.layers[*i].blend_mode = mode;
        document.modified = true;
        document.composite_dirty = true;
    }
    view_refresh();
}

void Engine::toggle_layer_collapsed(std::uint64_t id) {
    if (const auto i = find_layer(id)) {
        // Unlike the property setters around it, this leaves document.modified alone, so folding a
        // layer does not count as a change to the document.
        document.layers[*i].collapsed = !document.layers[*i].collapsed;
        document.composite_dirty = true;
    }
    view_refresh();
}

void Engine::rename_layer(std::uint64_t id, std::string name) {
    if (const auto i = find_layer(id)) {
        document.layers[*i].name = std::move(name);
        // A name has no effect on the picture, so no composite or view refresh is asked for.
        document.modified = true;
    }
}

std::pair<bool, std::optional<std::uint64_t>> Engine::active_layer_is_paintable() const {
    const auto& doc = document;
    if (doc.active_layer >= doc.layers.size()) return {false, std::nullopt};
    const Layer& l = doc.layers[doc.active_layer];
    const bool kind_ok =
        l.layer_type == LayerType::Raster || l.layer_type == LayerType::Vector || l.layer_type == LayerType::Text;
    // The id comes back even when the answer is false, so a caller can name the layer that
    // refuses. It is missing only when the active index points past the last layer.
    return {!l.locked && !l.adjustment && kind_ok, l.id};
}

// --- pixel access and edits ----------------------------------------------------------

std::optional<Bytes> Engine::layer_pixels(std::uint64_t id) const {
    const auto i = find_layer(id);
    if (!i) return std::nullopt;
    return document.layers[*i].pixels;
}

// Replaces the buffer without checking its length against the layer's width and height, and
// records no history step. The cached state that depends on the old pixels is dropped through
// invalidate_layer.
void Engine::set_layer_pixels(std::uint64_t id, Bytes pixels) {
    const auto i = find_layer(id);
    if (!i) return;
    document.layers[*i].pixels = std::move(pixels);
    invalidate_layer(*i);
}

std::optional<Bytes> Engine::active_layer_pixels() const {
    if (document.active_layer >= document.layers.size()) return std::nullopt;
    return document.layers[document.active_layer].pixels;
}

void Engine::set_active_layer_pixels(Bytes pixels) {
    auto& doc = document;
    if (doc.active_layer >= doc.layers.size()) return;
    Layer& l = doc.layers[doc.active_layer];
    l.pixels = std::move(pixels);
    // The caches built from the old pixels must hear of the replacement. As with set_layer_pixels
    // no step is recorded; a caller that wants undo keeps the old bytes and passes them to
    // record_layer_pixel_edit.
    EngineInternals::mark_pixels_replaced(*this, l);
    doc.modified = true;
    doc.composite_dirty = true;
}

// Takes the layer's index in the document, not its id as most neighbours do. The bytes are those
// from before the edit, and are moved into the history.
void Engine::record_layer_pixel_edit(Bytes before, std::size_t index, std::string label) {
    document.record_pixel_edit(index, std::move(before), std::nullopt, std::move(label));
}

void Engine::clear_active_layer() {
    auto& doc = document;
    if (doc.active_layer < doc.layers.size()) {
        Layer& l = doc.layers[doc.active_layer];
        if (l.locked) return;  // a locked layer refuses edits
        // Taken before the fill, since the undo step needs the old content. The buffer keeps its
        // size and becomes transparent black, and the step is recorded once the layer holds its
        // new pixels.
        Bytes before = l.pixels;
        std::fill(l.pixels.begin(), l.pixels.end(), std::uint8_t{0});
        EngineInternals::mark_pixels_replaced(*this, l);
        doc.record_pixel_edit(doc.active_layer, std::move(before), std::nullopt, "Clear Layer");
    }
    doc.modified = true;
    doc.composite_dirty = true;
}

}  // namespace mesk::engine_api
