/*
 * Turns file bytes into a picture and RGBA pixels back into file bytes by looking up the format's
 * row and calling the function it holds. Decoding without a named format first guesses one from
 * the bytes, then takes the same path. Failures come back as error values, and running out of
 * memory inside a codec is turned into one as well.
 */
#include "mesk/io/codec.hpp"

#include <new>

#include "mesk/io/picture_format.hpp"

namespace mesk::io {

std::expected<RgbaImage, ImageError> decode_picture(std::span<const std::uint8_t> data, ImageFormat format) {
    const PictureFormat* row = find_picture_format(format);
    // A format with no row and a row with no decoder give the same error.
    if (!row || !row->decode) return std::unexpected(ImageError::unsupported_format(format));
    try {
        return row->decode(data);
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
    const PictureFormat* row = find_picture_format(format);
    if (!row || !row->encode) return std::unexpected(ImageError::unsupported_encoder(format));
    try {
        return row->encode(rgba, width, height);
    } catch (const std::bad_alloc&) {
        return std::unexpected(ImageError::encoding(format, "out of memory"));
    }
}

}  // namespace mesk::io
