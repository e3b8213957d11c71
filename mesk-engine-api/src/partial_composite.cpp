// The engine's side of compositing: full composites, the dirty-rectangle
// composite of a stroke tick over the below-layers cache, and the upkeep of
// the tiled layers and of the rendered layer effects.

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "drawn_stretches.hpp"
#include "engine_internals.hpp"
#include "mesk/composite/compositor.hpp"
#include "mesk/composite/group_tree.hpp"
#include "mesk/composite/tiled.hpp"
#include "mesk/engine_api/engine.hpp"
#include "mesk/fx/apply_effects.hpp"
#include "mesk/protocol/fx_effect.hpp"
#include "mesk/support/large_buffer.hpp"
#include "mesk/support/log.hpp"
#include "mesk/support/parallel.hpp"
#include "mesk/support/pixel_bytes.hpp"

namespace mesk::engine_api {
namespace {

using protocol::Layer;

bool trace_on(std::string_view target) { return log::enabled(log::Level::Trace, target); }

std::string rect_text(const std::optional<Rect>& r) {
    if (!r) return "None";
    return fmt::format("Some([{},{},{},{}])", r->x0, r->y0, r->x1, r->y1);
}

// Entries that are switched off count as well, so a layer whose effects are all disabled still
// reaches the upkeep that drops its old render. has_enabled_entry makes the narrower test.
bool has_effect_entries(const Layer& l) { return !l.effects.empty() || !l.styles.empty(); }

bool has_enabled_entry(const Layer& l) {
    return std::any_of(l.effects.begin(), l.effects.end(), [](const auto& e) { return e.enabled(); }) ||
           std::any_of(l.styles.begin(), l.styles.end(), [](const auto& s) { return s.enabled(); });
}

// Starts at byte 3, the alpha of the first RGBA pixel, and steps a whole pixel at a time. It reads
// the entire buffer, so the callers run it only when tracing is on.
std::size_t count_alpha(std::span<const std::uint8_t> rgba) {
    std::size_t n = 0;
    for (std::size_t i = 3; i < rgba.size(); i += 4) n += rgba[i] != 0;
    return n;
}

// An empty buffer gives 0 instead of a division by zero. The integer division rounds down: 199 of
// 200 gives 99.
std::size_t percent(std::size_t part, std::size_t whole) { return whole == 0 ? 0 : part * 100 / whole; }

// The tile list can be shorter than the layer list, and a slot can be empty; both count as no
// tiles.
std::size_t tile_count(const std::vector<std::optional<tile::TiledLayer>>& tiles, std::size_t i) {
    return i < tiles.size() && tiles[i] ? tiles[i]->tile_count() : 0;
}

// Whether the layers from the active one up, composited over the below
// cache, give the picture of all layers. The active layer must not be clipped
// to a layer below it, and every group it sits in must let its lower children
// blend straight onto the canvas: a visible pass-through group at full
// opacity, without a mask and without an adjustment layer (which would make
// it isolated). Otherwise the lower children would be blended outside their
// group's opacity, mode or mask.
bool split_at_active_is_exact(std::span<const Layer> layers, std::size_t active) {
    if (active >= layers.size()) return true;
    const Layer& a = layers[active];
    if (a.clipping_mask) return false;
    // A layer at the root has no group to leak out of, so the group tree need not be built for it.
    if (!a.parent_id) return true;
    const auto tree = composite::build_group_tree(layers);
    std::optional<std::uint64_t> parent = a.parent_id;
    // The depth limit ends the walk even if damaged parent ids form a ring, which would otherwise
    // loop forever.
    for (std::size_t depth = 0; parent && depth <= layers.size(); ++depth) {
        const auto it = std::find_if(layers.begin(), layers.end(), [&](const Layer& l) { return l.id == *parent; });
        if (it == layers.end()) return true;  // an unknown parent puts the layer at the root
        const Layer& g = *it;
        const std::size_t gi = static_cast<std::size_t>(it - layers.begin());
        // The isfinite test is needed beside the comparison: a NaN opacity is not less than 1, so
        // it would pass for full opacity.
        if (!g.visible || g.blend_mode != blend::BlendMode::PassThrough || !std::isfinite(g.opacity) ||
            g.opacity < 1.0f || g.mask)
            return false;
        if (tree && composite::group_contains_adjustment(*tree, layers, gi)) return false;
        // One good group is not enough: the walk goes on outwards, because an outer group with a
        // mask or reduced opacity spoils the split just as an inner one does.
        parent = g.parent_id;
    }
    return true;
}

}  // namespace

// Asks the kernel for huge pages on those aligned 2 MiB stretches of the output whose tiles all
// hold something drawn. A stretch with even one undrawn tile keeps small pages, since a huge page
// would take memory for the blank part too. It must run before the pixels are written, as the
// pages are taken on first touch.
void advise_drawn_stretches(std::span<std::uint8_t> out, std::uint32_t width, std::uint32_t height,
                            std::span<const Layer> layers, std::span<const std::optional<tile::TiledLayer>> tiles) {
    constexpr std::size_t kHuge = std::size_t{2} << 20;
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
    // The size must match the canvas exactly, because byte offsets are turned into pixel rows
    // further down. A buffer smaller than one stretch has nothing to advise.
    if (out.size() < kHuge || row_bytes == 0 || out.size() != row_bytes * height) return;
    const auto columns = static_cast<std::uint32_t>(tile::tile_span(width));
    const auto rows = static_cast<std::uint32_t>(tile::tile_span(height));
    // One flag per canvas tile, merged over the layers: a tile counts as drawn as soon as one
    // visible layer has it.
    std::vector<std::uint8_t> drawn(static_cast<std::size_t>(columns) * rows, 0);
    const std::size_t n = std::min(layers.size(), tiles.size());
    for (std::size_t i = 0; i < n; ++i) {
        // A layer of another size has a tile grid with its own columns and rows, so its indices
        // are not used for the canvas grid.
        if (!layers[i].visible || !tiles[i] || tiles[i]->width != width || tiles[i]->height != height) continue;
        for (std::uint32_t ty = 0; ty < rows; ++ty)
            for (std::uint32_t tx = 0; tx < columns; ++tx)
                if (tiles[i]->has_tile(tx, ty)) drawn[static_cast<std::size_t>(ty) * columns + tx] = 1;
    }
    const auto base = reinterpret_cast<std::uintptr_t>(out.data());
    // Rounds the start up to the next 2 MiB boundary, as a huge page must be aligned: a buffer at
    // 0x100000 has its first stretch at 0x200000. The loop stops before a stretch that would run
    // past the end of the buffer.
    for (std::uintptr_t at = (base + kHuge - 1) & ~(kHuge - 1); at + kHuge <= base + out.size(); at += kHuge) {
        // The tile rows the stretch reaches, all of their columns.
        const std::size_t from = at - base, to = from + kHuge - 1;
        // The last byte of the stretch is inclusive, so a stretch ending exactly on a row border
        // does not pull in the next row. On a canvas 4096 wide a row is 16384 bytes, so a stretch
        // starting at offset 2097152 covers pixel rows 128 to 255.
        const auto ty0 = static_cast<std::uint32_t>(from / row_bytes / tile::kTileSize);
        const auto ty1 = static_cast<std::uint32_t>(to / row_bytes / tile::kTileSize);
        bool all = true;
        // The first undrawn tile ends both loops, as it already decides the stretch.
        for (std::uint32_t ty = ty0; all && ty <= ty1 && ty < rows; ++ty)
            for (std::uint32_t tx = 0; all && tx < columns; ++tx)
                all = drawn[static_cast<std::size_t>(ty) * columns + tx] != 0;
#ifdef MADV_HUGEPAGE
        // The result is ignored because this is advice: if the kernel refuses, the memory works
        // the same with ordinary pages.
        if (all) ::madvise(reinterpret_cast<void*>(at), kHuge, MADV_HUGEPAGE);
#endif
    }
}

// Gives copies of the pixels of those layers that have an enabled effect but no stored source yet.
// The map is only read here; sync_dirty_tiles moves the copies into it. A source already stored is
// left alone, so code that replaces a layer's pixels has to refresh it itself, as invalidate_layer
// and mark_pixels_replaced do.
std::vector<std::pair<std::uint64_t, Bytes>> layers_with_active_effects(
    std::span<const Layer> layers, const std::unordered_map<std::uint64_t, Bytes>& sources) {
    std::vector<std::pair<std::uint64_t, Bytes>> out;
    for (const auto& l : layers)
        if (has_enabled_entry(l) && !l.pixels.empty() && !sources.contains(l.id)) out.emplace_back(l.id, l.pixels);
    return out;
}

// Brings the derived data up to date in a fixed order: vector layers are drawn into pixels,
// effects are rendered from those pixels, then the tiles of dirty layers are refreshed. Each pass
// can mark work for the next, so swapping them would leave the tiles one step behind. The
// document's own dirty state is not reset here; callers do that.
void Engine::sync_dirty_tiles() {
    auto& layers = document.layers;

    // Vector layers are drawn from their shapes whenever they changed.
    if (const auto raster = engine_hooks().rasterize_vector_shapes) {
        for (auto& l : layers) {
            if (!l.data.is_vector() || !l.dirty) continue;
            // Only the pages the last drawing wrote are cleared: a new or
            // small figure on a large canvas leaves the rest untouched.
            pixel_pages::clear(l.pixels.data(), l.pixels.size());
            raster(l);
            // Its effects are drawn from its pixels: drawn again from the new ones.
            if (has_effect_entries(l)) {
                l.effect_cache.clear();
                l.effects_dirty = true;
                effect_source_map.insert_or_assign(l.id, l.pixels);
            }
        }
    }

    // Skips the copies and renders altogether while the flag is off, so a document without layer
    // effects does not pay for them.
    if (layer_effects_present) {
        for (auto& [id, pixels] : layers_with_active_effects(layers, effect_source_map))
            effect_source_map.emplace(id, std::move(pixels));
        for (auto& l : layers) {
            if (!has_effect_entries(l)) continue;
            if (!has_enabled_entry(l)) {
                // Declared outside the inner block so that the cache lock is held just long enough
                // to look and empty, while the answer outlives it.
                bool had_cache;
                {
                    auto cache = l.effect_cache.lock();
                    had_cache = cache->has_value();
                    cache->reset();
                }
                const bool had_source = effect_source_map.erase(l.id) > 0;
                // Switching off the last effect changes the picture though not the pixels, so the
                // layer counts as dirty. Once the cache and source are gone and the flag is down,
                // later passes find nothing and leave it alone.
                if (had_cache || had_source || l.effects_dirty) l.dirty = true;
                l.effects_dirty = false;
                continue;
            }
            // The stored render still holds, so an edit elsewhere does not render this layer's
            // effects again.
            if (!l.effects_dirty) continue;
            log::trace(kCompositeLogTarget, "Applying active effects/styles for layer ID {} because effects are dirty",
                       l.id);
            std::vector<protocol::FxEffect> fx;
            for (const auto& e : l.effects)
                if (!is_style_placeholder(e)) fx.push_back(protocol::FxEffect::from_layer_effect(e));
            // Styles are appended after the effects, and apply_effects_framed gets both as one
            // list in that order.
            for (const auto& s : l.styles) fx.push_back(protocol::FxEffect::from_style(s));
            if (fx.empty()) continue;
            // A text's buffer is the size of its text: its effects are drawn
            // in a frame around it, as the compositor reads them.
            const std::uint32_t m = l.data.text() && !l.heightmap ? fx::effect_margin(fx) : 0;
            auto rendered =
                fx::apply_effects_framed(l.pixels, l.width, l.height, m, fx, l.fill_opacity, document.patterns);
            // The stored size includes the margin on both sides: a text of 200 by 50 with a margin
            // of 10 gives a render of 220 by 70. With a margin of 0 it is the layer's own size.
            l.effect_cache.store(protocol::LayerEffectCache{std::move(rendered), l.width + 2 * m, l.height + 2 * m});
            l.effects_dirty = false;
            // Hands the layer on to the tile pass below, which also notices when it lies under the
            // active layer.
            l.dirty = true;
        }
    }

    // Slots pair with layers by index, so the list must be at least as long as the layers before
    // the loop indexes it.
    if (tile_layers.size() < layers.size()) tile_layers.resize(layers.size());
    const auto bounds = document.dirty_bounds;
    std::size_t synced = 0;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        Layer& l = layers[i];
        // A layer without pixels has nothing to tile and keeps its flag here; the callers that
        // reset the document's dirty state lower it.
        if (!l.dirty || l.pixels.empty()) continue;
        auto& entry = tile_layers[i];
        if (bounds) {
            if (!entry) {
                entry.emplace(l.width, l.height);
                entry->update_region(l.pixels, l.width, bounds->x0, bounds->y0, bounds->x1, bounds->y1);
                log::trace(kCompositeLogTarget,
                           "[sync_dirty_tiles] created new TiledLayer for layer[{}] id={} visible={} "
                           "dirty_bounds=[{},{},{},{}]",
                           i, l.id, l.visible, bounds->x0, bounds->y0, bounds->x1, bounds->y1);
            } else if (entry->width == l.width && entry->height == l.height) {
                // Only the dirty rectangle is read again and the other tiles stand as they are.
                // This relies on the bounds covering every pixel changed since the last sync, so
                // code that writes pixels must grow them or leave them unset.
                entry->update_region(l.pixels, l.width, bounds->x0, bounds->y0, bounds->x1, bounds->y1);
                log::trace(
                    kCompositeLogTarget,
                    "[sync_dirty_tiles] incremental update layer[{}] id={} visible={} dirty_bounds=[{},{},{},{}]", i,
                    l.id, l.visible, bounds->x0, bounds->y0, bounds->x1, bounds->y1);
            } else {
                // The old tile grid does not fit the new size, so the dirty rectangle cannot be
                // patched in.
                entry = tile::TiledLayer::from_pixels(l.pixels, l.width, l.height);
                log::trace(kCompositeLogTarget,
                           "[sync_dirty_tiles] size mismatch - full rebuild TiledLayer for layer[{}] id={} visible={} "
                           "bounds=[{},{}]",
                           i, l.id, l.visible, l.width, l.height);
            }
        } else {
            // Without bounds nobody knows which part changed, so the whole layer is tiled again.
            entry = tile::TiledLayer::from_pixels(l.pixels, l.width, l.height);
            log::trace(kCompositeLogTarget,
                       "[sync_dirty_tiles] full rebuild TiledLayer for layer[{}] id={} visible={} (no dirty_bounds)", i,
                       l.id, l.visible);
        }
        // Lowered once the tiles match the pixels, so that the next sync passes over this layer
        // until it changes again.
        l.dirty = false;
        ++synced;
        // A changed layer below the active one makes the below-layers cache stale.
        if (i < document.active_layer) below_cache_dirty = true;
    }
    // Drops the slots left at the end when the document has lost layers.
    if (tile_layers.size() > layers.size()) tile_layers.resize(layers.size());
    if (synced > 0)
        log::trace(kCompositeLogTarget, "[sync_dirty_tiles] synced {} layers, db={}, tile_layers_len={}", synced,
                   rect_text(bounds), tile_layers.size());
}

// Composites the dirty rectangle into composite_buffer, which is kept between calls, and resets
// the dirty state. It returns nothing when there is no change to show. With a usable below cache
// it blends just the active layer and those above it; otherwise it clears the rectangle and blends
// all layers.
std::optional<CompositeRegion> Engine::render_composite_region() {
    auto& doc = document;
    if (!doc.composite_dirty && !doc.dirty_bounds) {
        log::trace(kCompositeLogTarget, "[render_composite_region] nothing dirty — returning None");
        return std::nullopt;
    }
    // A copy, because the document's own bounds are reset at the end and the rectangle must rest
    // on what was dirty when the call began.
    const auto bounds = doc.dirty_bounds;
    if (doc.composite_dirty && !bounds) whole_canvas_dirty();
    log::trace(kCompositeLogTarget,
               "[render_composite_region] ===== START composite_dirty={}, dirty_bounds={} =====", doc.composite_dirty,
               rect_text(bounds));

    sync_dirty_tiles();

    const std::uint32_t w = doc.width, h = doc.height;
    // Clamps to the canvas: on one 800 wide, bounds from 790 to 830 become 790 to 800. Bounds
    // lying wholly outside collapse to an empty rectangle, which skips the compositing but still
    // clears the flags.
    Rect r = bounds ? Rect{std::min(bounds->x0, w), std::min(bounds->y0, h), std::min(bounds->x1, w),
                           std::min(bounds->y1, h)}
                    : Rect{0, 0, w, h};
    const std::size_t canvas_bytes = static_cast<std::size_t>(w) * h * 4;
    // The buffer is replaced only when its size is wrong. A partial composite repaints its
    // rectangle alone and counts on the rest still holding the previous picture.
    if (!composite_buffer || composite_buffer->size() != canvas_bytes)
        composite_buffer = large_buffer::make(canvas_bytes, 0);
    auto& out = *composite_buffer;
    const auto& layers = doc.layers;

    if (r.x0 < r.x1 && r.y0 < r.y1) {
        const std::size_t active = doc.active_layer;
        // The size check keeps a cache made for another canvas size (before a
        // crop or resize) from being copied in.
        // An empty cache stands for the opaque layer right below the active one.
        const std::uint8_t* below = nullptr;
        if (below_cache && below_cache->size() == canvas_bytes) below = below_cache->data();
        else if (below_cache && below_cache->empty() && active != 0 && active <= layers.size() &&
                 layers[active - 1].pixels.size() == canvas_bytes)
            below = layers[active - 1].pixels.data();
        // The cache counts only if it was made for this same active layer and nothing below has
        // changed since. With active layer 0 there is nothing below to cache. The costly group
        // check comes last, so it runs only when the cheap tests have passed.
        const bool cache_valid = below && below_cache_active_idx && *below_cache_active_idx == active &&
                                 !below_cache_dirty && active != 0 && split_at_active_is_exact(layers, active);
        if (trace_on(kCompositeLogTarget)) {
            log::trace(kCompositeLogTarget,
                       "[render_composite_region] BEFORE composite: active_idx={}, cache_valid={}, below_cache={}, "
                       "below_cache_active_idx={}, tile_layers_len={}, dirty_rect=[{},{},{},{}]",
                       active, cache_valid, below_cache.has_value(),
                       below_cache_active_idx ? fmt::format("Some({})", *below_cache_active_idx) : "None",
                       tile_layers.size(), r.x0, r.y0, r.x1, r.y1);
            for (std::size_t i = 0; i < layers.size(); ++i)
                log::trace(kCompositeLogTarget,
                           "[render_composite_region] layer[{}] id={} visible={} dirty={} opacity={} blend={} "
                           "tile_count={}",
                           i, layers[i].id, layers[i].visible, layers[i].dirty, layers[i].opacity,
                           static_cast<int>(layers[i].blend_mode), tile_count(tile_layers, i));
        }
        const std::size_t row_bytes = static_cast<std::size_t>(w) * 4;
        const std::size_t x0b = static_cast<std::size_t>(r.x0) * 4, x1b = static_cast<std::size_t>(r.x1) * 4;
        if (cache_valid) {
            if (trace_on(kCompositeLogTarget))
                log::trace(kCompositeLogTarget,
                           "[render_composite_region] CACHE HIT: using below_cache ({} non-zero bytes), compositing "
                           "layers[{}..{}] on top",
                           static_cast<std::size_t>(std::count_if(below, below + canvas_bytes,
                                                                  [](std::uint8_t b) { return b != 0; })),
                           active, layers.size());
            // Overwrites the rectangle with the picture of the lower layers, which also wipes the
            // previous tick's result. It has to come before composite_tiled, which blends onto
            // what is already there.
            for (std::uint32_t y = r.y0; y < r.y1; ++y) {
                const std::size_t off = y * row_bytes;
                if (off + x1b > canvas_bytes || off + x1b > out.size()) continue;
                std::memcpy(out.data() + off + x0b, below + off + x0b, x1b - x0b);
            }
            // Layers and tiles are cut at the same index so that they still pair up. The clamps
            // keep subspan within range when the tile list is shorter.
            const std::size_t from = std::min(active, layers.size());
            const std::size_t tiles_from = std::min(active, tile_layers.size());
            composite::composite_tiled(std::span(layers).subspan(from), std::span(tile_layers).subspan(tiles_from), w,
                                       h, r.x0, r.y0, r.x1, r.y1, out, doc.patterns);
            log::trace(kCompositeLogTarget,
                       "[render_composite_region] cache hit DONE: {} above layers composited, dirty_rect=[{},{},{},{}]",
                       layers.size() - from, r.x0, r.y0, r.x1, r.y1);
        } else {
            log::trace(kCompositeLogTarget,
                       "[render_composite_region] CACHE MISS: full composite of all {} layers, "
                       "dirty_rect=[{},{},{},{}]",
                       layers.size(), r.x0, r.y0, r.x1, r.y1);
            if (r.x0 == 0 && r.y0 == 0 && r.x1 == w && r.y1 == h) {
                // Pages nothing was ever drawn on stay untouched: an empty
                // canvas costs no memory.
                pixel_pages::clear(out.data(), out.size());
                advise_drawn_stretches(out, w, h, layers, tile_layers);
            } else {
                // Only the rectangle is zeroed, since the pixels around it are still valid.
                // Without this the layers would be blended over their own earlier result.
                for (std::uint32_t y = r.y0; y < r.y1; ++y) std::memset(out.data() + y * row_bytes + x0b, 0, x1b - x0b);
            }
            composite::composite_tiled(layers, tile_layers, w, h, r.x0, r.y0, r.x1, r.y1, out, doc.patterns);
            log::trace(kCompositeLogTarget, "[render_composite_region] full composite DONE, dirty_rect=[{},{},{},{}]",
                       r.x0, r.y0, r.x1, r.y1);
        }
    }

    // Reset after the compositing, so the next call returns nothing until something changes again.
    doc.composite_dirty = false;
    doc.dirty_bounds.reset();
    for (auto& l : doc.layers) l.dirty = false;
    return CompositeRegion{out, r};
}

// Moves the buffer out without copying and leaves the engine with none, or returns an empty one if
// there was none. Unless a buffer is lent back, the next render allocates a new one.
Bytes Engine::take_composite_buffer() {
    Bytes out;
    if (composite_buffer) out = std::move(*composite_buffer);
    composite_buffer.reset();
    return out;
}

// The counterpart of take_composite_buffer. Only an empty buffer is turned away here;
// render_composite_region checks the size and replaces one that does not fit the canvas. The
// contents matter too, because a partial composite keeps what lies outside its rectangle.
void Engine::lend_composite_buffer(Bytes buffer) {
    if (buffer.empty()) composite_buffer.reset();
    else composite_buffer = std::move(buffer);
}

// Composites all layers into a new buffer and leaves composite_buffer alone. It clears the dirty
// state, unlike composite_full, so a render_composite_region straight after it returns nothing.
Bytes Engine::get_composite_pixels() {
    auto& doc = document;
    const bool trace = trace_on(kCompositeLogTarget);
    if (trace) {
        log::trace(kCompositeLogTarget, "[get_composite_pixels] ===== START =====");
        for (std::size_t i = 0; i < doc.layers.size(); ++i) {
            const auto& l = doc.layers[i];
            log::trace(kCompositeLogTarget,
                       "[get_composite_pixels] layer[{}] id={} name='{}' visible={} dirty={} opacity={} blend={}", i,
                       l.id, l.name, l.visible, l.dirty, l.opacity, static_cast<int>(l.blend_mode));
        }
    }
    // Must come before the compositing, because it draws the vector layers and renders the effects
    // of the layers passed on below.
    sync_dirty_tiles();
    doc.composite_dirty = false;
    doc.dirty_bounds.reset();
    for (auto& l : doc.layers) l.dirty = false;
    Bytes out = composite::composite_layers_parallel(doc.layers, doc.width, doc.height, doc.patterns);
    if (trace) {
        // Counting reads every pixel of the picture, and further down of every layer, hence the
        // trace check around it.
        const std::size_t pixels = out.size() / 4, visible = count_alpha(out);
        std::uint32_t first = 0;
        if (out.size() >= 4) std::memcpy(&first, out.data(), 4);
        log::trace(kCompositeLogTarget,
                   "[get_composite_pixels] completed full composite: size={} bytes, non_zero_alpha={}/{} ({}%), "
                   "first_pixel={}",
                   out.size(), visible, pixels, percent(visible, pixels), first);
        for (std::size_t i = 0; i < doc.layers.size(); ++i) {
            const auto& l = doc.layers[i];
            const std::size_t lp = l.pixels.size() / 4, opaque = count_alpha(l.pixels);
            log::trace(kCompositeLogTarget,
                       "[get_composite_pixels] LAYER CONTENT: layer[{}] id={} name='{}' visible={} pixels_total={} "
                       "opaque_pixels={}/{} ({}%)",
                       i, l.id, l.name, l.visible, l.pixels.size(), opaque, lp, percent(opaque, lp));
        }
    }
    return out;
}

// Leaves composite_dirty and dirty_bounds standing, so a picture taken this way does not swallow
// the next region update. The layers' own dirty flags are still lowered by the sync.
Bytes Engine::composite_full() {
    sync_dirty_tiles();
    return composite::composite_layers_parallel(document.layers, document.width, document.height, document.patterns);
}

// Does the allocations and tiling of a first stroke ahead of time: tiles for each layer with
// pixels, the composite buffer, the below cache and the stroke mask. Whatever already exists in
// the right size is kept, so calling it again is cheap.
void Engine::pre_tile_all_layers() {
    auto& layers = document.layers;
    tile_layers.resize(layers.size());
    std::size_t built = 0;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (layers[i].pixels.empty() || tile_layers[i]) continue;
        tile_layers[i] = tile::TiledLayer::from_pixels(layers[i].pixels, layers[i].width, layers[i].height);
        ++built;
    }
    for (auto& l : layers) l.dirty = false;
    log::trace(kLogTarget, "[pre_tile_all_layers] built {} new tiles / {} total layers, tile_layers_len={}", built,
               layers.size(), tile_layers.size());

    const std::size_t pixels = static_cast<std::size_t>(document.width) * document.height;
    if (!composite_buffer || composite_buffer->size() != pixels * 4) composite_buffer = large_buffer::make(pixels * 4, 0);
    if (!below_cache || below_cache->size() != pixels * 4) {
        // Zeros are no picture of the layers below: the next stroke builds it.
        below_cache = large_buffer::make(pixels * 4, 0);
        below_cache_dirty = true;
    }
    // The mask has one byte per pixel, not four: for 1920 by 1080 that is 2073600 bytes against
    // 8294400 for the composite.
    if (!stroke_mask || stroke_mask->size() != pixels) stroke_mask = large_buffer::make(pixels, 0);
    // Wakes the pool's workers so that the first stroke does not pay for it.
    parallel::parallel_for_each(0, 64, [](std::size_t) {});
}

// For a layer whose pixels were changed as a whole: drops its effect render, takes a new source
// copy, rebuilds its tiles at once and marks the whole canvas for compositing. An index out of
// range does nothing.
void Engine::invalidate_layer(std::size_t index) {
    auto& layers = document.layers;
    if (index >= layers.size()) return;
    Layer& l = layers[index];
    l.dirty = true;
    if (has_effect_entries(l)) {
        l.effect_cache.clear();
        l.effects_dirty = true;
        // Assigns over an existing entry on purpose; a plain emplace would keep the copy of the
        // old pixels.
        effect_source_map.insert_or_assign(l.id, l.pixels);
    } else {
        effect_source_map.erase(l.id);
    }
    if (index < tile_layers.size()) tile_layers[index] = tile::TiledLayer::from_pixels(l.pixels, l.width, l.height);
    // The cache holds just the layers under the active one, so a change to the active layer or
    // above leaves it valid.
    if (index < document.active_layer) below_cache_dirty = true;
    document.modified = true;
    document.composite_dirty = true;
    whole_canvas_dirty();
}

// A lighter form of invalidate_layer: it touches neither the tiles nor the document's flags, so
// the caller sets those and the next sync updates the tiles. Call it after the new pixels are in
// place, because it copies them as the effect source.
void EngineInternals::mark_pixels_replaced(Engine& e, Layer& l) {
    l.dirty = true;
    if (!has_effect_entries(l)) return;
    // A render made from the old pixels would otherwise go on being shown.
    l.effect_cache.clear();
    l.effects_dirty = true;
    e.effect_source_map.insert_or_assign(l.id, l.pixels);
}

// Makes every effect render again from the current pixels. Clearing the map first also removes
// sources of layers that are gone or no longer have effects. Each layer is marked dirty, with or
// without effects, so all tiles are refreshed as well.
void Engine::invalidate_effect_caches() {
    effect_source_map.clear();
    for (auto& l : document.layers) {
        l.effect_cache.clear();
        if (has_effect_entries(l)) {
            l.effects_dirty = true;
            effect_source_map.insert_or_assign(l.id, l.pixels);
        }
        l.dirty = true;
    }
    whole_canvas_dirty();
}

// Moves the tiles along after layers were reordered, added or removed, instead of building them
// again. old_ids lists the layer ids in the order the tiles still have: with old ids 1, 2, 3 and a
// document now holding 3, 1, 4, the slots become the tiles of 3, those of 1 and an empty one, and
// the tiles of 2 are dropped.
void Engine::reorder_tile_layers(std::span<const std::uint64_t> old_ids) {
    auto old = std::move(tile_layers);
    tile_layers.clear();
    std::unordered_map<std::uint64_t, std::optional<tile::TiledLayer>> by_id;
    // The two lists may differ in length; tiles without a matching id cannot be assigned and are
    // dropped.
    const std::size_t n = std::min(old_ids.size(), old.size());
    for (std::size_t i = 0; i < n; ++i) by_id.insert_or_assign(old_ids[i], std::move(old[i]));
    tile_layers.reserve(document.layers.size());
    for (const auto& l : document.layers) {
        auto it = by_id.find(l.id);
        if (it == by_id.end()) {
            tile_layers.emplace_back();
        } else {
            tile_layers.push_back(std::move(it->second));
            // The tiles have been moved out, so the entry must go: a second layer with the same id
            // then gets an empty slot instead of a moved-from one.
            by_id.erase(it);
        }
    }
}

}  // namespace mesk::engine_api
