// Operations that replace or rebuild the engine's whole state: reset before a
// load, cache rebuilds, duplication, undo, redo and history jumps, and the
// whole-document transforms.

#include <algorithm>

#include <fmt/format.h>

#include "mesk/document/transform_cost.hpp"
#include "mesk/engine_api/canvas_room.hpp"
#include "mesk/engine_api/engine.hpp"
#include "mesk/engine_api/text_refresh_report.hpp"
#include "mesk/support/log.hpp"
#include "mesk/support/memory.hpp"
#include "mesk/support/numeric.hpp"
#include "mesk/text/render_text.hpp"

namespace mesk::engine_api {

namespace {
// Head of a chain of reports linked through outer_, one chain per thread. A refresh running on
// another thread does not reach a report opened on this one.
thread_local TextRefreshReport* innermost_report = nullptr;
}  // namespace

// The new report takes over from the one open before it and remembers it. With A open and B
// created inside it, failures go to B until B is destroyed, then to A again. Reports therefore
// have to end in the reverse order of their creation.
TextRefreshReport::TextRefreshReport() : outer_(innermost_report) { innermost_report = this; }

TextRefreshReport::~TextRefreshReport() { innermost_report = outer_; }

void TextRefreshReport::begin() {
    // Each refresh starts the list afresh, so a report holds the failures of the latest refresh
    // rather than a sum over several. With no report open, both begin and add do nothing.
    if (innermost_report) innermost_report->failures_.clear();
}

void TextRefreshReport::add(TextRefreshFailure failure) {
    if (innermost_report) innermost_report->failures_.push_back(std::move(failure));
}

// Callers run this before they look at the history or change the document: a stroke recorded later
// would be missing from the step or would land on top of it.
void Engine::record_finished_strokes() {
    // Strokes still finishing on their threads are waited for, and effects a
    // running stroke holds aside go back first, so the step records them.
    apply_all_finished_strokes();
    release_held_effects();
    // The hook is optional; without one, only the engine's own strokes are taken in.
    if (const auto drain = engine_hooks().apply_finished_strokes) drain(*this);
}

// The snapshot and points refer to the layers and canvas as they were, so they are dropped when a
// document is reset, transformed or cropped. Undo and redo only cancel the running clone stroke
// and keep the source.
void Engine::forget_clone_source() {
    auto& c = clone_stamp;
    c.source_point.reset();
    c.source_snapshot.reset();
    c.aligned_origin.reset();
    c.stroke_origin.reset();
    c.stroke_layer.reset();
    c.last_point.reset();
    c.dab_count = 0;
    c.snapshot_width = 0;
    c.snapshot_height = 0;
    c.spacing_remainder = 0.0f;
    c.color_offsets = {};
}

void Engine::after_history_step() {
    auto& doc = document;
    // A step may leave fewer layers than before. With index 4 and three layers left, min(4, 2)
    // selects the last one; with no layers the index is 0, which the checks against layers.size()
    // still catch.
    doc.active_layer = std::min(doc.active_layer, doc.layers.empty() ? std::size_t{0} : doc.layers.size() - 1);
    // A step that took the active layer's mask away ends mask editing: the
    // next stroke goes to the pixels.
    if (doc.active_layer >= doc.layers.size() || !doc.layers[doc.active_layer].mask) editing_mask_ = false;
    doc.composite_dirty = true;
    // Text is drawn again before the effect caches and tiles are dropped, so whatever is built
    // next starts from the refreshed pixels.
    refresh_text_layers_after_history();
    invalidate_effect_caches();
    tile_layers.clear();
    doc.composite_dirty = true;
    drop_below_cache();
}

bool Engine::undo() {
    cancel_clone_stroke();
    // Recording comes before the cursor test, so a stroke that has only just finished becomes a
    // step and is the one taken back, even if the history was empty until then.
    record_finished_strokes();
    auto& doc = document;
    // The cursor points at the last applied step; below 0 there is nothing to take back.
    if (doc.history.cursor() < 0) return false;
    doc.publish_shared_state();
    doc.history.undo_step(doc.layers);
    doc.restore_shared_selection();
    doc.reselect_shared_active_layer();
    // Comes last, because it clamps the active index and tests that layer's mask, both of which
    // the calls above may have changed.
    after_history_step();
    return true;
}

bool Engine::redo() {
    cancel_clone_stroke();
    record_finished_strokes();
    auto& doc = document;
    // Tested after the pending strokes are recorded, since a new entry can change whether there is
    // anything to redo.
    if (!doc.history.can_redo()) return false;
    doc.publish_shared_state();
    doc.history.redo_step(doc.layers);
    doc.restore_shared_selection();
    doc.reselect_shared_active_layer();
    after_history_step();
    return true;
}

void Engine::jump_to_history(std::int32_t index) {
    cancel_clone_stroke();
    record_finished_strokes();
    // The index is passed on unchecked and no result comes back, so the clean-up below runs
    // whether or not the position moved.
    document.jump_to_history(index);
    after_history_step();
}

namespace {

// Whether the layer's text names a family the store has nothing of. Drawn
// again, it would come out in another font: its picture (from its file, or
// from the step) is the better one to keep.
bool font_is_missing(const text::FontCache* fonts, const protocol::Layer& layer) {
    // Without a store nothing can be called missing, and the layer goes on to the drawing hook.
    // The layer must be a text layer, because its record is read without a test; the refresh loop
    // checks that first.
    if (!fonts) return false;
    const auto resolved = text::resolve_font(*fonts, layer.data.text()->font);
    return resolved && resolved->substituted;
}

// A step gives back the pixels a text record was drawn into but not their
// size; a layer left with those pixels takes the size from the record.
void fit_kept_text_picture(protocol::Layer& layer) {
    // Widening to 64 bits first keeps the product from wrapping. Four bytes per pixel: a layer
    // marked 200 × 50 needs 40000 bytes, so a buffer of 72000 does not fit it.
    if (std::uint64_t{layer.width} * layer.height * 4 == layer.pixels.size()) return;
    const auto [w, h] = text::drawn_text_size(*layer.data.text());
    // The record's size is taken only if it explains the buffer exactly. In that example a record
    // of 300 × 60 gives 72000 and is adopted; otherwise the layer's size stays.
    if (std::uint64_t{w} * h * 4 == layer.pixels.size()) layer.width = w, layer.height = h;
}

}  // namespace

void Engine::refresh_text_layers_after_history() {
    const auto rerender = engine_hooks().rerender_text_layer;
    TextRefreshReport::begin();
    // Held for the whole loop, as both the font check and the drawing hook read the cache.
    auto lock = font_cache.lock();
    for (auto& layer : document.layers) {
        if (!layer.data.is_text()) continue;
        if (font_is_missing(font_cache.cache.get(), layer)) {
            fit_kept_text_picture(layer);
        } else if (rerender) {
            if (auto ok = rerender(font_cache.cache.get(), layer); !ok) {
                log::error(kLayerOpsLogTarget, "Failed to refresh text layer {} after history traversal: {}", layer.id,
                           ok.error());
                // One layer that fails does not stop the others: it is logged, reported, and keeps
                // the picture it had.
                TextRefreshReport::add({layer.id, layer.name, ok.error()});
                fit_kept_text_picture(layer);
            }
        }
        layer.width = std::max<std::uint32_t>(layer.width, 1);
        layer.height = std::max<std::uint32_t>(layer.height, 1);
        // Holds the rule that a buffer has width * height * 4 bytes, padding with transparent
        // pixels. An empty 0 × 0 text becomes 1 × 1 with 4 bytes. Resizing does not rearrange
        // rows, which is why a kept picture must get its proper width first.
        layer.pixels.resize(static_cast<std::size_t>(layer.width) * layer.height * 4, 0);
    }
}

void Engine::reset_document() {
    cancel_clone_stroke();
    forget_clone_source();
    // Pending strokes belong to the old document's history, which goes now.
    record_finished_strokes();
    auto& doc = document;
    doc.layers.clear();
    doc.patterns.clear();
    // Follows the recording of pending strokes, so that their steps go away with the old history
    // instead of turning up in the new one.
    doc.clear_history();
    doc.active_layer = 0;
    tile_layers.clear();
    layer_source_map.clear();
    effect_source_map.clear();
    drop_below_cache();
    doc.composite_dirty = true;
}

void Engine::rebuild_caches() {
    cancel_clone_stroke();
    forget_clone_source();
    // layer_source_map is not cleared here, unlike in reset_document; duplicate_document relies on
    // that, filling it just before it calls this.
    tile_layers.clear();
    effect_source_map.clear();
    for (auto& l : document.layers) {
        l.effect_cache.clear();
        if (!l.effects.empty() || !l.styles.empty()) {
            l.effects_dirty = true;
            // Layers with effects or styles keep a copy of their present pixels under their id as
            // the source for drawing the effects again.
            effect_source_map.insert_or_assign(l.id, l.pixels);
        }
        l.dirty = true;
    }
    drop_below_cache();
    stroke_cache_mask.reset();
    document.composite_dirty = true;
    whole_canvas_dirty();
    // The transform moved or scaled the shapes and text with the pixels; the
    // layers are drawn from them again, sharp at the new size, before the
    // tiling below clears every dirty flag.
    if (const auto raster = engine_hooks().rasterize_vector_shapes) {
        for (auto& l : document.layers) {
            if (!l.data.is_vector()) continue;
            // Emptied first, so the shapes are drawn onto a clear buffer and the transformed
            // picture does not show through beneath them.
            std::fill(l.pixels.begin(), l.pixels.end(), std::uint8_t{0});
            raster(l);
        }
    }
    refresh_text_layers_after_history();
    pre_tile_all_layers();
}

std::expected<Engine, std::string> Engine::duplicate_document(const Engine& source) {
    const auto& src = source.document;
    if (src.width == 0 || src.height == 0)
        return std::unexpected(std::string("Cannot duplicate a document with empty dimensions"));
    for (const auto& l : src.layers) {
        const auto px = checked_mul(l.width, l.height);
        // The limit leaves room for the factor 4 below: (2^62 - 1) * 4 is 2^64 - 4, which still
        // fits in 64 bits.
        if (!px || *px > (std::uint64_t{1} << 62) - 1)
            return std::unexpected(std::string("Layer dimensions overflow addressable memory"));
        // A 10 × 10 layer must hold exactly 400 bytes. The source is checked in full before
        // anything is created, so a refusal costs no memory.
        if (l.pixels.size() != *px * 4) return std::unexpected("Layer '" + l.name + "' has an invalid pixel buffer");
    }
    auto made = Engine::create(src.name, src.width, src.height, true);
    if (!made) return made;
    Engine engine = std::move(*made);
    auto& doc = engine.document;
    doc.layers = protocol::clone_layers(src.layers);
    doc.active_layer = std::min(src.active_layer, doc.layers.empty() ? std::size_t{0} : doc.layers.size() - 1);
    doc.resolution_ppi = src.resolution_ppi;
    doc.color_mode = src.color_mode;
    doc.bits_per_channel = src.bits_per_channel;
    doc.palette = src.palette;
    // The copy starts without selection, history, zoom or pan of the source; layers, palette,
    // resolution and colour settings are carried over.
    doc.selection_mask.reset();
    doc.selection_bounds.reset();
    doc.selection_active = false;
    doc.clear_history();
    doc.zoom = 1.0f;
    doc.pan = {0.0f, 0.0f};
    doc.composite_dirty = true;
    engine.whole_canvas_dirty();
    engine.layer_source_map = source.layer_source_map;
    engine.rebuild_caches();
    // Set last, so that the copy starts out as unmodified whatever the steps above have marked.
    doc.modified = false;
    return engine;
}

std::expected<void, std::string> room_for_canvas(const document::Document& doc, std::uint32_t w, std::uint32_t h,
                                                 bool resample) {
    // Empty and oversized canvases pass here on purpose of the check: this function judges only
    // memory, and the operation that follows answers for the size itself.
    if (w == 0 || h == 0 || !checked_buffer_size(w, h, 4, document::kMaxCanvasBytes)) return {};
    return memory::Account::process().check(document::transformed_bytes(doc, w, h, resample),
                                            fmt::format("The layers of {} × {} pixels", w, h));
}

// --- whole-document transforms ------------------------------------------------------

namespace {

// An error or a false result leaves the caches standing; only true rebuilds them. Strokes are
// recorded first so they are transformed with the rest, and the room is checked before op runs, so
// a refusal for memory comes before the document is touched. The width and height serve that check
// alone; op carries its own.
template <typename Op>
std::expected<bool, std::string> transform_and_rebuild(Engine& engine, std::uint32_t w, std::uint32_t h, bool resample,
                                                       Op op) {
    engine.cancel_clone_stroke();
    engine.record_finished_strokes();
    if (auto room = room_for_canvas(engine.document, w, h, resample); !room) return std::unexpected(room.error());
    auto result = op(engine.document);
    if (result && *result) engine.rebuild_caches();
    return result;
}

}  // namespace

std::expected<bool, std::string> Engine::rotate_90_clockwise() {
    // A quarter turn swaps the sides: 800 × 600 is checked as 600 × 800.
    return transform_and_rebuild(*this, document.height, document.width, false, [](document::Document& d) {
        return d.rotate_or_flip(document::DocumentTransformKind::Rotate90Clockwise);
    });
}

std::expected<bool, std::string> Engine::rotate_90_counterclockwise() {
    return transform_and_rebuild(*this, document.height, document.width, false, [](document::Document& d) {
        return d.rotate_or_flip(document::DocumentTransformKind::Rotate90Counterclockwise);
    });
}

std::expected<bool, std::string> Engine::rotate_180() {
    return transform_and_rebuild(*this, document.width, document.height, false, [](document::Document& d) {
        return d.rotate_or_flip(document::DocumentTransformKind::Rotate180);
    });
}

std::expected<bool, std::string> Engine::flip_horizontal() {
    return transform_and_rebuild(*this, document.width, document.height, false, [](document::Document& d) {
        return d.rotate_or_flip(document::DocumentTransformKind::FlipHorizontal);
    });
}

std::expected<bool, std::string> Engine::flip_vertical() {
    return transform_and_rebuild(*this, document.width, document.height, false, [](document::Document& d) {
        return d.rotate_or_flip(document::DocumentTransformKind::FlipVertical);
    });
}

std::expected<bool, std::string> Engine::resize_image(std::uint32_t width, std::uint32_t height,
                                                      std::uint8_t resample_filter, float resolution_ppi) {
    // The true tells the memory estimate that layers are resampled to the new size. Capturing by
    // reference is fine because the operation runs before the helper returns.
    return transform_and_rebuild(*this, width, height, true, [&](document::Document& d) {
        return d.resize_image(width, height, document::resample_filter_from_byte(resample_filter), resolution_ppi);
    });
}

void Engine::resize_canvas(std::uint32_t width, std::uint32_t height) {
    const auto result = transform_and_rebuild(*this, width, height, false, [&](document::Document& d) {
        return d.resize_canvas(width, height, document::CanvasAnchor::Start, document::CanvasAnchor::Start);
    });
    // The caller gets no result, so a refusal shows only in the log. A result of false is not an
    // error and is not logged.
    if (!result) log::warn(kLogTarget, "resize_canvas({}, {}) refused: {}", width, height, result.error());
}

void Engine::crop(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height) {
    cancel_clone_stroke();
    forget_clone_source();
    record_finished_strokes();
    // Read after the pending strokes are recorded; taken earlier, their new entries would look
    // like a change made by the crop.
    const auto before_size = std::pair(document.width, document.height);
    const auto before_entries = std::pair(document.history.size(), document.history.cursor());
    document.crop(x, y, width, height);
    // Tiles and the below-layers cache were cut for the old canvas; a crop
    // that changed the document rebuilds them like any whole-document change.
    if (before_size != std::pair(document.width, document.height) ||
        before_entries != std::pair(document.history.size(), document.history.cursor()))
        rebuild_caches();
}

}  // namespace mesk::engine_api
