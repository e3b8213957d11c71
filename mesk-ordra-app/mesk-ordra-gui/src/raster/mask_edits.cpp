/*
 * Applies fill, clear and invert to the active layer's mask through one shared routine. That
 * routine reads the mask as four-byte pixels, blends the selected ones toward a target grey
 * computed by the command, and hands the buffer back under the given label. When no mask can be
 * read it returns false and writes nothing.
 */
#include "raster/mask_edits.hpp"

#include "document/document_tab.hpp"

#include <mesk/engine_api/engine.hpp>
#include <mesk/engine_api/mask_paint.hpp>

namespace mesk::ordra_gui::raster {

namespace {

// Each selected grey of the mask moves toward what `to` gives it, by the
// selection's strength, and the mask takes the result as one entry.
template <typename To>
bool edit_mask(engine_api::Engine& engine, std::optional<std::span<const std::uint8_t>> selection,
               const std::string& label, To to) {
    auto greys = engine_api::active_mask_as_pixels(engine);
    if (!greys) return false;
    const std::size_t n = greys->size() / 4;
    for (std::size_t i = 0; i < n; ++i) {
        // No selection counts as full strength; a selection shorter than the mask leaves the
        // pixels beyond its end alone.
        const std::uint32_t s = !selection ? 255u : i < selection->size() ? (*selection)[i] : 0u;
        if (s == 0) continue;
        std::uint8_t* p = greys->data() + i * 4;
        const std::uint32_t was = p[0], now = to(p[0]);
        // Adding 127 rounds to the nearest grey: 200 moving to 0 at strength 128 gives (0 + 200 *
        // 127 + 127) / 255 = 100. The fourth byte is left as read.
        p[0] = p[1] = p[2] = std::uint8_t((now * s + was * (255u - s) + 127u) / 255u);
    }
    return engine_api::set_active_mask_from_pixels(engine, *greys, label);
}

}  // namespace

bool mask_is_edited(const DocumentTab& tab) {
    const auto& doc = tab.engine.document;
    return tab.engine.editing_mask() && doc.active_layer < doc.layers.size() &&
           doc.layers[doc.active_layer].mask.has_value();
}

bool fill_mask(engine_api::Engine& engine, const std::uint8_t (&rgba)[4],
               std::optional<std::span<const std::uint8_t>> selection, const std::string& label) {
    // A colour reads as a mask does from paint: its luma, times its alpha.
    const std::uint32_t luma = (299u * rgba[0] + 587u * rgba[1] + 114u * rgba[2]) / 1000u;
    // Opaque pure red has luma 299 * 255 / 1000 = 76; at alpha 128 the grey is 128 * 76 / 255 =
    // 38.
    const auto grey = std::uint8_t(rgba[3] * luma / 255u);
    return edit_mask(engine, selection, label, [&](std::uint8_t) { return grey; });
}

bool clear_mask(engine_api::Engine& engine, std::optional<std::span<const std::uint8_t>> selection,
                const std::string& label) {
    const auto& doc = engine.document;
    // The index is checked first because the layer is read here, before edit_mask looks for a
    // mask.
    if (doc.active_layer >= doc.layers.size()) return false;
    const std::uint8_t beyond = doc.layers[doc.active_layer].mask_default_color;
    return edit_mask(engine, selection, label, [&](std::uint8_t) { return beyond; });
}

bool invert_mask(engine_api::Engine& engine, std::optional<std::span<const std::uint8_t>> selection,
                 const std::string& label) {
    return edit_mask(engine, selection, label, [](std::uint8_t v) { return std::uint8_t(255 - v); });
}

}  // namespace mesk::ordra_gui::raster
