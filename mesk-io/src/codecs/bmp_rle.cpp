// Run-length encoded BMP (RLE8 and RLE4, palette pictures stored bottom-up):
// the Debian BMP readers at hand do not decode these, and the format is fixed.
#include <algorithm>

#include "codecs/codecs.hpp"

namespace mesk::io::detail {

namespace {

std::uint32_t le(Bytes d, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(d[at + i]) << (8 * i);
    return v;
}

ImageError bad(const char* why) { return ImageError::decoding(ImageFormat::Bmp, why); }

}  // namespace

DecodeResult decode_bmp_rle(Bytes data) {
    if (data.size() < 54) return std::unexpected(bad("the header is truncated"));
    const std::uint32_t header = le(data, 14, 4);
    if (header < 40 || 14ull + header > data.size()) return std::unexpected(bad("unsupported header"));
    const auto width = static_cast<std::int32_t>(le(data, 18, 4));
    const auto height = static_cast<std::int32_t>(le(data, 22, 4));
    const std::uint32_t bits = le(data, 28, 2);
    const std::uint32_t compression = le(data, 30, 4);
    // Run-length pictures are always stored bottom-up.
    if (width <= 0 || height <= 0) return std::unexpected(bad("invalid picture size"));
    if (!((compression == 1 && bits == 8) || (compression == 2 && bits == 4)))
        return std::unexpected(bad("invalid run-length compression"));
    std::uint32_t colours = le(data, 46, 4);
    if (colours == 0 || colours > (1u << bits)) colours = 1u << bits;
    const std::size_t palette_at = 14 + header;
    if (palette_at + 4ull * colours > data.size()) return std::unexpected(bad("the palette is truncated"));
    const std::uint32_t offset = le(data, 10, 4);
    if (offset >= data.size()) return std::unexpected(bad("the pixel data is truncated"));

    // The runs are walked twice: first only to see that they reach the end of
    // the picture (a stream that stops early is damaged; one that says "end
    // of picture" early leaves the rest transparent), then to paint. A short
    // file so costs nothing of the size it declares.
    const auto w = static_cast<std::uint32_t>(width);
    const auto h = static_cast<std::uint32_t>(height);
    std::uint8_t* px = nullptr;
    std::uint32_t x = 0, row = 0;  // row counts from the bottom
    auto put = [&](std::uint32_t index) {
        if (px && x < w && row < h) {
            std::uint8_t* p = px + (static_cast<std::size_t>(h - 1 - row) * w + x) * 4;
            if (index < colours) {
                const std::size_t c = palette_at + 4ull * index;
                p[0] = data[c + 2];
                p[1] = data[c + 1];
                p[2] = data[c];
                p[3] = 255;
            }
        }
        ++x;
    };
    // True when the runs end with an end-of-picture mark or fill the last row.
    auto walk = [&]() {
        x = 0;
        row = 0;
        std::size_t at = offset;
        while (row < h) {
            if (at + 2 > data.size()) return row == h - 1 && x >= w;
            const std::uint32_t count = data[at];
            const std::uint32_t value = data[at + 1];
            at += 2;
            if (count > 0) {
                if (!px) x += std::min(count, w - std::min(x, w));
                else
                    for (std::uint32_t i = 0; i < count && x < w; ++i)
                        put(bits == 8 ? value : (i % 2 == 0 ? value >> 4 : value & 0x0F));
                continue;
            }
            if (value == 0) {  // end of line
                x = 0;
                ++row;
            } else if (value == 1) {  // end of picture
                return true;
            } else if (value == 2) {  // move right and up
                if (at + 2 > data.size()) return false;
                x += data[at];
                row += data[at + 1];
                at += 2;
            } else {  // a literal run of `value` pixels, padded to a 16-bit boundary
                const std::size_t bytes = bits == 8 ? value : (value + 1) / 2;
                if (at + bytes > data.size()) return false;
                for (std::uint32_t i = 0; i < value; ++i) {
                    if (!px) {
                        ++x;
                        continue;
                    }
                    const std::uint8_t b = data[at + (bits == 8 ? i : i / 2)];
                    put(bits == 8 ? b : (i % 2 == 0 ? b >> 4 : b & 0x0F));
                }
                at += bytes + (bytes % 2);
            }
        }
        return true;
    };
    if (!walk()) return std::unexpected(bad("the pixel data is truncated"));
    // End-of-line, end-of-picture and move marks skip whole rows in a few
    // bytes, so a stream of a dozen bytes could claim a picture of gigabytes.
    // A picture transparent but for one end-of-line mark a row still holds two
    // bytes a row: at most 16384 pixels a byte admits such pictures up to
    // 32768 pixels wide and refuses the claim before its buffer is made.
    constexpr std::uint64_t kMostPixelsPerByte = 16384;
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) >
        (data.size() - offset) * kMostPixelsPerByte)
        return std::unexpected(bad("the pixel data is too short for the picture's size"));
    auto made = make_decoded(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), SampleLayout::Rgba8);
    if (!made) return std::unexpected(made.error());
    // Pixels the runs skip stay transparent.
    px = made->samples.data();
    walk();
    return std::move(*made);
}

}  // namespace mesk::io::detail
