#pragma once
// Which picture format each file extension reads and writes, and how a file
// name splits into the stem (the layer name) and the extension.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "mesk/io/image_error.hpp"

namespace mesk::io {

// `extension` already lower-cased (ASCII). avif is recognised here even though
// it cannot be decoded.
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
