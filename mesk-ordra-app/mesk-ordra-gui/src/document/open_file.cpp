#include "document/open_file.hpp"
#include "document/document_tab.hpp"

#include <mesk/io/layer_io.hpp>
#include <mesk/native/native_document.hpp>

#include <fmt/format.h>

#include <new>

namespace mesk::ordra_gui {

std::optional<std::string> file_extension(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    if (name.empty() || name == "..") return std::nullopt;
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    return lowercase_ascii(name.substr(dot + 1));
}

namespace {

std::expected<engine_api::Engine, std::string> engine_with_layers(std::string name, std::uint32_t width,
                                                                  std::uint32_t height,
                                                                  std::vector<protocol::Layer> layers,
                                                                  std::size_t active, float ppi) {
    auto engine = engine_api::Engine::create(std::move(name), width, height, true);
    if (!engine) return std::unexpected(engine.error());
    auto& doc = engine->document;
    doc.layers = std::move(layers);
    doc.active_layer = doc.layers.empty() ? 0 : std::min(active, doc.layers.size() - 1);
    doc.resolution_ppi = ppi;
    doc.composite_dirty = true;
    engine->rebuild_caches();
    return engine;
}

std::expected<engine_api::Engine, std::string> open_picture(const std::filesystem::path& path) {
    auto layer = io::load_image(path);
    if (!layer) return std::unexpected(layer.error());
    const std::uint32_t w = layer->width, h = layer->height;
    std::string name = path.filename().string();
    std::vector<protocol::Layer> layers;
    layers.push_back(std::move(*layer));
    return engine_with_layers(std::move(name), w, h, std::move(layers), 0, 72.0f);
}

std::expected<engine_api::Engine, std::string> open_native(const std::filesystem::path& path) {
    auto doc = native::load_native_document(path);
    if (!doc) return std::unexpected(doc.error());
    std::size_t active = doc->layers.empty() ? 0 : doc->layers.size() - 1;
    if (doc->active_layer_id)
        for (std::size_t i = 0; i < doc->layers.size(); ++i)
            if (doc->layers[i].id == *doc->active_layer_id) active = i;
    return engine_with_layers(doc->name, doc->canvas_width, doc->canvas_height, std::move(doc->layers), active,
                              doc->resolution_ppi);
}

}  // namespace

std::expected<engine_api::Engine, std::string> open_document_file(const std::filesystem::path& path) {
    try {
        const auto ext = file_extension(path);
        if (ext == "psd" || ext == "kra")
            return std::unexpected(fmt::format("opening .{} files is not supported by this build", *ext));
        if (ext == "mesk") return open_native(path);
        return open_picture(path);
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string("not enough memory to open the file"));
    }
}

}  // namespace mesk::ordra_gui
