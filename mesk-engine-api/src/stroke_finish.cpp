// The end of a brush stroke: the engine's stroke state is closed on the main
// thread, a finisher thread finds what the stroke changed inside its
// rectangle and queues one record, and apply_finished_strokes turns the
// records into history entries in the order the strokes ended.
//
// The finisher never reads a layer: the rectangle of the after state is cut
// on the main thread (a copy of the touched rows only), so the next stroke
// may paint the layer at once. Records carry the stroked layer's id and are
// recorded against wherever that layer is when they are applied.

#include <algorithm>
#include "engine_internals.hpp"
#include <chrono>
#include <cstring>
#include <thread>

#include "mesk/engine_api/finished_strokes.hpp"
#include "mesk/engine_api/raster_ops.hpp"
#include "mesk/support/large_buffer.hpp"
#include "mesk/support/log.hpp"
#include "stroke_internal.hpp"

namespace mesk::engine_api {

using protocol::Layer;
using namespace stroke_detail;

namespace {

std::string opt_text(const std::optional<std::size_t>& v) { return v ? fmt::format("Some({})", *v) : "None"; }
std::string bounds_text(const std::optional<StrokeBounds>& b) {
    return b ? fmt::format("Some([{},{},{},{}])", b->x0, b->y0, b->x1, b->y1) : "None";
}

Bytes cut(const Bytes& src, std::uint32_t width, document::Rect r, std::size_t bpp) {
    return rows_of(src, width, r, bpp);
}

// What a finisher thread receives; everything is its own.
struct HandOver {
    std::shared_ptr<FinishedStrokeQueue> queue;
    std::uint64_t sequence = 0;
    Bytes before;        // whole buffer
    Bytes after_region;  // cut on the main thread
    std::optional<Bytes> mask_before_copy;
    std::optional<Bytes> wetness_before;  // whole maps
    std::optional<Bytes> heightmap_before;
    std::optional<Bytes> wetness_after_region;
    std::optional<Bytes> heightmap_after_region;
    FinishedStroke record;  // label, shapes, layer, impasto, bounds, mask flag
    std::uint32_t width = 0;
};

std::optional<document::MapPair> map_change(const std::optional<Bytes>& before_whole,
                                            std::optional<Bytes> after_region, std::uint32_t width,
                                            document::Rect r) {
    if (!before_whole && !after_region) return std::nullopt;
    std::optional<Bytes> before_region;
    if (before_whole) before_region = cut(*before_whole, width, r, 1);
    if (before_region && after_region && *before_region == *after_region) return std::nullopt;
    // A map the stroke created reads as all zero before it: one that is still
    // all zero (a blender over clear pixels) is no change.
    if (!before_region && after_region && std::ranges::all_of(*after_region, [](std::uint8_t v) { return v == 0; }))
        return std::nullopt;
    return document::MapPair{std::move(before_region), std::move(after_region)};
}

void end_stroke_bg(HandOver h) {
    const auto start = std::chrono::steady_clock::now();
    FinishedStroke& rec = h.record;
    const auto r = rec.bounds;
    const std::size_t bpp = rec.mask ? 1 : 4;
    log::debug(kStrokeCacheLogTarget,
               "[end_stroke_bg] bounds=[{},{},{},{}], rw={}, rh={}, rect_size={}, before.len()={}, after.len()={}, "
               "lw={}",
               r.x0, r.y0, r.x1, r.y1, r.x1 - r.x0, r.y1 - r.y0, h.after_region.size(), h.before.size(),
               h.after_region.size(), h.width);
    Bytes before_region = cut(h.before, h.width, r, bpp);
    std::optional<document::MapPair> wet, height;
    if (!rec.mask) {
        wet = map_change(h.wetness_before, std::move(h.wetness_after_region), h.width, r);
        height = map_change(h.heightmap_before, std::move(h.heightmap_after_region), h.width, r);
    }
    std::optional<FinishedStroke> out;
    if (before_region != h.after_region || wet || height) {
        rec.before = std::move(before_region);
        rec.after = std::move(h.after_region);
        if (rec.mask)
            rec.reuse_mask_before = std::move(h.mask_before_copy);
        else
            rec.reuse_pixels_before = std::move(h.before);
        if (wet) rec.reuse_wetness_before = std::move(h.wetness_before);
        if (height) rec.reuse_heightmap_before = std::move(h.heightmap_before);
        rec.wetness_change = std::move(wet);
        rec.heightmap_change = std::move(height);
        out = std::move(rec);
    }
    {
        const std::lock_guard lock(h.queue->mutex);
        h.queue->ready.emplace(h.sequence, std::move(out));
        --h.queue->in_flight;
    }
    h.queue->finished.notify_all();
    // Whole buffers no record carries back go to the shared pool, where the
    // next stroke's start finds them instead of faulting in fresh memory.
    large_buffer::give_back(std::move(h.before));
    if (h.mask_before_copy) large_buffer::give_back(std::move(*h.mask_before_copy));
    if (h.wetness_before) large_buffer::give_back(std::move(*h.wetness_before));
    if (h.heightmap_before) large_buffer::give_back(std::move(*h.heightmap_before));
    log::trace(kStrokeCacheLogTarget, "[end_stroke_async] Background snapshot comparison took {}ms",
               std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// A handed-back whole buffer goes into an empty slot, or replaces one of
// another length; never while a stroke runs, whose snapshots those are.
// Buffers that find no slot go to the shared pool.
void hand_back(std::optional<Bytes>& slot, std::optional<Bytes>&& buffer, bool stroke_running) {
    if (!buffer) return;
    if (!stroke_running && (!slot || slot->size() != buffer->size())) {
        if (slot) large_buffer::give_back(std::move(*slot));
        slot = std::move(buffer);
    } else {
        large_buffer::give_back(std::move(*buffer));
    }
}

std::optional<std::size_t> index_of(const Engine& e, std::uint64_t id) {
    const auto& layers = e.document.layers;
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (layers[i].id == id) return i;
    return std::nullopt;
}

// `layer`: the stroked layer, when it is still there; the coverage is then
// cleared only over the tiles the stroke reached.
void finish_state(Engine& e, const Layer* layer = nullptr) {
    EngineInternals::last_stroke_bounds(e).reset();
    EngineInternals::last_stroke_point(e).reset();
    EngineInternals::last_dab_point(e).reset();
    EngineInternals::wet_paint_state(e).reset();
    EngineInternals::below_cache_dirty(e) = false;
    e.document.composite_dirty = true;
    if (auto& mask = EngineInternals::stroke_mask(e)) {
        auto& coverage = *mask;
        if (layer && coverage.size() == static_cast<std::size_t>(layer->width) * layer->height)
            for_each_stroke_tile(e, layer->width, layer->height,
                                 [&](std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
                                     for (std::uint32_t y = y0; y < y1; ++y)
                                         std::memset(coverage.data() + static_cast<std::size_t>(y) * layer->width + x0,
                                                     0, x1 - x0);
                                 });
        else
            std::fill(coverage.begin(), coverage.end(), std::uint8_t{0});
    }
    EngineInternals::stroke_cache_mask(e).reset();
}

}  // namespace

void Engine::end_stroke_async(std::uint64_t layer_id) {
    auto& doc = document;
    log::trace(kStrokeCacheLogTarget,
               "[end_stroke_async] layer_id={}, stroke_before={}, below_cache={}, below_cache_active_idx={}, "
               "last_stroke_bounds={}",
               layer_id, stroke_before.has_value(), below_cache.has_value(), opt_text(below_cache_active_idx),
               bounds_text(last_stroke_bounds));
    auto before_state = std::move(stroke_before);
    stroke_before.reset();
    std::optional<document::MaskState> mask_reshaped_from = std::move(queue(*this).mask_reshaped_from);
    queue(*this).mask_reshaped_from.reset();
    const auto index = before_state && before_state->layer_id == layer_id ? index_of(*this, layer_id) : std::nullopt;
    // Held effects go back to the layer they came from on every path, so a
    // stroke ended for another id, or cut short, loses none.
    restore_held_effects(*this);
    if (!index) {
        finish_state(*this);
        log::trace(kStrokeCacheLogTarget, "[end_stroke_async] fallback cleanup done, below_cache retained for reuse");
        stroke_label.reset();
        return;
    }
    const std::size_t i = *index;
    Layer& layer = doc.layers[i];
    const std::uint32_t w = layer.width, h = layer.height;
    const std::size_t n = static_cast<std::size_t>(w) * h;
    log::debug(kStrokeCacheLogTarget, "[end_stroke] layer_pixels={}, stroke_before_buf={}", n * 4,
               stroke_before_buf ? fmt::format("Some({})", stroke_before_buf->size()) : "None");

    // The rectangle, clamped to the stroked layer's own size; ends exclusive.
    // A stroke whose dabs all fell beside a small layer has none.
    std::optional<document::Rect> region;
    if (last_stroke_bounds) {
        const auto& b = *last_stroke_bounds;
        const auto clampu = [](std::int32_t v, std::uint32_t hi) {
            return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, hi));
        };
        const document::Rect r{clampu(b.x0, w), clampu(b.y0, h), clampu(b.x1, w), clampu(b.y1, h)};
        if (r.x0 < r.x1 && r.y0 < r.y1) region = r;
    }

    const bool mask_stroke = editing_mask_;
    HandOver ho;
    if (mask_stroke) {
        // The mask the stroke painted is the canvas's size.
        const std::size_t mn = static_cast<std::size_t>(doc.width) * doc.height;
        ho.before = mask_before_buf && mask_before_buf->size() == mn ? std::move(*mask_before_buf) : Bytes(mn, 255);
        mask_before_buf.reset();
        if (layer.mask && layer.mask->size() != mn && !mask_reshaped_from)
            mask_reshaped_from = document::MaskState::of(layer);
        expand_mask_to_canvas(layer, doc.width, doc.height);
        // A mask made canvas-sized by the stroke, or one that is not the
        // layer's size (a text layer's), is recorded whole with its bounds.
        if (mask_reshaped_from || w != doc.width || h != doc.height) {
            apply_all_finished_strokes();
            std::string label = stroke_label
                                    ? std::move(*stroke_label)
                                    : fmt::format("Mask Edit ({})", brush_engine::brush_type_name(brush.brush_type));
            stroke_label.reset();
            if (const auto j = index_of(*this, layer_id)) {
                Layer& l = doc.layers[*j];
                if (l.mask == ho.before) {
                    // Nothing painted: the mask goes back as it was.
                    if (mask_reshaped_from) document::put_mask_state(doc.layers, *j, *mask_reshaped_from);
                } else {
                    document::MaskState before =
                        mask_reshaped_from
                            ? std::move(*mask_reshaped_from)
                            : document::MaskState{std::move(ho.before), l.mask_bounds, l.mask_default_color};
                    doc.record_mask_change(*j, std::move(before), std::move(label));
                }
            }
            if (!ho.before.empty()) mask_before_buf = std::move(ho.before);
            effect_source_map.erase(layer_id);
            if (const auto j = index_of(*this, layer_id)) finish_state(*this, &doc.layers[*j]);
            else finish_state(*this);
            return;
        }
        ho.mask_before_copy = ho.before;
    } else {
        // The finisher reads the before pixels over the stroke's rectangle
        // (the whole buffer when none of it lies on the layer): tiles of it
        // the stroke never reached still hold the layer's unchanged pixels, so
        // they are taken from the layer now.
        if (region) touch_stroke_tiles(*this, layer, region->x0, region->y0, region->x1, region->y1);
        else touch_all_stroke_tiles(*this, layer);
        ho.before = stroke_before_buf && stroke_before_buf->size() == n * 4 ? std::move(*stroke_before_buf)
                                                                             : Bytes(n * 4, 0);
        stroke_before_buf.reset();
    }
    log::debug(kStrokeCacheLogTarget, "[end_stroke] before.len()={}, lw={}", ho.before.size(), w);

    FinishedStroke& rec = ho.record;
    rec.label = stroke_label ? std::move(*stroke_label)
                             : fmt::format("{} ({})", mask_stroke ? "Mask Edit" : "Brush Stroke",
                                           brush_engine::brush_type_name(brush.brush_type));
    stroke_label.reset();
    rec.shapes_before = std::move(before_state->shapes);
    rec.layer_id = layer_id;
    rec.layer_index = i;
    rec.mask = mask_stroke;
    rec.impasto_before = rec.impasto_after = document::ImpastoState::of(layer);

    if (!region) {
        // Whole mode compares whole buffers; it is recorded here, after the
        // strokes still finishing, so order and the after state both hold.
        apply_all_finished_strokes();
        if (const auto j = index_of(*this, layer_id)) {
            if (mask_stroke)
                doc.record_mask_edit(*j, std::move(ho.before), std::move(rec.label));
            else
                doc.record_pixel_edit(*j, std::move(ho.before), std::move(rec.shapes_before), std::move(rec.label));
        }
        log::trace(kStrokeCacheLogTarget, "[end_stroke_async] Background fallback snapshot comparison took 0ms");
    } else {
        rec.region = true;
        rec.bounds = *region;
        ho.width = w;
        ho.after_region = cut(mask_stroke ? *layer.mask : layer.pixels, w, *region, mask_stroke ? 1 : 4);
        if (!mask_stroke) {
            if (wetness_saved && wetness_before) ho.wetness_before = std::move(wetness_before);
            if (heightmap_saved && heightmap_before) ho.heightmap_before = std::move(heightmap_before);
            wetness_saved = heightmap_saved = false;
            if (ho.wetness_before) wetness_before.reset();
            if (ho.heightmap_before) heightmap_before.reset();
            if (layer.wetness_map) ho.wetness_after_region = cut(*layer.wetness_map, w, *region, 1);
            if (layer.heightmap) ho.heightmap_after_region = cut(*layer.heightmap, w, *region, 1);
        }
        auto& q = queue(*this);
        ho.queue = finished_strokes;
        {
            const std::lock_guard lock(q.mutex);
            ho.sequence = q.next_sequence++;
            ++q.in_flight;
        }
        try {
            std::thread(end_stroke_bg, std::move(ho)).detach();
        } catch (const std::system_error& err) {
            // No thread to be had: finish here rather than lose the stroke.
            log::error(kStrokeCacheLogTarget, "failed to spawn thread: {}", err.what());
            end_stroke_bg(std::move(ho));
        }
    }
    effect_source_map.erase(layer_id);
    if (const auto j = index_of(*this, layer_id)) finish_state(*this, &doc.layers[*j]);
    else finish_state(*this);
}

bool Engine::apply_finished_strokes() {
    if (!finished_strokes) return false;
    auto& q = *finished_strokes;
    std::vector<std::optional<FinishedStroke>> taken;
    {
        const std::lock_guard lock(q.mutex);
        for (auto it = q.ready.begin(); it != q.ready.end() && it->first == q.next_to_record;
             it = q.ready.erase(it), ++q.next_to_record)
            taken.push_back(std::move(it->second));
    }
    bool any = false;
    for (auto& entry : taken) {
        if (!entry) continue;
        any = true;
        FinishedStroke& r = *entry;
        const bool running = stroke_before.has_value();
        hand_back(stroke_before_buf, std::move(r.reuse_pixels_before), running);
        hand_back(mask_before_buf, std::move(r.reuse_mask_before), running);
        if (!wetness_saved) hand_back(wetness_before, std::move(r.reuse_wetness_before), running);
        if (!heightmap_saved) hand_back(heightmap_before, std::move(r.reuse_heightmap_before), running);
        const auto index = index_of(*this, r.layer_id);
        if (!index) continue;  // the layer is gone
        if (r.mask)
            document.record_mask_stroke(*index, std::move(r.before), std::move(r.after), r.bounds,
                                        std::move(r.label));
        else
            document.record_paint_edit(*index, std::move(r.before), std::move(r.after), r.bounds,
                                       std::move(r.label), std::move(r.wetness_change),
                                       std::move(r.heightmap_change), r.impasto_before, r.impasto_after);
    }
    return any;
}

void Engine::release_held_effects() { restore_held_effects(*this); }

bool Engine::apply_all_finished_strokes() {
    if (!finished_strokes) return false;
    {
        auto& q = *finished_strokes;
        std::unique_lock lock(q.mutex);
        q.finished.wait(lock, [&q] { return q.in_flight == 0; });
    }
    return apply_finished_strokes();
}

}  // namespace mesk::engine_api
