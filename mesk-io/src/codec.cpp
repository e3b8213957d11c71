#include "mesk/io/codec.hpp"

#include <new>

#include "codecs/codecs.hpp"
#include "mesk/io/picture_format.hpp"

namespace mesk::io {

using namespace detail;

namespace {

DecodeResult dispatch_decode(Bytes data, ImageFormat format) {
    switch (format) {
        case ImageFormat::Png: return decode_png(data);
        case ImageFormat::Jpeg: return decode_jpeg(data);
        case ImageFormat::Gif: return decode_gif(data);
        case ImageFormat::WebP: return decode_webp(data);
        case ImageFormat::Tiff: return decode_tiff(data);
        case ImageFormat::Tga: return decode_tga(data);
        case ImageFormat::Bmp: return decode_bmp(data);
        case ImageFormat::Hdr: return decode_hdr(data);
        case ImageFormat::OpenExr: return decode_exr(data);
        case ImageFormat::Qoi: return decode_qoi(data);
        case ImageFormat::Farbfeld: return decode_farbfeld(data);
        case ImageFormat::Pnm: return decode_pnm(data);
        case ImageFormat::Ico: return decode_ico(data);
        case ImageFormat::Dds: return decode_dds(data);
        case ImageFormat::Avif: return decode_avif(data);
    }
    return std::unexpected(ImageError::unsupported_format(format));
}

EncodeResult dispatch_encode(const std::uint8_t* rgba, std::uint32_t w, std::uint32_t h, ImageFormat format) {
    switch (format) {
        case ImageFormat::Farbfeld: return encode_farbfeld(rgba, w, h);
        case ImageFormat::Png: return encode_png(rgba, w, h);
        case ImageFormat::Jpeg: return encode_jpeg(rgba, w, h);
        case ImageFormat::Bmp: return encode_bmp(rgba, w, h);
        case ImageFormat::Gif: return encode_gif(rgba, w, h);
        case ImageFormat::Tiff: return encode_tiff(rgba, w, h);
        case ImageFormat::Ico: return encode_ico(rgba, w, h);
        case ImageFormat::Pnm: return encode_pnm(rgba, w, h);
        case ImageFormat::Qoi: return encode_qoi(rgba, w, h);
        case ImageFormat::Tga: return encode_tga(rgba, w, h);
        case ImageFormat::WebP: return encode_webp(rgba, w, h);
        case ImageFormat::Avif: return encode_avif(rgba, w, h);
        case ImageFormat::Hdr: return encode_hdr(rgba, w, h);
        case ImageFormat::OpenExr: return encode_exr(rgba, w, h);
        case ImageFormat::Dds: break;  // read-only format
    }
    return std::unexpected(ImageError::unsupported_encoder(format));
}

}  // namespace

std::expected<RgbaImage, ImageError> decode_picture(std::span<const std::uint8_t> data, ImageFormat format) {
    try {
        auto decoded = dispatch_decode(data, format);
        if (!decoded) return std::unexpected(decoded.error());
        return to_rgba8(std::move(*decoded));
    } catch (const std::bad_alloc&) {
        return std::unexpected(ImageError::limits());
    }
}

std::expected<RgbaImage, ImageError> decode_picture_guessed(std::span<const std::uint8_t> data) {
    const auto format = guess_format(data.data(), data.size());
    if (!format) return std::unexpected(ImageError::no_extension());
    return decode_picture(data, *format);
}

std::expected<std::vector<std::uint8_t>, ImageError> encode_picture(const std::uint8_t* rgba, std::uint32_t width,
                                                                    std::uint32_t height, ImageFormat format) {
    try {
        return dispatch_encode(rgba, width, height, format);
    } catch (const std::bad_alloc&) {
        return std::unexpected(ImageError::encoding(format, "out of memory"));
    }
}

}  // namespace mesk::io
