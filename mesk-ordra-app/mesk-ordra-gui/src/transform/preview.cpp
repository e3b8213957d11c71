#include "transform/preview.hpp"

#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "transform/selection_box.hpp"

#include <mesk/support/log.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace mesk::ordra_gui {

namespace {

using Clock = std::chrono::steady_clock;

std::string rect_text(const std::optional<DirtyRect>& r) {
    if (!r) return "None";
    return fmt::format("Some({}, {}, {}, {})", r->x0, r->y0, r->x1, r->y1);
}

long long elapsed_us(Clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - since).count();
}

}  // namespace

void stage_transform_preview(DocumentTab& tab, std::optional<DirtyRect> previous) {
    const auto t0 = Clock::now();
    const std::uint32_t w = tab.engine.document.width, h = tab.engine.document.height;
    // A box on the selection's outline draws no pixels: the outline follows it.
    if (box_holds_outline(tab)) {
        tab.set_selection(mask_from_box(*tab.transform, w, h));
        return;
    }
    std::optional<DirtyRect> covered;
    tab.composite_pixels->write([&](PixelBytes& composite) {
        if (tab.composite_before_transform && previous) {
            const auto& backdrop = *tab.composite_before_transform;
            const std::size_t limit = std::min(backdrop.size(), composite.size());
            const std::uint32_t x0 = std::min(previous->x0, w), x1 = std::min(previous->x1, w);
            for (std::uint32_t y = previous->y0; y < std::min(previous->y1, h) && x1 > x0; ++y) {
                const std::size_t from = (std::size_t(y) * w + x0) * 4, to = (std::size_t(y) * w + x1) * 4;
                if (to > limit) continue;
                std::memcpy(composite.data() + from, backdrop.data() + from, to - from);
            }
        }
        if (tab.transform) covered = TransformBox::render_into(composite, w, h, *tab.transform);
    });

    std::optional<DirtyRect> region;
    if (previous && covered) region = ordra_canvas_core::unite(*previous, *covered);
    else region = previous ? previous : covered;
    if (!region) return;

    tab.dirty_region = tab.dirty_region ? ordra_canvas_core::unite(*tab.dirty_region, *region) : *region;
    ++tab.composite_generation;
    log::debug(kAppLogTarget, "[TransformPreview] previous={}, current={}, upload={}, elapsed_us={}",
               rect_text(previous), rect_text(covered), rect_text(region), elapsed_us(t0));
}

bool transform_apply(engine_api::Engine& engine, const TransformBox& box, std::uint32_t canvas_width,
                     std::uint32_t canvas_height, PixelBytes before, const std::string& history_name,
                     std::optional<std::uint64_t> layer) {
    const auto t0 = Clock::now();
    auto& doc = engine.document;
    std::size_t index = doc.active_layer;
    if (layer) {
        const auto found = std::find_if(doc.layers.begin(), doc.layers.end(),
                                        [&](const auto& l) { return l.id == *layer; });
        index = found == doc.layers.end() ? doc.layers.size() : std::size_t(found - doc.layers.begin());
    }
    if (box.pixels.empty() || canvas_width == 0 || canvas_height == 0 || box.source_width == 0 ||
        box.source_height == 0 || index >= doc.layers.size())
        return false;
    PixelBytes result = doc.layers[index].pixels;
    const auto covered = TransformBox::render_into(result, canvas_width, canvas_height, box);
    log::debug(kAppLogTarget, "[TransformApply] begin history_name={}, active_layer={}, bounds={}", history_name,
               index, rect_text(covered));
    // A lifted box put back where it came from gives the layer's pixels from
    // before: the hole is filled again, but there is nothing to record.
    const bool changed = result != before;
    if (result != doc.layers[index].pixels) {
        doc.layers[index].pixels = std::move(result);
        engine.invalidate_layer(index);
    }
    if (changed) engine.record_layer_pixel_edit(std::move(before), index, history_name);
    log::debug(kAppLogTarget, "[TransformApply] end history_name={}, elapsed_us={}", history_name, elapsed_us(t0));
    return changed;
}

}  // namespace mesk::ordra_gui
