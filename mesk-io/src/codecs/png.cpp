// PNG through libpng. libpng reports errors by longjmp: the functions below
// construct every C++ object before setjmp, so no destructor is ever skipped,
// and the decoded samples belong to a frame the jump never leaves.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "codecs/codecs.hpp"

namespace mesk::io::detail {

namespace {

struct PngState {
    Bytes input;
    std::size_t pos = 0;
    std::vector<std::uint8_t>* output = nullptr;
    char message[256] = {};
    bool out_of_memory = false;
};

void on_error(png_structp png, png_const_charp msg) {
    auto* st = static_cast<PngState*>(png_get_error_ptr(png));
    std::snprintf(st->message, sizeof st->message, "%s", msg);
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void read_bytes(png_structp png, png_bytep out, png_size_t n) {
    auto* st = static_cast<PngState*>(png_get_io_ptr(png));
    if (n > st->input.size() - st->pos) png_error(png, "unexpected end of data");
    std::memcpy(out, st->input.data() + st->pos, n);
    st->pos += n;
}

void write_bytes(png_structp png, png_bytep data, png_size_t n) {
    auto* st = static_cast<PngState*>(png_get_io_ptr(png));
    try {
        st->output->insert(st->output->end(), data, data + n);
    } catch (const std::bad_alloc&) {
        st->out_of_memory = true;
    }
    // Raised outside the handler: longjmp must not leave a catch block.
    if (st->out_of_memory) png_error(png, "out of memory");
}

void flush_nothing(png_structp) {}

}  // namespace

namespace {

// The part of decoding that libpng may leave by longjmp. The sample buffer it
// fills lives in the caller's frame: a jump can neither skip its destructor
// nor leave a stale copy of it in a register (the C rules make a local that
// changes after setjmp indeterminate), so it is freed on every path.
[[gnu::noinline]] std::optional<ImageError> read_png(PngState& st, Decoded& out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &st, on_error, on_warning);
    if (!png) return ImageError::decoding(ImageFormat::Png, "cannot create decoder");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return ImageError::decoding(ImageFormat::Png, "cannot create decoder");
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return ImageError::decoding(ImageFormat::Png, st.message);
    }
    png_set_read_fn(png, &st, read_bytes);
    // Our own size check below is the limit; libpng's default caps at 1,000,000 a side.
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_read_info(png, info);

    // Deflate gives at most 1032 bytes for one: a file too short for its
    // picture is refused before the picture's buffer is made.
    const std::uint64_t raw_row =
        (static_cast<std::uint64_t>(png_get_image_width(png, info)) * png_get_bit_depth(png, info) *
             png_get_channels(png, info) + 7) / 8 + 1;
    if (raw_row * png_get_image_height(png, info) > static_cast<std::uint64_t>(st.input.size()) * 1032 + 65536)
        png_error(png, "the file is too short for its picture");

    png_set_expand(png);  // palette to RGB, low-bit grey to 8 bits, tRNS to alpha
    const int passes = png_set_interlace_handling(png);
    if (png_get_bit_depth(png, info) == 16) {
        const std::uint16_t probe = 1;
        std::uint8_t first;
        std::memcpy(&first, &probe, 1);
        if (first == 1) png_set_swap(png);  // 16-bit samples in native order
    }
    png_read_update_info(png, info);

    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    const int depth = png_get_bit_depth(png, info);
    const int color = png_get_color_type(png, info);
    SampleLayout layout;
    switch (color) {
        case PNG_COLOR_TYPE_GRAY: layout = depth == 16 ? SampleLayout::L16 : SampleLayout::L8; break;
        case PNG_COLOR_TYPE_GRAY_ALPHA: layout = depth == 16 ? SampleLayout::La16 : SampleLayout::La8; break;
        case PNG_COLOR_TYPE_RGB: layout = depth == 16 ? SampleLayout::Rgb16 : SampleLayout::Rgb8; break;
        default: layout = depth == 16 ? SampleLayout::Rgba16 : SampleLayout::Rgba8; break;
    }
    {
        // No libpng call happens while `made` is alive, so no longjmp can skip it.
        auto made = make_decoded(w, h, layout);
        if (!made) {
            png_destroy_read_struct(&png, &info, nullptr);
            return made.error();
        }
        out = std::move(*made);
    }
    const std::size_t stride = static_cast<std::size_t>(w) * channel_count(layout) * bytes_per_sample(layout);
    if (png_get_rowbytes(png, info) != stride) png_error(png, "unexpected row size");
    // Row by row (every pass for interlaced files): no table of row pointers.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, out.samples.data() + y * stride, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
}

// libpng reads an ancillary chunk whole into a zero-filled buffer of the size
// it claims, and its own size limit is only a warning: a few bytes could cost
// gigabytes. A chunk that claims more than the file holds is refused first.
bool chunks_fit(Bytes data) {
    std::size_t pos = 8;
    while (data.size() - pos >= 8) {
        const std::uint64_t length = (std::uint64_t{data[pos]} << 24) | (std::uint64_t{data[pos + 1]} << 16) |
                                     (std::uint64_t{data[pos + 2]} << 8) | data[pos + 3];
        if (length + 12 > data.size() - pos) return false;
        if (std::memcmp(data.data() + pos + 4, "IEND", 4) == 0) return true;
        pos += static_cast<std::size_t>(length) + 12;
    }
    return true;  // the chunk after the last is cut short: libpng reports it
}

}  // namespace

DecodeResult decode_png(Bytes data) {
    if (data.size() >= 8 && !chunks_fit(data))
        return std::unexpected(ImageError::decoding(ImageFormat::Png, "unexpected end of data"));
    PngState st{data};
    Decoded out;
    if (auto error = read_png(st, out)) return std::unexpected(std::move(*error));
    return out;
}

EncodeResult encode_png(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> bytes;
    PngState st{{}, 0, &bytes};

    if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff)
        return std::unexpected(ImageError::encoding(ImageFormat::Png, "invalid image dimensions"));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &st, on_error, on_warning);
    if (!png) return std::unexpected(ImageError::encoding(ImageFormat::Png, "cannot create encoder"));
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return std::unexpected(ImageError::encoding(ImageFormat::Png, "cannot create encoder"));
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::unexpected(ImageError::encoding(ImageFormat::Png, st.message));
    }
    png_set_write_fn(png, &st, write_bytes, flush_nothing);
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < height; ++y)
        png_write_row(png, rgba + static_cast<std::size_t>(y) * width * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

}  // namespace mesk::io::detail
