// Keeping a document's composite and panel caches in step with its engine.
#include "document/document_tab.hpp"

#include <mesk/ordra_canvas_core/perf.hpp>
#include "panels/layers/mask_thumbnail.hpp"
#include "panels/layers/thumbnails.hpp"
#include "selection/reused_buffers.hpp"

#include <mesk/support/parallel.hpp>

#include <algorithm>
#include <cstring>

namespace mesk::ordra_gui {

namespace perf = ordra_canvas_core::perf;
using Clock = std::chrono::steady_clock;

void DocumentTab::render_composite_region() {
    DocumentTab& tab = *this;
    auto& doc = tab.engine.document;
    // While a transform floats, the composite shows its preview over the
    // picture from before; the layers' changes wait for Apply or Cancel.
    if (doc.composite_dirty && !tab.transform) {
        const auto t0 = Clock::now();
        for (const auto& row : tab.layer_rows)
            for (const auto& layer : doc.layers)
                if (layer.id == row.id && layer.dirty) tab.dirty_layers.insert(row.id);

        const auto t1 = Clock::now();
        // The engine draws straight into the window's composite (lent to it
        // under the write lock), so the window keeps no copy of its own.
        std::optional<engine_api::CompositeRegion> region;
        std::size_t held = 0;
        tab.composite_pixels->write([&](PixelBytes& pixels) {
            held = pixels.size();
            tab.engine.lend_composite_buffer(std::move(pixels));
            region = tab.engine.render_composite_region();
            pixels = tab.engine.take_composite_buffer();
        });
        perf::record_duration("render_composite_region", Clock::now() - t1);
        if (region && !region->pixels.empty()) {
            const auto t2 = Clock::now();
            const std::uint32_t width = doc.width;
            // The engine's rectangle, clipped to the canvas.
            const auto& r = region->rect;
            const DirtyRect rect{std::min(r.x0, width), std::min(r.y0, doc.height), std::min(r.x1, width),
                                 std::min(r.y1, doc.height)};
            // A change of the whole canvas (a flip, a turn, a new size, their
            // undo) re-tiles every layer, which clears the layers' own dirty
            // flags: every thumbnail is drawn again.
            if (region->pixels.size() != held || (rect.x0 == 0 && rect.y0 == 0 && rect.x1 == width &&
                                                  rect.y1 == doc.height))
                for (const auto& row : tab.layer_rows) tab.dirty_layers.insert(row.id);
            if (region->pixels.size() != held) {
                // A new canvas size: the engine made a new buffer.
                perf::record_dirty_rect(0, 0, doc.width, doc.height);
                tab.full_upload = true;
                tab.dirty_region.reset();
            } else {
                perf::record_dirty_rect(rect.x0, rect.y0, rect.x1, rect.y1);
                tab.dirty_region = tab.dirty_region ? ordra_canvas_core::unite(*tab.dirty_region, rect) : rect;
            }
            ++tab.composite_generation;
            perf::record_duration("cpu_staging", Clock::now() - t2);
        }
        doc.composite_dirty = false;
        doc.dirty_bounds.reset();
        for (auto& layer : doc.layers) layer.dirty = false;
        perf::record_duration("canvas_refresh", Clock::now() - t0);
    }
    if (tab.selection_sync_pending) {
        std::optional<std::vector<std::uint8_t>> mask;
        if (const auto& engine_mask = doc.selection_mask;
            engine_mask && engine_mask->size() == static_cast<std::size_t>(doc.width) * doc.height) {
            // The window's own copy, in the pages of an earlier selection's:
            // only the box of what the mask holds is copied, and only what
            // the earlier one left outside it is cleared.
            const auto box = selection::nonzero_box(*engine_mask, doc.width, doc.height);
            mask = selection::reused_zeroed_outside(doc.width, doc.height, box);
            if (box)
                parallel::parallel_for(box->y0, box->y1, [&](std::size_t y0, std::size_t y1) {
                    for (std::size_t y = y0; y < y1; ++y) {
                        const std::size_t at = y * doc.width + box->x0;
                        std::memcpy(mask->data() + at, engine_mask->data() + at, box->x1 - box->x0);
                    }
                });
        } else if (engine_mask) {
            mask = selection::reused_bytes(engine_mask->size());
            std::copy(engine_mask->begin(), engine_mask->end(), mask->begin());
        }
        tab.set_selection(std::move(mask));
    }
}

void DocumentTab::panel_cache_refresh() {
    const auto t0 = Clock::now();
    DocumentTab& tab = *this;
    const auto& doc = tab.engine.document;
    tab.layer_rows = doc.layer_infos();
    std::erase_if(tab.thumbnails, [&](const auto& entry) {
        return std::none_of(tab.layer_rows.begin(), tab.layer_rows.end(),
                            [&](const protocol::LayerInfo& row) { return row.id == entry.first; });
    });
    std::erase_if(tab.mask_thumbnails, [&](const auto& entry) {
        return std::none_of(tab.layer_rows.begin(), tab.layer_rows.end(),
                            [&](const protocol::LayerInfo& row) { return row.id == entry.first; });
    });
    bool regenerated = false;
    for (const auto& row : tab.layer_rows) {
        const protocol::Layer* layer = nullptr;
        for (const auto& l : doc.layers)
            if (l.id == row.id) layer = &l;
        if (!layer) continue;
        const bool changed = tab.dirty_layers.contains(row.id) || layer->dirty;
        // The mask picture follows the same changes as the layer's own.
        if (!layer->mask) {
            tab.mask_thumbnails.erase(row.id);
        } else if (changed || !tab.mask_thumbnails.contains(row.id)) {
            MaskThumbnail entry;
            if (auto px = panels::layers::mask_thumbnail(*layer->mask, layer->mask_bounds, row.width, row.height))
                entry.image = ui::ImageHandle::from_rgba(px->width, px->height, std::move(px->bytes));
            tab.mask_thumbnails[row.id] = std::move(entry);
        }
        tab.dirty_layers.erase(row.id);
        if (row.width == 0 || row.height == 0) continue;
        if (!changed && tab.thumbnails.contains(row.id)) continue;
        if (layer->pixels.size() < static_cast<std::size_t>(row.width) * row.height * 4) continue;
        constexpr std::uint32_t tw = panels::thumbnails::kThumbnailWidth;
        const std::uint32_t th = panels::thumbnails::thumbnail_height(row.width, row.height, tw);
        auto bytes = panels::thumbnails::layer_thumbnail(layer->pixels, row.width, row.height, tw);
        if (auto image = ui::ImageHandle::from_rgba(tw, th, std::move(bytes)))
            tab.thumbnails[row.id] = LayerThumbnail{tw, th, std::move(*image)};
        regenerated = true;
    }
    if (regenerated) ++tab.thumbnail_generation;
    tab.rebuild_history_names();
    perf::record_duration("panel_cache_refresh", Clock::now() - t0);
}

}  // namespace mesk::ordra_gui
