// KRA documents entering and leaving the engine.
#include "mesk/composite/compositor.hpp"
#include "mesk/engine_api/engine.hpp"
#include "mesk/engine_api/save_source.hpp"
#include "mesk/kra/kra_export.hpp"
#include "mesk/kra/kra_import.hpp"
#include "mesk/support/large_buffer.hpp"
#include "mesk/text/default_font.hpp"
#include "mesk/protocol/layer_effect.hpp"
#include "mesk/protocol/layer_style.hpp"

namespace mesk::engine_api {

std::expected<std::vector<std::string>, std::string> Engine::import_kra(const std::filesystem::path& path) {
    // The whole archive is read before anything changes, so a file that
    // cannot be read leaves the open document as it was.
    // Text is placed by its baseline in the file: its top is found in the
    // font it is drawn in, the built-in one when this machine lacks it.
    if (!has_font(text::kDefaultFontName)) (void)load_font(text::kDefaultFontName, text::default_font_bytes());
    kra::kra_import::KraLoadLimits limits;
    limits.text_ascent = [this](std::string_view font, float size) { return text_ascent(font, size); };
    auto read = kra::kra_import::open_kra_document(path, limits);
    if (!read) return std::unexpected(read.error());
    auto* layers = &read->layers;
    const std::uint32_t width = layers->empty() ? document.width : layers->front().width;
    const std::uint32_t height = layers->empty() ? document.height : layers->front().height;
    reset_document();
    document.width = width;
    document.height = height;
    document.patterns = std::move(read->patterns);
    document.resolution_ppi = read->resolution_ppi.value_or(72.0f);
    for (auto& layer : *layers) {
        if (layer.layer_type == protocol::LayerType::Vector && layer.adjustment_raw) {
            auto raw = std::move(*layer.adjustment_raw);
            layer.adjustment_raw.reset();
            if (raw.key == std::array<std::uint8_t, 4>{'s', 'v', 'g', ' '})
                layer_source_map.insert_or_assign(layer.id, std::move(raw.bytes));
        }
        adopt_loaded_layer(std::move(layer));
    }
    rerender_imported_text_layers("Failed to refresh imported Krita text layer: {}");
    document.modified = false;
    document.composite_dirty = true;
    layer_effects_present = false;
    for (const auto& layer : document.layers)
        if (!layer.styles.empty() || !layer.effects.empty()) layer_effects_present = true;
    pre_tile_all_layers();
    return std::move(read->warnings);
}

std::expected<void, std::string> Engine::export_kra(const std::filesystem::path& path) {
    return write_kra(save_source(*this), path);
}

}  // namespace mesk::engine_api
