/*
 * Builds the errors of the picture code, each a kind to branch on and a finished English sentence.
 * The factories that take a format get its display name from format_name, so a renamed row of the
 * format table changes these texts too. image_error_message hands back the text alone, without the
 * kind.
 */
#include "mesk/io/image_error.hpp"

#include <fmt/format.h>

namespace mesk::io {

ImageError ImageError::io(std::string detail) { return {ImageErrorKind::Io, std::move(detail)}; }

ImageError ImageError::unknown_extension(std::string_view extension) {
    return {ImageErrorKind::Unsupported,
            fmt::format("The file extension `.{}` was not recognized as an image format", extension)};
}

ImageError ImageError::no_extension() {
    return {ImageErrorKind::Unsupported, "The image format could not be determined"};
}

ImageError ImageError::unsupported_format(ImageFormat format) {
    return {ImageErrorKind::Unsupported, fmt::format("The image format {} is not supported", format_name(format))};
}

ImageError ImageError::unsupported_encoder(ImageFormat format) {
    return {ImageErrorKind::Unsupported, fmt::format("Writing {} images is not supported", format_name(format))};
}

ImageError ImageError::decoding(ImageFormat format, std::string_view detail) {
    return {ImageErrorKind::Decoding, fmt::format("Format error decoding {}: {}", format_name(format), detail)};
}

ImageError ImageError::encoding(ImageFormat format, std::string_view detail) {
    return {ImageErrorKind::Encoding, fmt::format("Format error encoding {}: {}", format_name(format), detail)};
}

// The figure is written into the text, not taken from kDecodeAllocationLimit, so the two must be
// changed together.
ImageError ImageError::limits() {
    return {ImageErrorKind::Limits, "The image is too large to decode: it would need more than 512 MiB of memory"};
}

std::string image_error_message(const ImageError& error) { return error.text; }

}  // namespace mesk::io
