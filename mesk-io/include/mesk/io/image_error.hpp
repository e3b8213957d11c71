#pragma once
// The error of a picture codec: what went wrong, and the text shown to the user.

#include <string>
#include <string_view>

#include "mesk/io/image_format.hpp"

namespace mesk::io {

enum class ImageErrorKind {
    Io,           // the file could not be opened, read or written
    Unsupported,  // no codec for this extension, format or direction
    Decoding,     // the data is not a valid picture of its format
    Encoding,     // the encoder refused the picture
    Limits,       // decoding would need more memory than allowed
};

struct ImageError {
    ImageErrorKind kind = ImageErrorKind::Decoding;
    std::string text;

    static ImageError io(std::string detail);
    static ImageError unknown_extension(std::string_view extension);
    static ImageError no_extension();
    static ImageError unsupported_format(ImageFormat format);
    static ImageError unsupported_encoder(ImageFormat format);
    static ImageError decoding(ImageFormat format, std::string_view detail);
    static ImageError encoding(ImageFormat format, std::string_view detail);
    static ImageError limits();
};

// The display text of a codec error.
std::string image_error_message(const ImageError& error);

}  // namespace mesk::io
