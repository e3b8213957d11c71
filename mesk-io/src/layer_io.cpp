#include "mesk/io/layer_io.hpp"

#include "mesk/io/picture_io.hpp"
#include "mesk/support/rng.hpp"

namespace mesk::io {

std::expected<protocol::Layer, std::string> load_image(const std::filesystem::path& path) {
    auto picture = load_picture(path);
    if (!picture) return std::unexpected(picture.error());
    protocol::Layer layer;
    // Not from the document's id counter: the engine's picture open keeps this
    // id, and an import gets a fresh one when it joins a document.
    layer.id = rng::thread_rng().next_u64();
    layer.name = std::move(picture->name);
    layer.layer_type = protocol::LayerType::Raster;
    layer.width = picture->image.width;
    layer.height = picture->image.height;
    layer.pixels = std::move(picture->image.pixels);
    return layer;
}

std::expected<void, std::string> save_image(const protocol::Layer& layer, const std::filesystem::path& path,
                                            std::string_view extension) {
    return save_picture(layer.pixels, layer.width, layer.height, path, extension);
}

}  // namespace mesk::io
