#pragma once
// The decoders and encoders of each format. A decoder returns its samples in
// the form the file holds them (grey or colour, with or without alpha, 8 or 16
// bits, or 32-bit float); to_rgba8 then applies the one set of conversions.

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "mesk/io/codec.hpp"
#include "mesk/io/image_error.hpp"
#include "mesk/io/rgba_image.hpp"

namespace mesk::io::detail {

enum class SampleLayout { L8, La8, Rgb8, Rgba8, L16, La16, Rgb16, Rgba16, Rgb32F, Rgba32F };

int channel_count(SampleLayout layout);
int bytes_per_sample(SampleLayout layout);

// 16-bit and float samples are stored in native byte order.
struct Decoded {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    SampleLayout layout = SampleLayout::Rgba8;
    PixelBytes samples;
    // How the stored rows are to be turned to be seen upright, as the EXIF
    // and TIFF orientation tag numbers it (1: as stored); to_rgba8 applies it.
    int orientation = 1;
};

using DecodeResult = std::expected<Decoded, ImageError>;

// A decoder that works row by row reports its progress (and looks for a stop
// asked for) once per this many rows.
inline constexpr std::uint32_t kRowsPerReport = 64;
using EncodeResult = std::expected<std::vector<std::uint8_t>, ImageError>;
using Bytes = std::span<const std::uint8_t>;

// Bytes of a width x height picture of `bytes_per_pixel`, or the limit error
// when it (or the 8-bit RGBA result) would pass the decoding limit.
std::expected<std::size_t, ImageError> decode_buffer_size(std::uint64_t width, std::uint64_t height,
                                                          std::uint64_t bytes_per_pixel);

// Allocates the sample buffer after decode_buffer_size; bad_alloc becomes the limit error.
std::expected<Decoded, ImageError> make_decoded(std::uint64_t width, std::uint64_t height, SampleLayout layout);
// The same with the samples left unset, for a decoder that writes every one
// (or drops the buffer when it cannot).
std::expected<Decoded, ImageError> make_decoded_for_overwrite(std::uint64_t width, std::uint64_t height,
                                                              SampleLayout layout);

// An 8-bit RGBA result for a decoder that converts each row as it comes:
// refused by the same limit as the samples of `source` would be, its bytes
// left unset (the decoder writes every one).
std::expected<Decoded, ImageError> make_decoded_rgba8(std::uint64_t width, std::uint64_t height, SampleLayout source);

// `count` pixels of `layout` at `src` as 8-bit RGBA at `out`, by the same
// conversions as to_rgba8.
void convert_row_to_rgba8(SampleLayout layout, const std::uint8_t* src, std::size_t count, std::uint8_t* out);

RgbaImage to_rgba8(Decoded&& decoded);

// The orientation (1 to 8) an EXIF block names in its first directory, or 1
// when it names none or cannot be read. `exif` starts at the TIFF header; a
// leading "Exif\0\0" is skipped.
int exif_orientation(Bytes exif);

// Turns the picture upright as `orientation` (EXIF numbering) says; 5 to 8
// swap width and height.
void apply_orientation(RgbaImage& image, int orientation);

DecodeResult decode_png(Bytes data);
DecodeResult decode_jpeg(Bytes data);
DecodeResult decode_gif(Bytes data);
DecodeResult decode_webp(Bytes data);
DecodeResult decode_tiff(Bytes data);
DecodeResult decode_tga(Bytes data);
DecodeResult decode_bmp(Bytes data);
DecodeResult decode_hdr(Bytes data);
DecodeResult decode_exr(Bytes data);
DecodeResult decode_qoi(Bytes data);
DecodeResult decode_farbfeld(Bytes data);
DecodeResult decode_pnm(Bytes data);
DecodeResult decode_ico(Bytes data);
DecodeResult decode_dds(Bytes data);
DecodeResult decode_avif(Bytes data);
DecodeResult decode_bmp_rle(Bytes data);

// Every encoder takes 8-bit RGBA, width x height x 4 bytes.
EncodeResult encode_png(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height);
EncodeResult encode_jpeg(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height);
EncodeResult encode_gif(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height);
EncodeResult encode_webp(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height);
EncodeResult encode_tiff(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height);
EncodeResult encode_tga(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height);
EncodeResult encode_bmp(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height);
EncodeResult encode_hdr(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height);
EncodeResult encode_exr(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height);
EncodeResult encode_avif(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height);
EncodeResult encode_qoi(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height);
EncodeResult encode_farbfeld(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height);
EncodeResult encode_pnm(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height);
EncodeResult encode_ico(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height);

// An 8-bit channel of straight colour over white, for formats without alpha:
// the picture as it would look on a page, not the colours transparency hides.
inline std::uint8_t over_white(std::uint8_t c, std::uint8_t a) {
    return static_cast<std::uint8_t>((c * unsigned{a} + 255u * (255u - a) + 127u) / 255u);
}

// The linear-light float samples handed to the HDR and OpenEXR encoders:
// RGB flattened over white, or, with `keep_alpha`, RGBA with colour
// premultiplied by alpha (the OpenEXR convention).
std::vector<float> linear_f32_from_rgba8(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height,
                                         bool keep_alpha);

}  // namespace mesk::io::detail
