// The start of a brush stroke: snapshots of the stroked layer, the stroke's
// coverage buffer and selection copy, the layer's effects held aside, and the
// composite of the layers below the active one that every tick of the stroke
// recomposites on.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>
#include "drawn_stretches.hpp"
#include "engine_internals.hpp"

#include "mesk/composite/tiled.hpp"
#include "mesk/engine_api/finished_strokes.hpp"
#include "mesk/support/large_buffer.hpp"
#include "mesk/support/log.hpp"
#include "mesk/support/numeric.hpp"
#include "mesk/support/parallel.hpp"
#include "mesk/support/writable_pages.hpp"
#include "stroke_internal.hpp"

namespace mesk::engine_api {

using protocol::Layer;

namespace stroke_detail {

std::int64_t now_unix_ms() {
    const auto t = std::chrono::system_clock::now().time_since_epoch();
    return std::max<std::int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(t).count(), 0);
}

void dry_wetness_map(Layer& layer) {
    const std::int64_t u = layer.wetness_updated_unix_ms;
    const float h = layer.drying_half_life_secs;
    if (!layer.wetness_map || u <= 0 || !(h > 0.0f)) return;
    const std::int64_t now = now_unix_ms();
    if (layer.wetness_map->empty() || now <= u) return;
    const float f = std::exp(static_cast<float>(now - u) / 1000.0f * -0.6931472f / h);
    for (auto& v : *layer.wetness_map) {
        if (v == 0) continue;
        const float x = static_cast<float>(v) * f;
        v = x < 0.5f ? 0 : static_cast<std::uint8_t>(std::clamp(std::round(x), 0.0f, 255.0f));
    }
    layer.wetness_updated_unix_ms = now;
}

void restore_held_effects(Engine& e) {
    if (!EngineInternals::held_effects(e) && !EngineInternals::held_styles(e)) return;
    auto& layers = e.document.layers;
    const auto it = EngineInternals::held_effects_layer(e) ? std::find_if(layers.begin(), layers.end(),
                                                        [&](const Layer& l) { return l.id == *EngineInternals::held_effects_layer(e); })
                                         : layers.end();
    if (it != layers.end()) {
        if (EngineInternals::held_effects(e)) it->effects = std::move(*EngineInternals::held_effects(e));
        if (EngineInternals::held_styles(e)) it->styles = std::move(*EngineInternals::held_styles(e));
        if (!it->effects.empty() || !it->styles.empty()) {
            it->effects_dirty = true;
            it->effect_cache.clear();
            e.document.composite_dirty = true;
        }
        EngineInternals::held_effects(e).reset();
        EngineInternals::held_styles(e).reset();
        EngineInternals::held_effects_layer(e).reset();
    }
    // A layer that is gone (deleted mid-stroke) leaves them held; the next
    // hold replaces them only after trying to give them back again.
}

FinishedStrokeQueue& queue(Engine& e) {
    if (!EngineInternals::finished_strokes(e)) EngineInternals::finished_strokes(e) = std::make_shared<FinishedStrokeQueue>();
    return *EngineInternals::finished_strokes(e);
}

namespace {

// touch_stroke_tiles; given `writable` (the layer's own pixels), the pages
// of each tile first reached are made writable before they are read.
void reach_stroke_tiles(Engine& e, const Layer& layer, std::uint8_t* writable, std::int64_t x0, std::int64_t y0,
                        std::int64_t x1, std::int64_t y1) {
    const std::uint32_t w = layer.width, h = layer.height;
    const std::size_t n = static_cast<std::size_t>(w) * h;
    const std::uint32_t tx = (w + kBeforeTile - 1) / kBeforeTile, ty = (h + kBeforeTile - 1) / kBeforeTile;
    auto& flags = EngineInternals::stroke_before_tiles(e);
    auto& before_buf = EngineInternals::stroke_before_buf(e);
    auto& coverage_buf = EngineInternals::stroke_mask(e);
    if (!before_buf || before_buf->size() != n * 4 || layer.pixels.size() != n * 4 ||
        flags.size() != static_cast<std::size_t>(tx) * ty)
        return;
    x0 = std::clamp<std::int64_t>(x0, 0, w), x1 = std::clamp<std::int64_t>(x1, 0, w);
    y0 = std::clamp<std::int64_t>(y0, 0, h), y1 = std::clamp<std::int64_t>(y1, 0, h);
    if (x0 >= x1 || y0 >= y1) return;
    const auto i0 = static_cast<std::uint32_t>(x0 / kBeforeTile), i1 = static_cast<std::uint32_t>((x1 - 1) / kBeforeTile);
    const auto j0 = static_cast<std::uint32_t>(y0 / kBeforeTile), j1 = static_cast<std::uint32_t>((y1 - 1) / kBeforeTile);
    // The tiles this call reaches first; most calls reach none.
    std::vector<std::uint32_t> fresh;
    for (std::uint32_t j = j0; j <= j1; ++j)
        for (std::uint32_t i = i0; i <= i1; ++i) {
            std::uint8_t& flag = flags[static_cast<std::size_t>(j) * tx + i];
            if (flag) continue;
            flag = 1;
            fresh.push_back(j * tx + i);
        }
    if (fresh.empty()) return;
    std::uint8_t* before = before_buf->data();
    std::uint8_t* coverage = coverage_buf && coverage_buf->size() == n ? coverage_buf->data() : nullptr;
    const std::uint8_t* pixels = layer.pixels.data();
    const auto ready_tile = [&](std::size_t k) {
        const std::uint32_t i = fresh[k] % tx, j = fresh[k] / tx;
        const std::uint32_t r0 = j * kBeforeTile, r1 = std::min(h, r0 + kBeforeTile);
        const std::uint32_t c0 = i * kBeforeTile, c1 = std::min(w, c0 + kBeforeTile);
        for (std::uint32_t r = r0; r < r1; ++r) {
            const std::size_t at = static_cast<std::size_t>(r) * w + c0;
            if (writable) pixel_pages::ready_for_writing(writable + at * 4, std::size_t{c1 - c0} * 4);
            std::memcpy(before + at * 4, pixels + at * 4, std::size_t{c1 - c0} * 4);
            if (coverage) std::memset(coverage + at, 0, c1 - c0);
        }
    };
    // Tiles are independent: several share the copying, and the first touch
    // of fresh pages (a fault each), out over the pool.
    if (fresh.size() > 1)
        parallel::parallel_for_each(0, fresh.size(), ready_tile);
    else
        ready_tile(0);
}

}  // namespace

void touch_stroke_tiles(Engine& e, const Layer& layer, std::int64_t x0, std::int64_t y0, std::int64_t x1,
                        std::int64_t y1) {
    reach_stroke_tiles(e, layer, nullptr, x0, y0, x1, y1);
}

void ready_stroke_rect(Engine& e, Layer& layer, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    reach_stroke_tiles(e, layer, layer.pixels.data(), x0, y0, x1, y1);
}

void touch_all_stroke_tiles(Engine& e, const Layer& layer) {
    touch_stroke_tiles(e, layer, 0, 0, layer.width, layer.height);
}

}  // namespace stroke_detail

namespace {

using namespace stroke_detail;

bool layer_is_opaque(std::span<const std::uint8_t> pixels) {
    std::atomic<bool> opaque{true};
    constexpr std::size_t kChunk = 1 << 16;  // pixels
    const std::size_t n = pixels.size() / 4;
    parallel::parallel_for(0, (n + kChunk - 1) / kChunk, [&](std::size_t b, std::size_t e) {
        for (std::size_t c = b; c < e && opaque.load(std::memory_order_relaxed); ++c) {
            const std::size_t hi = std::min((c + 1) * kChunk, n);
            // Two pixels a word, all words of the chunk and-ed together (a
            // loop the compiler makes wide); its alphas are all 255 when the
            // and's are.
            std::uint64_t all = ~std::uint64_t{0};
            std::size_t i = c * kChunk;
            for (; i + 2 <= hi; i += 2) {
                std::uint64_t w;
                std::memcpy(&w, pixels.data() + i * 4, sizeof w);
                all &= w;
            }
            bool ok = (all & 0xFF000000FF000000ull) == 0xFF000000FF000000ull;
            for (; ok && i < hi; ++i) ok = pixels[i * 4 + 3] == 255;
            if (!ok) {
                opaque.store(false, std::memory_order_relaxed);
                return;
            }
        }
    });
    return opaque.load();
}

// Whether the layer right below the active one alone is the composite of
// everything below: a plain, opaque, canvas-sized raster layer that blends
// Normal at full opacity at the active layer's own level of the tree, so the
// layers under it are hidden whatever they are.
bool below_fast_path(const document::Document& doc, std::size_t a, std::size_t canvas_bytes) {
    const Layer& l = doc.layers[a - 1];
    const Layer& active = doc.layers[a];
    return l.visible && l.blend_mode == blend::BlendMode::Normal && std::fabs(l.opacity - 1.0f) < 1.1920929e-7f &&
           std::fabs(l.fill_opacity - 1.0f) < 1.1920929e-7f && !l.adjustment && l.effects.empty() &&
           l.styles.empty() && !l.clipping_mask && !l.mask &&
           (l.layer_type == protocol::LayerType::Raster || l.layer_type == protocol::LayerType::Vector) &&
           l.parent_id == active.parent_id && l.width == doc.width && l.height == doc.height &&
           l.pixels.size() == canvas_bytes && layer_is_opaque(l.pixels);
}

void build_below_cache(Engine& e) {
    auto& doc = e.document;
    const std::size_t a = doc.active_layer;
    const std::size_t c = static_cast<std::size_t>(doc.width) * doc.height * 4;
    // An empty cache stands for the layer right below (see the fast path).
    const bool reuse = !EngineInternals::below_cache_dirty(e) && EngineInternals::below_cache_active_idx(e) == a && a != 0 && EngineInternals::below_cache(e) &&
                       (EngineInternals::below_cache(e)->size() == c || EngineInternals::below_cache(e)->empty());
    log::trace(kStrokeCacheLogTarget,
               "[begin_stroke] below_cache state: active_idx={}, reuse={}, dirty={}, existing_cache={}, "
               "existing_active_idx={}",
               a, reuse, EngineInternals::below_cache_dirty(e), EngineInternals::below_cache(e).has_value(),
               EngineInternals::below_cache_active_idx(e) ? fmt::format("Some({})", *EngineInternals::below_cache_active_idx(e)) : "None");
    if (reuse) {
        log::trace(kStrokeCacheLogTarget, "[begin_stroke] REUSING below_cache for active_idx={}", a);
        EngineInternals::below_cache_dirty(e) = false;
        return;
    }
    if (a == 0 || a >= doc.layers.size()) {
        log::trace(kStrokeCacheLogTarget, "[begin_stroke] active_idx=0 (bottom layer), no below_cache");
        if (auto& cache = EngineInternals::below_cache(e)) large_buffer::give_back(std::move(*cache));
        EngineInternals::below_cache(e).reset();
        EngineInternals::below_cache_active_idx(e).reset();
        EngineInternals::below_cache_dirty(e) = false;
        return;
    }
    auto& layers = doc.layers;
    if (EngineInternals::tile_layers(e).size() < layers.size()) EngineInternals::tile_layers(e).resize(layers.size());
    std::vector<std::size_t> missing;
    for (std::size_t i = 0; i < a; ++i)
        if (!layers[i].pixels.empty() && !EngineInternals::tile_layers(e)[i]) missing.push_back(i);
    if (!missing.empty()) {
        std::vector<std::optional<tile::TiledLayer>> built(missing.size());
        parallel::parallel_for_each(0, missing.size(), [&](std::size_t k) {
            const Layer& l = layers[missing[k]];
            built[k] = tile::TiledLayer::from_pixels(l.pixels, l.width, l.height);
        });
        for (std::size_t k = 0; k < missing.size(); ++k) {
            EngineInternals::tile_layers(e)[missing[k]] = std::move(built[k]);
            log::trace(kStrokeCacheLogTarget, "[begin_stroke] built tile for below layer[{}] id={}", missing[k],
                       layers[missing[k]].id);
        }
    }
    if (below_fast_path(doc, a, c)) {
        // That layer is the picture below as it is, so it is read in place:
        // an empty cache stands for it. Whatever changes it marks the cache
        // dirty, as a change of any layer below does.
        if (auto& cache = EngineInternals::below_cache(e); cache && !cache->empty()) large_buffer::give_back(std::move(*cache));
        EngineInternals::below_cache(e).emplace();
        EngineInternals::below_cache_active_idx(e) = a;
        EngineInternals::below_cache_dirty(e) = false;
        log::trace(kStrokeCacheLogTarget,
                   "[begin_stroke] below_cache fast-path: topmost below layer[{}] opaque Normal, skip compositing",
                   a - 1);
        return;
    }
    if (EngineInternals::below_cache(e) && EngineInternals::below_cache(e)->size() == c) {
        // Cleared where it holds something: the pages an earlier composite
        // left empty stay unmade.
        pixel_pages::clear(EngineInternals::below_cache(e)->data(), c);
    } else {
        EngineInternals::below_cache(e) = large_buffer::make(c, 0);
    }
    const std::size_t tiles = std::min(a, EngineInternals::tile_layers(e).size());
    advise_drawn_stretches(*EngineInternals::below_cache(e), doc.width, doc.height, std::span(layers).first(a),
                           std::span(EngineInternals::tile_layers(e)).first(tiles));
    composite::composite_tiled(std::span(layers).first(a), std::span(EngineInternals::tile_layers(e)).first(tiles), doc.width,
                               doc.height, 0, 0, doc.width, doc.height, *EngineInternals::below_cache(e), doc.patterns);
    EngineInternals::below_cache_active_idx(e) = a;
    EngineInternals::below_cache_dirty(e) = false;
}

// Fills `slot` with n bytes of `value`, reusing a buffer of the right length.
void refill(std::optional<Bytes>& slot, std::size_t n, std::uint8_t value) {
    if (slot && slot->size() == n)
        std::fill(slot->begin(), slot->end(), value);
    else
        slot.emplace(n, value);
}

void copy_into(std::optional<Bytes>& slot, const Bytes& src) {
    if (slot && slot->size() == src.size())
        std::memcpy(slot->data(), src.data(), src.size());
    else
        slot = src;
}

}  // namespace

void Engine::begin_stroke(std::uint64_t layer_id, float x, float y) {
    stroke_label.reset();
    last_stroke_point = StrokePoint{x, y, 1.0f};
    last_dab_point.reset();
    stroke_travel = 0.0f;
    sketch_points.clear();
    wet_paint_state.reset();
    const auto index = find_layer(layer_id);
    if (!index) return;
    // Tiles of lower layers edited since the last tick are brought up to date
    // first, so that the cache below is built from them and stays valid.
    sync_dirty_tiles();
    auto& doc = document;
    Layer& layer = doc.layers[*index];
    dry_wetness_map(layer);
    // A mask stroke paints a mask the size of the canvas (a text layer's
    // buffer is smaller and sits at an offset); any other stroke the layer.
    const std::uint32_t cw = editing_mask_ ? doc.width : layer.width;
    const std::uint32_t ch = editing_mask_ ? doc.height : layer.height;
    const std::size_t n = static_cast<std::size_t>(cw) * ch;
    // A plain layer stroke readies its before pixels and coverage tile by
    // tile as it reaches them (touch_stroke_tiles): its start costs nothing
    // that grows with the layer. Mask strokes and layers whose buffer does not
    // match their size fill both at once.
    const bool by_tile = !editing_mask_ && layer.pixels.size() == n * 4;
    const std::size_t tiles =
        static_cast<std::size_t>((cw + kBeforeTile - 1) / kBeforeTile) * ((ch + kBeforeTile - 1) / kBeforeTile);
    stroke_before_tiles.assign(tiles, by_tile ? 0 : 1);
    if (by_tile) {
        if (!stroke_mask || stroke_mask->size() != n) stroke_mask = large_buffer::make(n, 0);
    } else {
        refill(stroke_mask, n, 0);
    }

    // Effects held for an earlier stroke go back to their own layer first.
    restore_held_effects(*this);
    if (!layer.effects.empty() || !layer.styles.empty()) {
        if (!layer.effects.empty()) held_effects = std::move(layer.effects);
        if (!layer.styles.empty()) held_styles = std::move(layer.styles);
        layer.effects.clear();
        layer.styles.clear();
        layer.effect_cache.clear();
        held_effects_layer = layer.id;
    }

    last_stroke_bounds.reset();
    grow_square(last_stroke_bounds, saturating_cast<std::uint32_t>(x), saturating_cast<std::uint32_t>(y),
                std::max(brush.size, 2.0f) * 1.3f, cw, ch);

    auto& reshaped_from = queue(*this).mask_reshaped_from;
    reshaped_from.reset();
    if (editing_mask_) {
        // The mask is spread over the canvas for the stroke; what it was is
        // kept for the stroke's history entry. A missing one is made all 255
        // (no mask is the same as one letting everything through).
        const protocol::MaskBounds canvas{0, 0, static_cast<std::int32_t>(ch), static_cast<std::int32_t>(cw)};
        if (layer.mask && (layer.mask->size() != n || layer.mask_bounds != canvas)) {
            reshaped_from = document::MaskState::of(layer);
        }
        expand_mask_to_canvas(layer, cw, ch);
        refill(stroke_before_buf, n * 4, 255);
        refill(mask_before_buf, n, 255);
        if (layer.mask) {
            copy_into(mask_before_buf, *layer.mask);
            auto& buf = *stroke_before_buf;
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint8_t m = (*layer.mask)[i];
                buf[i * 4] = buf[i * 4 + 1] = buf[i * 4 + 2] = m;
            }
        }
    } else if (by_tile) {
        // Filled tile by tile as the stroke reaches them: memory only where it paints.
        if (!stroke_before_buf || stroke_before_buf->size() != n * 4) stroke_before_buf = large_buffer::make(n * 4, 0);
    } else {
        refill(stroke_before_buf, n * 4, 0);
    }

    stroke_before = StrokeBefore{layer.id, layer.data.is_vector() && layer.data.shapes() ? std::optional(*layer.data.shapes()) : std::nullopt};
    // The pages the stroke goes on to (where the pointer did not rest before
    // the press) are made beside it.
    if (*index == doc.active_layer) ready_pages_about(x, y);
    wetness_saved = heightmap_saved = false;
    if (!editing_mask_) {
        if (layer.wetness_map) {
            copy_into(wetness_before, *layer.wetness_map);
            wetness_saved = true;
        }
        if (layer.heightmap) {
            copy_into(heightmap_before, *layer.heightmap);
            heightmap_saved = true;
        }
    }
    stroke_cache_mask = doc.selection_mask;
    build_below_cache(*this);
}

void Engine::ready_strokes() {
    if (stroke_before || document.active_layer >= document.layers.size()) return;
    sync_dirty_tiles();
    build_below_cache(*this);
    // Pages made ahead for another layer are no use now.
    if (readied_pages.layer_id != document.layers[document.active_layer].id) give_back_readied_pages();
}

namespace {

// How far past the brush's reach the pages about the pointer are made
// ahead, in canvas pixels: a stroke pressed there runs this far before it
// meets pages it has to make itself.
constexpr float kReadyMargin = 160.0f;
// The bytes of pages made ahead that may stay unpainted before they are
// given back.
constexpr std::size_t kReadyBudget = std::size_t{4} << 20;

// The rectangle of canvas pixels about (x, y), `reach` each way, within the
// canvas; empty (x0 == x1) when it lies outside.
StrokeBounds square_about(float x, float y, float reach, std::uint32_t w, std::uint32_t h) {
    const auto clamped = [](float v, std::uint32_t hi) {
        return static_cast<std::int32_t>(std::clamp(v, 0.0f, static_cast<float>(hi)));
    };
    StrokeBounds r{clamped(std::floor(x - reach), w), clamped(std::floor(y - reach), h),
                   clamped(std::ceil(x + reach) + 1.0f, w), clamped(std::ceil(y + reach) + 1.0f, h)};
    if (r.x0 >= r.x1 || r.y0 >= r.y1) r = {};
    return r;
}

bool contains(const StrokeBounds& outer, const StrokeBounds& inner) {
    return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

// A canvas-sized layer whose pixels are all there, the kind pages are made
// ahead for.
bool takes_pages_ahead(const Layer& layer, const document::Document& doc) {
    return layer.width == doc.width && layer.height == doc.height && layer.width > 0 && layer.height > 0 &&
           layer.pixels.size() == static_cast<std::size_t>(layer.width) * layer.height * 4;
}

pixel_pages::Band band_of(Layer& layer, const StrokeBounds& r) {
    const std::size_t row = static_cast<std::size_t>(layer.width) * 4;
    return {layer.pixels.data() + static_cast<std::size_t>(r.y0) * row + static_cast<std::size_t>(r.x0) * 4, row,
            static_cast<std::size_t>(r.x1 - r.x0) * 4, static_cast<std::size_t>(r.y1 - r.y0)};
}

}  // namespace

void Engine::give_back_readied_pages() {
    auto& doc = document;
    const auto it = std::find_if(doc.layers.begin(), doc.layers.end(),
                                 [&](const Layer& l) { return l.id == readied_pages.layer_id; });
    // The layer's pixels are written on this thread only, so none is painted
    // between the look at a page and its giving back.
    if (it != doc.layers.end() && takes_pages_ahead(*it, doc))
        for (const StrokeBounds& r : readied_pages.rects)
            pixel_pages::give_back_zero_pages(it->pixels.data(), it->pixels.size(), band_of(*it, r));
    readied_pages.rects.clear();
    readied_pages.bytes = 0;
}

void Engine::ready_strokes_at(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    // A pointer passing over the canvas on its way elsewhere would make
    // pages all along its path: they are made where it slows down.
    const std::optional<StrokePoint> was = std::exchange(readied_pages.pointer, StrokePoint{x, y, 1.0f});
    if (was && std::hypot(x - was->x, y - was->y) <= kReadyMargin / 2) ready_pages_about(x, y);
}

void Engine::ready_pages_about(float x, float y) {
    auto& doc = document;
    if (editing_mask_ || doc.active_layer >= doc.layers.size() || !std::isfinite(x) || !std::isfinite(y)) return;
    Layer& layer = doc.layers[doc.active_layer];
    if (!takes_pages_ahead(layer, doc)) return;
    if (readied_pages.layer_id != layer.id) {
        give_back_readied_pages();
        readied_pages.layer_id = layer.id;
    }
    // A very large brush makes only its middle ahead: the rest of its first
    // dab is made as it is painted.
    const float reach = std::min(stroke_margin(brush), kReadyMargin * 4) + kReadyMargin;
    const StrokeBounds wanted = square_about(x, y, reach, layer.width, layer.height);
    if (wanted.x0 == wanted.x1) return;
    // The point still well inside the pages made last: nothing to add.
    if (!readied_pages.rects.empty() &&
        contains(readied_pages.rects.back(), square_about(x, y, reach - kReadyMargin / 2, layer.width, layer.height)))
        return;
    // Past the budget, the pages made earlier and left unpainted go back
    // (not under a running stroke, whose tiles are being made).
    if (readied_pages.bytes > kReadyBudget && !stroke_before) give_back_readied_pages();
    const pixel_pages::Band band = band_of(layer, wanted);
    readied_pages.rects.push_back(wanted);
    constexpr std::size_t kPage = 4096;
    readied_pages.bytes += band.rows * ((band.row_bytes + kPage - 1) / kPage + 1) * kPage;
    pixel_pages::ready_in_background(band);
}

bool Engine::has_finished_strokes() const {
    if (!finished_strokes) return false;
    auto& q = *finished_strokes;
    const std::lock_guard lock(q.mutex);
    if (q.in_flight > 0) return true;
    return std::any_of(q.ready.begin(), q.ready.end(), [](const auto& kv) { return kv.second.has_value(); });
}

}  // namespace mesk::engine_api
