#pragma once
// Picture files as layers: load_image turns one picture file into one raster
// layer named after the file, save_image writes a layer's pixels to a picture
// file in the format the extension names.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "mesk/protocol/layer.hpp"

namespace mesk::io {

// A raster layer of 8-bit RGBA pixels named after the file stem, with a random
// id from the calling thread's generator and every other field at its default.
// The error is the codec's display text.
std::expected<protocol::Layer, std::string> load_image(const std::filesystem::path& path);

// The caller passes the extension separately (taken from the destination path).
// Errors: "Invalid pixel buffer", "Unsupported format: {}" or the codec's text.
std::expected<void, std::string> save_image(const protocol::Layer& layer, const std::filesystem::path& path,
                                            std::string_view extension);

}  // namespace mesk::io
