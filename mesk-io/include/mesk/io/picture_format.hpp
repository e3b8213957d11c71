#pragma once
// One row per picture format: its name, the extensions it is read and written
// under, its signature and its codec. The loader, the saver, the file dialogs
// and the image viewer all read these rows, so adding a format is adding its
// codec, its enumerator and its row. Also: how a file name splits into the
// stem (the layer name) and the extension.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mesk/io/image_error.hpp"
#include "mesk/io/image_format.hpp"
#include "mesk/io/rgba_image.hpp"

namespace mesk::io {

// Lower-case extensions without the dot; unused places are empty.
using Extensions = std::array<std::string_view, 5>;

struct PictureFormat {
    ImageFormat format{};
    std::string_view name;   // "PNG": file dialogs and messages
    Extensions load;         // the extensions a picture of this format is read under
    Extensions save;         // the extensions it is written under
    // Whether bytes start as this format's files do; the test looks at the
    // bytes from `signature_at` on, and those that look at the first byte are
    // tried before the others.
    bool (*signature)(std::span<const std::uint8_t> bytes) = nullptr;
    std::size_t signature_at = 0;
    std::expected<RgbaImage, ImageError> (*decode)(std::span<const std::uint8_t> bytes) = nullptr;
    // Nothing for a format that is only read.
    std::expected<std::vector<std::uint8_t>, ImageError> (*encode)(const std::uint8_t* rgba, std::uint32_t width,
                                                                   std::uint32_t height) = nullptr;
    // Offered by the document window's Save As and Export, in row order.
    bool saved_by_documents = false;
};

// Every format, in the order the dialogs list them.
std::span<const PictureFormat> picture_formats();
// The row of a format; nothing for a value outside the enumeration.
const PictureFormat* find_picture_format(ImageFormat format);

// Every extension a picture is read under, in row order.
std::vector<std::string> load_extensions();
// The extensions the document window saves and exports flattened pictures to, in row order.
std::vector<std::string> document_save_extensions();

// `extension` already lower-cased (ASCII).
std::optional<ImageFormat> load_format_for_extension(std::string_view extension);
// `extension` already lower-cased (full Unicode).
std::optional<ImageFormat> save_format_for_extension(std::string_view extension);

struct FileNameParts {
    std::string stem;                      // lossy UTF-8; empty when the path has no stem
    std::optional<std::string> extension;  // as written, case kept
};

// Splits the last component of `path`: the extension is the text after its last
// "." unless that dot is the component's first or last character (or the
// component is ".."); the stem is the rest.
FileNameParts split_file_name(const std::filesystem::path& path);

// The format a byte sequence holds, judged by its leading bytes. TGA has no
// signature and is never guessed.
std::optional<ImageFormat> guess_format(const std::uint8_t* data, std::size_t size);

}  // namespace mesk::io
