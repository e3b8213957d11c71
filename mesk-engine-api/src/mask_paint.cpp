#include "mesk/engine_api/mask_paint.hpp"

#include "mesk/document/commands.hpp"
#include "mesk/engine_api/engine.hpp"
#include "mesk/engine_api/raster_ops.hpp"
#include "stroke_internal.hpp"

#include <utility>

namespace mesk::engine_api {

namespace {

std::uint8_t luma_times_alpha(const std::uint8_t* p) {
    const std::uint32_t luma = (299u * p[0] + 587u * p[1] + 114u * p[2]) / 1000u;
    return static_cast<std::uint8_t>(p[3] * luma / 255u);
}

}  // namespace

std::optional<PixelBytes> active_mask_as_pixels(const Engine& engine) {
    const auto& doc = engine.document;
    if (doc.active_layer >= doc.layers.size()) return std::nullopt;
    const protocol::Layer& l = doc.layers[doc.active_layer];
    protocol::Layer spread;
    spread.mask = l.mask;
    spread.mask_bounds = l.mask_bounds;
    spread.mask_default_color = l.mask_default_color;
    // Masks lie on the canvas, whatever the size and place of the layer's
    // own buffer (a text layer's is its text's).
    stroke_detail::expand_mask_to_canvas(spread, doc.width, doc.height);
    const PixelBytes& mask = *spread.mask;
    PixelBytes pixels(mask.size() * 4);
    for (std::size_t i = 0; i < mask.size(); ++i) {
        pixels[i * 4] = pixels[i * 4 + 1] = pixels[i * 4 + 2] = mask[i];
        pixels[i * 4 + 3] = 255;
    }
    return pixels;
}

bool set_active_mask_from_pixels(Engine& engine, const PixelBytes& pixels, std::string label) {
    auto& doc = engine.document;
    if (doc.active_layer >= doc.layers.size()) return false;
    protocol::Layer& l = doc.layers[doc.active_layer];
    const std::size_t n = static_cast<std::size_t>(doc.width) * doc.height;
    if (l.locked || pixels.size() != n * 4) return false;
    PixelBytes mask(n);
    for (std::size_t i = 0; i < n; ++i) mask[i] = luma_times_alpha(pixels.data() + i * 4);
    // A layer without a mask reads as all white: white everywhere changes nothing.
    if (const auto current = active_mask_as_pixels(engine)) {
        bool same = true;
        for (std::size_t i = 0; i < n && same; ++i) same = (*current)[i * 4] == mask[i];
        if (same) return false;
    }
    // The entry holds the whole mask before, with its bounds and default
    // colour (or its absence), so undo gives back a cropped mask as it was.
    document::MaskState before = document::MaskState::of(l);
    const bool had_mask = l.mask.has_value();
    engine.set_layer_mask(
        l.id, std::move(mask),
        protocol::MaskBounds{0, 0, static_cast<std::int32_t>(doc.height), static_cast<std::int32_t>(doc.width)});
    // A mask made here shows the layer outside it, as a new mask does.
    if (!had_mask) l.mask_default_color = 255;
    doc.record_mask_change(doc.active_layer, std::move(before), std::move(label));
    return true;
}

bool flood_fill_mask(Engine& engine, std::int32_t x, std::int32_t y, std::uint32_t color, std::uint8_t tolerance,
                     bool contiguous) {
    const auto& doc = engine.document;
    if (doc.active_layer >= doc.layers.size()) return false;
    auto grey = active_mask_as_pixels(engine);
    if (!grey) return false;
    protocol::Layer scratch;
    scratch.width = doc.width;
    scratch.height = doc.height;
    scratch.pixels = std::move(*grey);
    const brush_engine::Selection selection(doc.selection_mask ? &*doc.selection_mask : nullptr);
    engine_api::flood_fill(scratch, x, y, color, tolerance, selection, contiguous);
    return set_active_mask_from_pixels(engine, scratch.pixels, "Flood Fill");
}

}  // namespace mesk::engine_api
