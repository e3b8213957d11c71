// The whole road of an open: the reader of the file's kind, then the memory
// the open costs beyond its layers, then the tile maps the composite reads.

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "mesk/engine_api/engine.hpp"
#include "mesk/support/memory.hpp"
#include "mesk/support/pixel_bytes.hpp"

namespace mesk::engine_api {

namespace {

std::string extension_of(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    if (!ext.empty()) ext.erase(0, 1);
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// What the layers hold: the bytes on pages with a drawn pixel. The composite
// cannot cover more of the canvas than the layers do.
std::uint64_t drawn_bytes(const document::LayerList& layers) {
    std::uint64_t bytes = 0;
    for (const auto& l : layers) bytes += pixel_pages::used_bytes(l.pixels.data(), l.pixels.size());
    return bytes;
}

}  // namespace

std::expected<std::vector<std::string>, std::string> Engine::open_file(const std::filesystem::path& path) {
    const std::string ext = extension_of(path);
    std::vector<std::string> warnings;
    std::expected<void, std::string> loaded;
    if (ext == "psd") {
        loaded = import_psd(path.string());
    } else if (ext == "kra" || ext == "mesk") {
        auto read = ext == "kra" ? import_kra(path) : open_native(path);
        if (read) warnings = std::move(*read);
        else loaded = std::unexpected(std::move(read.error()));
    } else {
        loaded = open_image(path);
    }
    if (!loaded) return std::unexpected(std::move(loaded.error()));

    // The readers booked the layers before making them; the composite is
    // booked here, before it is made (the tile maps keep a byte a tile, not
    // the pixels, and the window shows the composite itself, no copy).
    const std::uint64_t canvas = std::uint64_t{document.width} * document.height * 4;
    const std::uint64_t drawn = drawn_bytes(document.layers);
    const std::uint64_t cost = std::min(canvas, drawn);
    if (auto room = memory::Account::process().check(
            cost, fmt::format("The composites of {} × {} pixels in {} layers", document.width,
                              document.height, document.layers.size()));
        !room) {
        reset_document();
        return std::unexpected(std::move(room.error()));
    }
    pre_tile_all_layers();
    return warnings;
}

std::expected<void, std::string> Engine::make_room(std::uint64_t bytes, std::string_view what) {
    auto& account = memory::Account::process();
    // Even a step that costs nothing is refused when nothing is left.
    bytes = std::max<std::uint64_t>(bytes, 1);
    if (account.check(bytes, what)) return {};
    document.history.trim_to_budget(bytes);
    return account.check(bytes, what);
}

}  // namespace mesk::engine_api
