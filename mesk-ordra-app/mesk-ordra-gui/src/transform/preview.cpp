#include "transform/preview.hpp"

#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "transform/selection_box.hpp"

#include <mesk/engine_api/floating_effects.hpp>
#include <mesk/support/log.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <span>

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

// The layer the box will be put into: the one it was lifted from or pasted
// over, else the active layer.
const protocol::Layer* box_layer(const DocumentTab& tab) {
    const auto& doc = tab.engine.document;
    if (tab.transform_layer) {
        for (const auto& l : doc.layers)
            if (l.id == *tab.transform_layer) return &l;
        return nullptr;
    }
    return doc.active_layer < doc.layers.size() ? &doc.layers[doc.active_layer] : nullptr;
}

// The box drawn on a transparent canvas with the styles of its layer (a
// drop shadow, a glow, a stroke), as that layer will show it once the box is
// put down; none when the layer draws no style.
std::optional<engine_api::DrawnEffects> styled_box(const DocumentTab& tab, std::uint32_t w, std::uint32_t h) {
    const protocol::Layer* layer = box_layer(tab);
    if (!tab.transform || !layer || !engine_api::draws_layer_effects(*layer)) return std::nullopt;
    std::vector<std::uint8_t> floating(std::size_t(w) * h * 4, 0);
    TransformBox::render_into(floating, w, h, *tab.transform);
    return engine_api::draw_layer_effects(*layer, floating, w, h, tab.engine.document.patterns);
}

std::uint8_t channel(float v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f)); }

// Straight-alpha source-over of a piece of the canvas; the rectangle it
// touched, none when nothing shows.
std::optional<DirtyRect> draw_over(std::span<std::uint8_t> canvas, std::uint32_t w, std::uint32_t h,
                                   const engine_api::DrawnEffects& piece) {
    if (canvas.size() < std::size_t(w) * h * 4 || piece.x + std::uint64_t(piece.width) > w ||
        piece.y + std::uint64_t(piece.height) > h || piece.pixels.size() < std::size_t(piece.width) * piece.height * 4)
        return std::nullopt;
    std::uint32_t x0 = w, y0 = h, x1 = 0, y1 = 0;
    for (std::uint32_t py = 0; py < piece.height; ++py)
        for (std::uint32_t px = 0; px < piece.width; ++px) {
            const std::uint8_t* s = piece.pixels.data() + (std::size_t(py) * piece.width + px) * 4;
            if (s[3] == 0) continue;
            const std::uint32_t x = piece.x + px, y = piece.y + py;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
            std::uint8_t* d = canvas.data() + (std::size_t(y) * w + x) * 4;
            const float sa = float(s[3]) / 255.0f, da = float(d[3]) / 255.0f;
            const float oa = (1.0f - sa) * da + sa;
            for (int c = 0; c < 3; ++c) d[c] = channel((float(d[c]) * da * (1.0f - sa) + float(s[c]) * sa) / oa);
            d[3] = channel(oa * 255.0f);
        }
    if (x1 <= x0) return std::nullopt;
    return DirtyRect{x0, y0, x1, y1};
}

}  // namespace

std::optional<DirtyRect> transform_preview_reach(const DocumentTab& tab) {
    if (!tab.transform) return std::nullopt;
    const std::uint32_t w = tab.engine.document.width, h = tab.engine.document.height;
    const auto bounds = tab.transform->canvas_bounds(w, h);
    const protocol::Layer* layer = box_layer(tab);
    if (!bounds || !layer || !engine_api::draws_layer_effects(*layer)) return bounds;
    // A style reaches past the box (a shadow's offset, a glow's size).
    const auto reach = engine_api::layer_effects_reach(*layer);
    if (!reach) return DirtyRect{0, 0, w, h};
    const std::uint64_t m = *reach;
    return DirtyRect{std::uint32_t(bounds->x0 > m ? bounds->x0 - m : 0), std::uint32_t(bounds->y0 > m ? bounds->y0 - m : 0),
                     std::uint32_t(std::min<std::uint64_t>(w, bounds->x1 + m)),
                     std::uint32_t(std::min<std::uint64_t>(h, bounds->y1 + m))};
}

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
        if (!tab.transform) return;
        if (const auto styled = styled_box(tab, w, h)) covered = draw_over(composite, w, h, *styled);
        else covered = TransformBox::render_into(composite, w, h, *tab.transform);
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
