// Documents entering and leaving the engine: pictures, native documents and
// flattened exports.
#include "mesk/composite/compositor.hpp"
#include "mesk/engine_api/engine.hpp"
#include "mesk/engine_api/save_source.hpp"
#include "mesk/io/layer_io.hpp"
#include "mesk/native/native_document.hpp"
#include "mesk/native/preview.hpp"
#include "mesk/protocol/layer_effect.hpp"
#include "mesk/protocol/layer_style.hpp"
#include "mesk/support/large_buffer.hpp"
#include "mesk/support/log.hpp"
#include "mesk/text/default_font.hpp"

#include <fmt/format.h>

namespace mesk::engine_api {

void Engine::adopt_loaded_layer(protocol::Layer layer) {
    if (!layer.styles.empty() || !layer.effects.empty()) {
        layer.effects_dirty = true;
        if (!layer.pixels.empty() && !effect_source_map.contains(layer.id))
            effect_source_map.emplace(layer.id, layer.pixels);
    }
    document.layers.push_back(std::move(layer));
}

void Engine::rerender_imported_text_layers(std::string_view message) {
    auto* rerender = engine_hooks().rerender_text_layer;
    if (!rerender) return;
    // A file opens into a fresh engine, which holds no font yet: the built-in
    // one is loaded first, so a text layer whose font this machine lacks is
    // drawn in it rather than left blank.
    if (!has_font(text::kDefaultFontName)) (void)load_font(text::kDefaultFontName, text::default_font_bytes());
    auto lock = font_cache.lock();
    for (auto& layer : document.layers) {
        if (layer.layer_type != protocol::LayerType::Text) continue;
        if (auto r = rerender(font_cache.cache.get(), layer); !r) {
            std::string text(message);
            if (auto at = text.find("{}"); at != std::string::npos) text.replace(at, 2, r.error());
            log::error(kLogTarget, "{}", text);
        }
    }
}

std::expected<void, std::string> Engine::open_image(const std::filesystem::path& path) {
    // Decoded before the reset, so a picture that cannot be read leaves the
    // open document as it was.
    auto layer = io::load_image(path);
    if (!layer) return std::unexpected(layer.error());
    reset_document();
    const std::uint32_t w = layer->width;
    const std::uint32_t h = layer->height;
    document.layers.push_back(std::move(*layer));
    document.active_layer = 0;
    document.width = w;
    document.height = h;
    // An open is no step to undo: the history starts empty, as for every
    // other kind of file, and keeps no copy of the picture.
    document.modified = false;
    document.composite_dirty = true;
    pre_tile_all_layers();
    return {};
}

std::expected<std::vector<std::string>, std::string> Engine::open_native(const std::filesystem::path& path) {
    auto loaded = native::load_native_document(path);
    if (!loaded) return std::unexpected(loaded.error());
    {
        // Deleting, moving and grouping layers all need the layers to form a
        // tree; opened anyway, a damaged one would refuse them without end.
        document::Document check;
        check.layers = std::move(loaded->layers);
        const auto tree = check.validate_hierarchy();
        loaded->layers = std::move(check.layers);
        if (!tree)
            return std::unexpected(
                fmt::format("The file's layers do not form a valid layer tree: {}", tree.error().message()));
    }
    reset_document();
    document.name = std::move(loaded->name);
    document.width = loaded->canvas_width == 0 ? 1 : loaded->canvas_width;
    document.height = loaded->canvas_height == 0 ? 1 : loaded->canvas_height;
    document.resolution_ppi = loaded->resolution_ppi;
    document.color_mode = static_cast<document::ColorMode>(loaded->color_mode);
    document.bits_per_channel = static_cast<document::BitsPerChannel>(loaded->bits_per_channel);
    document.palette = std::move(loaded->palette);
    document.patterns = std::move(loaded->patterns);
    for (auto& layer : loaded->layers) adopt_loaded_layer(std::move(layer));
    document.active_layer = 0;
    if (loaded->active_layer_id) {
        for (std::size_t i = 0; i < document.layers.size(); ++i) {
            if (document.layers[i].id == *loaded->active_layer_id) {
                document.active_layer = i;
                break;
            }
        }
    }
    document.modified = false;
    document.composite_dirty = true;
    pre_tile_all_layers();
    return std::move(loaded->damage);
}

std::expected<void, std::string> Engine::save_native(const std::filesystem::path& path) {
    return write_native(save_source(*this), path);
}

std::expected<void, std::string> Engine::save_flattened_image(const std::filesystem::path& path,
                                                              std::string_view extension) {
    return write_flattened(save_source(*this), path, extension);
}

}  // namespace mesk::engine_api
