#pragma once
// The picture formats the codecs know. Each has one row (picture_format.hpp)
// with its name, extensions, signature and codec.

#include <string_view>

namespace mesk::io {

enum class ImageFormat {
    Png,
    Jpeg,
    Gif,
    WebP,
    Pnm,
    Tiff,
    Tga,
    Dds,
    Bmp,
    Ico,
    Hdr,
    OpenExr,
    Farbfeld,
    Avif,
    Qoi,
};

// Display name of a format ("PNG", "OpenEXR", ...).
std::string_view format_name(ImageFormat format);

}  // namespace mesk::io
