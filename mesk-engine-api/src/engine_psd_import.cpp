// Opening a PSD file: the file is read and converted whole before the
// document is touched, so a failure leaves the document as it was.

#include <algorithm>

#include "mesk/engine_api/engine.hpp"
#include "mesk/psd/psd_import.hpp"
#include "mesk/support/large_buffer.hpp"
#include "mesk/support/log.hpp"

namespace mesk::engine_api {

std::expected<void, std::string> Engine::import_psd(const std::string& path) {
    psd::ImportLimits limits;
    limits.text_metrics = [this](std::string_view font, float size) { return text_metrics(font, size); };
    auto imported = psd::import_psd_file(path, limits);
    if (!imported) return std::unexpected(std::move(imported.error()));
    auto& doc = document;
    auto& layers = imported->layers;

    // Only the new canvas size survives the reset: it is set on the emptied
    // document, so the old layers are never resized to it.
    const std::uint32_t width = layers.empty() ? doc.width : layers.front().width;
    const std::uint32_t height = layers.empty() ? doc.height : layers.front().height;
    // Every layer of the document owns a canvas-sized buffer; the reader
    // leaves a layer that holds no pixel without one. Made before the reset,
    // so running out of memory leaves the document as it was.
    for (auto& layer : layers)
        if (layer.pixels.empty())
            layer.pixels = large_buffer::make(static_cast<std::size_t>(std::uint64_t{width} * height * 4), 0);
    reset_document();
    doc.width = width;
    doc.height = height;
    doc.color_mode = imported->color_mode;
    doc.palette = document::palette_after_conversion(doc.color_mode, imported->palette);
    doc.resolution_ppi = imported->resolution_ppi.value_or(72.0f);
    doc.patterns = std::move(imported->patterns);

    for (auto& layer : layers) {
        if (!layer.styles.empty() || !layer.effects.empty()) {
            layer.effects_dirty = true;
            if (!layer.pixels.empty() && !effect_source_map.contains(layer.id))
                effect_source_map.emplace(layer.id, layer.pixels);
        }
        doc.layers.push_back(std::move(layer));
    }

    rerender_imported_text_layers("Failed to refresh imported PSD text layer: {}");

    doc.modified = false;
    doc.composite_dirty = true;
    layer_effects_present = std::any_of(doc.layers.begin(), doc.layers.end(), [](const protocol::Layer& l) {
        return !l.styles.empty() || !l.effects.empty();
    });
    doc.publish_shared_state();
    pre_tile_all_layers();
    return {};
}

}  // namespace mesk::engine_api
