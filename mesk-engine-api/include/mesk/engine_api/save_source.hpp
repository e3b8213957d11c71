#pragma once
// Writing a document from a read-only view of it, so that a save can run off
// the window's thread: save_source brings the layers up to date with their
// tiles on the window's thread, and the writers below read the view
// meanwhile. The view points into the document's layers and patterns: it
// stays valid while the document takes no edits (moving the engine keeps
// it valid; changing the layer list does not).

#include "mesk/document/document.hpp"
#include "mesk/engine_api/engine.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/protocol/text_metrics.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mesk::engine_api {

struct SaveSource {
    std::span<const protocol::Layer> layers;
    std::span<const protocol::Pattern> patterns;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float resolution_ppi = 72.0f;
    document::ColorMode color_mode = document::ColorMode::Rgb;
    document::BitsPerChannel bits_per_channel = document::BitsPerChannel::Eight;
    document::Palette palette;
    std::string name;
    std::optional<std::uint64_t> active_layer_id;
    // For each layer, where a text layer's baselines lie in its font (zeros
    // for other layers): files that place text by its baselines need it.
    std::vector<protocol::TextMetrics> text_metrics;
};

// Brings the layers up to date with their tiles and gives the view.
SaveSource save_source(Engine& engine);

// Each writes its file atomically and reports its progress (composite, then
// the file) to the calling thread's watched work; a stop requested before
// the file is in place leaves an existing file as it was.
std::expected<void, std::string> write_native(const SaveSource& source, const std::filesystem::path& path);
std::expected<void, std::string> write_psd(const SaveSource& source, const std::filesystem::path& path);
std::expected<void, std::string> write_kra(const SaveSource& source, const std::filesystem::path& path);
// The composite in the picture format of the lower-case `extension`.
std::expected<void, std::string> write_flattened(const SaveSource& source, const std::filesystem::path& path,
                                                 std::string_view extension);

}  // namespace mesk::engine_api
