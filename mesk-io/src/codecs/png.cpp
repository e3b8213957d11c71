// PNG decoding through libpng, encoding of our own (below). libpng reports
// errors by longjmp: the functions below construct every C++ object before
// setjmp, so no destructor is ever skipped, and the decoded samples belong to
// a frame the jump never leaves.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "codecs/codecs.hpp"
#include "mesk/support/large_buffer.hpp"
#include "mesk/support/parallel.hpp"
#include "mesk/support/progress.hpp"
#include "mesk/support/zlib_pieces.hpp"

namespace mesk::io::detail {

namespace {

struct PngState {
    Bytes input;
    std::size_t pos = 0;
    char message[256] = {};
    // One row as the file holds it, while the rows are converted as they come.
    std::vector<std::uint8_t> row;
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
    // A picture read in one pass is converted to 8-bit RGBA row by row, so
    // that its samples in the file's form (twice the size for 16 bits) are
    // never held whole; an interlaced one needs them until its last pass.
    const bool row_by_row = passes == 1;
    {
        // No libpng call happens while `made` is alive, so no longjmp can skip it.
        auto made = row_by_row ? make_decoded_rgba8(w, h, layout) : make_decoded(w, h, layout);
        if (!made) {
            png_destroy_read_struct(&png, &info, nullptr);
            return made.error();
        }
        out = std::move(*made);
    }
    const std::size_t stride = static_cast<std::size_t>(w) * channel_count(layout) * bytes_per_sample(layout);
    if (png_get_rowbytes(png, info) != stride) png_error(png, "unexpected row size");
    const bool convert = row_by_row && layout != SampleLayout::Rgba8;
    if (convert) {
        try {
            st.row.resize(stride);
        } catch (const std::bad_alloc&) {
            png_destroy_read_struct(&png, &info, nullptr);
            return ImageError::limits();
        }
    }
    // Row by row (every pass for interlaced files): no table of row pointers.
    // Watched work hears of the rows done and may stop between them.
    const std::uint64_t rows = static_cast<std::uint64_t>(passes) * h;
    const std::size_t out_stride = row_by_row ? static_cast<std::size_t>(w) * 4 : stride;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < h; ++y) {
            if (y % kRowsPerReport == 0) {
                if (progress::stop_requested()) png_error(png, progress::kStoppedText.data());
                progress::report(static_cast<std::uint64_t>(pass) * h + y, rows);
            }
            std::uint8_t* target = out.samples.data() + y * out_stride;
            png_read_row(png, convert ? st.row.data() : target, nullptr);
            if (convert) convert_row_to_rgba8(layout, st.row.data(), w, target);
        }
    // An eXIf chunk may follow the pixels; its orientation stands the picture up.
    png_read_end(png, info);
    png_uint_32 exif_size = 0;
    png_bytep exif = nullptr;
    if (png_get_eXIf_1(png, info, &exif_size, &exif) && exif)
        out.orientation = exif_orientation(Bytes(exif, exif_size));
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
    // Only a PNG's chunks are walked: anything else is left to libpng, which
    // names it for what it is ("Not a PNG file").
    if (data.size() >= 8 && png_sig_cmp(data.data(), 0, 8) == 0 && !chunks_fit(data))
        return std::unexpected(ImageError::decoding(ImageFormat::Png, "unexpected end of data"));
    PngState st{data};
    Decoded out;
    if (auto error = read_png(st, out)) return std::unexpected(std::move(*error));
    return out;
}

namespace {

// libpng's adaptive choice: the filter whose bytes, read as signed, have the
// smallest sum of magnitudes (the first one on a tie).
void filter_row(const std::uint8_t* row, const std::uint8_t* prior, std::size_t n, std::uint8_t* out,
                std::uint8_t* scratch) {
    constexpr std::size_t bpp = 4;
    const auto cost = [](const std::uint8_t* f, std::size_t n) {
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i < n; ++i) sum += f[i] < 128 ? f[i] : 256u - f[i];
        return sum;
    };
    const auto paeth = [](int a, int b, int c) {
        const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
    };
    std::uint8_t* best = out + 1;
    std::memcpy(best, row, n);
    std::uint64_t best_cost = cost(best, n);
    std::uint8_t best_type = 0;
    for (std::uint8_t type = 1; type <= 4; ++type) {
        for (std::size_t i = 0; i < n; ++i) {
            const int a = i >= bpp ? row[i - bpp] : 0, b = prior ? prior[i] : 0;
            const int c = i >= bpp && prior ? prior[i - bpp] : 0;
            int pred = 0;
            if (type == 1) pred = a;
            else if (type == 2) pred = b;
            else if (type == 3) pred = (a + b) / 2;
            else pred = paeth(a, b, c);
            scratch[i] = static_cast<std::uint8_t>(row[i] - pred);
        }
        const std::uint64_t c = cost(scratch, n);
        if (c < best_cost) {
            best_cost = c;
            best_type = type;
            std::memcpy(best, scratch, n);
        }
    }
    out[0] = best_type;
}

void put_be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void put_chunk(std::vector<std::uint8_t>& out, const char* type, std::span<const std::uint8_t> data) {
    put_be32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put_be32(out, static_cast<std::uint32_t>(
                      crc32(0, out.data() + at, static_cast<uInt>(out.size() - at))));
}

}  // namespace

// Written here rather than through libpng so that the work runs side by side:
// rows are filtered in blocks on the data-parallel pool (with libpng's own
// adaptive filter choice) and the filtered image is deflated in pieces joined
// into the one zlib stream of the IDAT chunks.
EncodeResult encode_png(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff)
        return std::unexpected(ImageError::encoding(ImageFormat::Png, "invalid image dimensions"));
    try {
        const std::size_t stride = static_cast<std::size_t>(width) * 4;
        const std::size_t line = stride + 1;
        large_buffer::Bytes filtered = large_buffer::make_for_overwrite(line * height);
        constexpr std::uint32_t kRows = 64;
        parallel::parallel_for_each(0, (height + kRows - 1) / kRows, [&](std::size_t b) {
            std::vector<std::uint8_t> scratch(stride);
            const auto y0 = static_cast<std::uint32_t>(b) * kRows;
            for (std::uint32_t y = y0; y < std::min(height, y0 + kRows); ++y)
                filter_row(rgba + y * stride, y > 0 ? rgba + (y - 1) * stride : nullptr, stride,
                           filtered.data() + y * line, scratch.data());
        });
        auto z = zlib_pieces::compress(filtered, 6);
        if (!z) return std::unexpected(ImageError::encoding(ImageFormat::Png, z.error()));
        large_buffer::give_back(std::move(filtered));

        constexpr std::size_t kIdat = std::size_t{1} << 20;
        std::vector<std::uint8_t> out;
        out.reserve(z->size() + z->size() / kIdat * 12 + 64);
        static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        out.insert(out.end(), std::begin(kSignature), std::end(kSignature));
        std::vector<std::uint8_t> ihdr;
        put_be32(ihdr, width);
        put_be32(ihdr, height);
        ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, adaptive filters, no interlace
        put_chunk(out, "IHDR", ihdr);
        for (std::size_t at = 0; at < z->size(); at += kIdat)
            put_chunk(out, "IDAT", std::span(*z).subspan(at, std::min(kIdat, z->size() - at)));
        put_chunk(out, "IEND", {});
        return out;
    } catch (const std::bad_alloc&) {
        return std::unexpected(ImageError::encoding(ImageFormat::Png, "out of memory"));
    }
}

}  // namespace mesk::io::detail
