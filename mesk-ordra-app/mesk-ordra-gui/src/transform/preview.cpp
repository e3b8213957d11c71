#include "transform/preview.hpp"

#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "transform/mask_box.hpp"
#include "transform/selection_box.hpp"

#include <mesk/blend/span.hpp>
#include <mesk/document/joint_step.hpp>
#include <mesk/engine_api/floating_effects.hpp>
#include <mesk/protocol/layer_effect.hpp>
#include <mesk/protocol/layer_style.hpp>
#include <mesk/support/log.hpp>
#include <mesk/support/parallel.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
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

// The box drawn on a transparent canvas, as a tight piece of its bounds.
struct DrawnBox {
    engine_api::DrawnEffects piece;
    std::unique_ptr<std::uint8_t, decltype(&std::free)> canvas{nullptr, &std::free};  // canvas-sized, or none
};

std::optional<DrawnBox> draw_box(const TransformBox& box, std::uint32_t w, std::uint32_t h) {
    const auto bounds = box.canvas_bounds(w, h);
    if (!bounds) return std::nullopt;
    const std::size_t bytes = std::size_t(w) * h * 4;
    // Zeroed pages cost nothing until the box is drawn on them.
    DrawnBox drawn;
    drawn.canvas.reset(static_cast<std::uint8_t*>(std::calloc(bytes, 1)));
    if (!drawn.canvas) return std::nullopt;
    const std::span<std::uint8_t> canvas(drawn.canvas.get(), bytes);
    if (!TransformBox::render_into(canvas, w, h, box)) return std::nullopt;
    auto& p = drawn.piece;
    p.x = bounds->x0, p.y = bounds->y0, p.width = bounds->x1 - bounds->x0, p.height = bounds->y1 - bounds->y0;
    p.pixels.resize(std::size_t(p.width) * p.height * 4);
    for (std::uint32_t y = 0; y < p.height; ++y)
        std::memcpy(p.pixels.data() + std::size_t(y) * p.width * 4,
                    canvas.data() + (std::size_t(p.y + y) * w + p.x) * 4, std::size_t(p.width) * 4);
    return drawn;
}

// The styles of the last box drawn. A layer's styles follow its pixels, so
// while the box only moves they are the same picture, moved with it: the
// styles are drawn again only when the box is scaled or turned (or its
// pixels, the layer's styles or the canvas change), and when they would reach
// past the canvas, which cuts them. A move by a fraction of a pixel shifts
// the picture by the nearest whole pixel until the box is put down.
struct StyledMemo {
    std::vector<std::uint8_t> pixels;  // the box's own
    std::uint32_t source_width = 0, source_height = 0;
    float x = 0, y = 0, width = 0, height = 0, angle = 0;
    std::uint32_t canvas_width = 0, canvas_height = 0;
    std::vector<protocol::LayerStyle> styles;
    std::vector<protocol::LayerEffect> effects;
    float fill_opacity = 1.0f;
    std::span<const protocol::Pattern> patterns;
    engine_api::DrawnEffects styled;

    bool drawn_for(const TransformBox& box, const protocol::Layer& layer, std::uint32_t w, std::uint32_t h,
                   std::span<const protocol::Pattern> p) const {
        return canvas_width == w && canvas_height == h && width == box.width && height == box.height &&
               angle == box.angle && source_width == box.source_width && source_height == box.source_height &&
               std::isfinite(box.x - x) && std::isfinite(box.y - y) && styles == layer.styles &&
               effects == layer.effects && fill_opacity == layer.fill_opacity && patterns.data() == p.data() &&
               patterns.size() == p.size() && pixels == box.pixels;
    }
};

std::mutex memo_lock;
std::optional<StyledMemo> memo;

// The styles' reach around the box stays inside the canvas: nothing they
// draw is cut at its edge.
bool styles_fit(const DirtyRect& bounds, std::optional<std::uint32_t> reach, std::uint32_t w, std::uint32_t h) {
    if (!reach) return false;
    const std::uint64_t m = *reach;
    return bounds.x0 >= m && bounds.y0 >= m && bounds.x1 + m <= w && bounds.y1 + m <= h && 2 * m < std::uint64_t(w) + h;
}

// The box with the styles of its layer (a drop shadow, a glow, a stroke), as
// that layer will show them once the box is put down; none when the layer
// draws no style.
std::optional<engine_api::DrawnEffects> styled_box(const protocol::Layer& layer, const TransformBox& box,
                                                   std::uint32_t w, std::uint32_t h,
                                                   std::span<const protocol::Pattern> patterns) {
    if (!engine_api::draws_layer_effects(layer)) return std::nullopt;
    const auto bounds = box.canvas_bounds(w, h);
    if (!bounds) return engine_api::DrawnEffects{};
    const bool fits = styles_fit(*bounds, engine_api::layer_effects_reach(layer), w, h);
    const std::lock_guard hold(memo_lock);
    if (fits && memo && memo->drawn_for(box, layer, w, h, patterns)) {
        const auto dx = std::int64_t(std::lround(box.x - memo->x)), dy = std::int64_t(std::lround(box.y - memo->y));
        const std::int64_t x = memo->styled.x + dx, y = memo->styled.y + dy;
        if (x >= 0 && y >= 0 && x + std::int64_t(memo->styled.width) <= std::int64_t(w) &&
            y + std::int64_t(memo->styled.height) <= std::int64_t(h)) {
            engine_api::DrawnEffects moved = memo->styled;
            moved.x = std::uint32_t(x), moved.y = std::uint32_t(y);
            return moved;
        }
    }
    const auto drawn = draw_box(box, w, h);
    if (!drawn) return engine_api::DrawnEffects{};
    auto styled =
        engine_api::draw_layer_effects(layer, std::span(drawn->canvas.get(), std::size_t(w) * h * 4), w, h, patterns);
    if (!styled) return std::nullopt;
    if (fits)
        memo = StyledMemo{box.pixels,   box.source_width, box.source_height,  box.x,    box.y,
                          box.width,    box.height,       box.angle,          w,        h,
                          layer.styles, layer.effects,    layer.fill_opacity, patterns, *styled};
    else memo.reset();
    return styled;
}

// Blends a piece of the canvas in with the layer's blend mode and opacity, as
// the compositor draws the layer; the rectangle it covers, none when empty.
std::optional<DirtyRect> blend_over(std::span<std::uint8_t> canvas, std::uint32_t w, std::uint32_t h,
                                    const engine_api::DrawnEffects& piece, const protocol::Layer& layer) {
    if (piece.width == 0 || piece.height == 0 || canvas.size() < std::size_t(w) * h * 4 ||
        piece.x + std::uint64_t(piece.width) > w || piece.y + std::uint64_t(piece.height) > h ||
        piece.pixels.size() < std::size_t(piece.width) * piece.height * 4)
        return std::nullopt;
    const auto mode = layer.blend_mode == blend::BlendMode::PassThrough ? 0u : std::uint32_t(layer.blend_mode);
    const blend::SpanFunction span = blend::span_function(mode);
    const float opacity = std::isnan(layer.opacity) ? 0.0f : std::clamp(layer.opacity, 0.0f, 1.0f);
    const blend::SpanParams params{opacity, blend::SpanKind::Layer};
    parallel::parallel_for(
        0, piece.height,
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t y = begin; y < end; ++y)
                span(canvas.data() + ((piece.y + y) * w + piece.x) * 4, piece.pixels.data() + y * piece.width * 4,
                     piece.width, params);
        },
        16);
    return DirtyRect{piece.x, piece.y, piece.x + piece.width, piece.y + piece.height};
}

// The layer's mask over the box's pixels, as the layer will show them once
// the box is put down: the mask where it lies, or, when the box carries the
// mask along (`lifted` set), the value the box's map brings to each pixel.
void mask_piece(engine_api::DrawnEffects& piece, const protocol::Layer& layer, const TransformBox* lifted,
                const TransformBox& placed) {
    const auto& b = *layer.mask_bounds;
    const auto& mask = *layer.mask;
    const auto factor = [&](std::int64_t x, std::int64_t y) -> std::uint32_t {
        if (x < b.left || x >= b.right || y < b.top || y >= b.bottom || b.left < 0 || b.top < 0)
            return layer.mask_default_color;
        const std::uint64_t i = std::uint64_t(y - b.top) * std::uint64_t(b.right - b.left) + std::uint64_t(x - b.left);
        return i < mask.size() ? mask[i] : layer.mask_default_color;
    };
    // The inverse of the box's map: from the placed box back to where it was lifted.
    float sx = 1, sy = 1, cs = 1, sn = 0, px = 0, py = 0, lx = 0, ly = 0;
    if (lifted) {
        sx = std::max(placed.width, 1e-6f) / std::max(lifted->width, 1e-6f);
        sy = std::max(placed.height, 1e-6f) / std::max(lifted->height, 1e-6f);
        cs = std::cos(placed.angle), sn = std::sin(placed.angle);
        px = placed.x + placed.width * 0.5f, py = placed.y + placed.height * 0.5f;
        lx = lifted->x + lifted->width * 0.5f, ly = lifted->y + lifted->height * 0.5f;
    }
    parallel::parallel_for(
        0, piece.height,
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t row = begin; row < end; ++row)
                for (std::uint32_t col = 0; col < piece.width; ++col) {
                    std::int64_t x = std::int64_t(piece.x) + col, y = std::int64_t(piece.y) + std::int64_t(row);
                    if (lifted) {
                        const float qx = float(x) + 0.5f - px, qy = float(y) + 0.5f - py;
                        x = std::int64_t(std::floor((qx * cs + qy * sn) / sx + lx));
                        y = std::int64_t(std::floor((qy * cs - qx * sn) / sy + ly));
                    }
                    std::uint8_t& alpha = piece.pixels[(row * piece.width + col) * 4 + 3];
                    alpha = std::uint8_t((alpha * factor(x, y) + 127) / 255);
                }
        },
        16);
}

}  // namespace

std::optional<DirtyRect> transform_preview_reach(const DocumentTab& tab) {
    if (!tab.transform) return std::nullopt;
    const std::uint32_t w = tab.engine.document.width, h = tab.engine.document.height;
    const auto bounds = tab.transform->canvas_bounds(w, h);
    const protocol::Layer* layer = box_layer(tab);
    if (!bounds || !layer || !engine_api::draws_layer_effects(*layer)) return bounds;
    // A style reaches past the box (a shadow's offset, a glow's size); the
    // styles of a box moved by a fraction of a pixel may lie a pixel further.
    const auto reach = engine_api::layer_effects_reach(*layer);
    if (!reach) return DirtyRect{0, 0, w, h};
    const std::uint64_t m = std::uint64_t{*reach} + 1;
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
    // A box of mask greys is drawn into the mask, and the layer shows
    // through it.
    if (tab.mask_under_transform) {
        stage_mask_box_preview(tab, previous);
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
        const protocol::Layer* layer = box_layer(tab);
        if (!tab.transform) {
            // The box is put down or dropped: its styles are not kept.
            const std::lock_guard hold(memo_lock);
            memo.reset();
            return;
        }
        // An opaque Normal layer without a mask draws the box as it is:
        // straight over.
        const bool masked = layer && layer->mask && layer->mask_bounds;
        if (!layer || (!masked && layer->blend_mode == blend::BlendMode::Normal && layer->opacity >= 1.0f &&
                       !engine_api::draws_layer_effects(*layer))) {
            covered = TransformBox::render_into(composite, w, h, *tab.transform);
            return;
        }
        // The mask covers the styles too, as the compositor draws them: a
        // shadow or a glow shows only where the mask lets the layer show.
        const TransformBox* lifted = tab.transform_carries_mask && tab.floating_paste ? &*tab.floating_paste : nullptr;
        if (auto styled = styled_box(*layer, *tab.transform, w, h, tab.engine.document.patterns)) {
            if (masked) mask_piece(*styled, *layer, lifted, *tab.transform);
            covered = blend_over(composite, w, h, *styled, *layer);
        } else if (auto drawn = draw_box(*tab.transform, w, h)) {
            if (masked) mask_piece(drawn->piece, *layer, lifted, *tab.transform);
            covered = blend_over(composite, w, h, drawn->piece, *layer);
        }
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
                     std::optional<std::uint64_t> layer, std::optional<document::MaskState> mask) {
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
    bool changed = result != before;
    if (result != doc.layers[index].pixels) {
        doc.layers[index].pixels = std::move(result);
        engine.invalidate_layer(index);
    }
    if (mask) {
        // The pixels and the mask that went with them are one step.
        document::MaskState mask_before = document::MaskState::of(doc.layers[index]);
        changed = changed || *mask != mask_before;
        if (*mask != mask_before) {
            const std::uint8_t default_color = mask->default_color;
            engine.set_layer_mask(doc.layers[index].id, std::move(mask->mask).value_or(PixelBytes{}), mask->bounds);
            doc.layers[index].mask_default_color = default_color;
        }
        if (changed)
            document::record_pixels_with_mask(doc, index, std::move(before), std::move(mask_before), history_name);
    } else if (changed) {
        engine.record_layer_pixel_edit(std::move(before), index, history_name);
    }
    log::debug(kAppLogTarget, "[TransformApply] end history_name={}, elapsed_us={}", history_name, elapsed_us(t0));
    return changed;
}

}  // namespace mesk::ordra_gui
