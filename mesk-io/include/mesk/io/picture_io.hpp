#pragma once
// Picture files on disk: load by the lower-cased extension, save by the
// extension the caller passes. Saving encodes into memory first and then
// replaces the file atomically, so a failed save leaves an existing file as it was.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "mesk/io/rgba_image.hpp"

namespace mesk::io {

struct LoadedPicture {
    std::string name;  // the file stem
    RgbaImage image;
};

// Errors are the codec's display text; failures are logged to `mesk_io`.
std::expected<LoadedPicture, std::string> load_picture(const std::filesystem::path& path);

// Decodes a picture file by its extension alone (the content never picks the
// format), within the decoders' limits, without logging. Errors are the
// codec's display text.
std::expected<RgbaImage, std::string> decode_picture_file(const std::filesystem::path& path);

// Errors: "Invalid pixel buffer", "Unsupported format: {}" (the extension as
// passed) or the codec's display text.
std::expected<void, std::string> save_picture(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                              std::uint32_t height, const std::filesystem::path& path,
                                              std::string_view extension);

}  // namespace mesk::io
