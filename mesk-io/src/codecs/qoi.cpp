// QOI: encoded through the single-header qoi library, decoded here.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#define QOI_NO_STDIO
#define QOI_IMPLEMENTATION
#include <qoi.h>

#include "codecs/byte_reader.hpp"
#include "codecs/codecs.hpp"

namespace mesk::io::detail {

// Decoded here rather than by qoi.h: its decoder makes a copy of its own and
// pads a stream that ends early with the last pixel, so a few bytes could
// declare and fill hundreds of megabytes.
DecodeResult decode_qoi(Bytes data) {
    ByteReader r(data);
    auto magic = r.u32be();
    auto w = r.u32be();
    auto h = r.u32be();
    auto channels = r.u8();
    auto colorspace = r.u8();
    if (!magic || *magic != 0x716f6966u || !w || !h || *w == 0 || *h == 0 || !channels || !colorspace ||
        (*channels != 3 && *channels != 4) || *colorspace > 1)
        return std::unexpected(ImageError::decoding(ImageFormat::Qoi, "invalid QOI header"));
    // The stream closes with 8 bytes of end marker, which are never pixels.
    constexpr std::size_t kHeader = 14, kEndMarker = 8;
    if (data.size() < kHeader + kEndMarker)
        return std::unexpected(ImageError::decoding(ImageFormat::Qoi, "the stream ends before the last pixel"));
    data = data.first(data.size() - kEndMarker);
    // One byte of stream gives at most 62 pixels (a run): refuse a picture the
    // stream cannot hold before allocating it.
    const std::uint64_t pixels = static_cast<std::uint64_t>(*w) * *h;
    if (pixels > static_cast<std::uint64_t>(data.size() - kHeader) * 62)
        return std::unexpected(ImageError::decoding(ImageFormat::Qoi, "the stream ends before the last pixel"));
    auto made = make_decoded(*w, *h, SampleLayout::Rgba8);
    if (!made) return std::unexpected(made.error());
    std::uint8_t* out = made->samples.data();
    std::uint8_t index[64][4] = {};
    std::uint8_t px[4] = {0, 0, 0, 255};
    std::size_t p = kHeader;
    std::uint64_t done = 0;
    const auto remember = [&] {
        const unsigned at = (px[0] * 3u + px[1] * 5u + px[2] * 7u + px[3] * 11u) % 64u;
        std::memcpy(index[at], px, 4);
    };
    while (done < pixels) {
        if (p >= data.size())
            return std::unexpected(ImageError::decoding(ImageFormat::Qoi, "the stream ends before the last pixel"));
        const std::uint8_t b = data[p++];
        std::uint64_t repeat = 1;
        if (b == 0xfe || b == 0xff) {
            const std::size_t n = b == 0xfe ? 3 : 4;
            if (data.size() - p < n)
                return std::unexpected(ImageError::decoding(ImageFormat::Qoi, "the stream ends before the last pixel"));
            std::memcpy(px, data.data() + p, n);
            p += n;
        } else if ((b & 0xc0) == 0x00) {
            std::memcpy(px, index[b], 4);
        } else if ((b & 0xc0) == 0x40) {
            px[0] = static_cast<std::uint8_t>(px[0] + ((b >> 4) & 3) - 2);
            px[1] = static_cast<std::uint8_t>(px[1] + ((b >> 2) & 3) - 2);
            px[2] = static_cast<std::uint8_t>(px[2] + (b & 3) - 2);
        } else if ((b & 0xc0) == 0x80) {
            if (p >= data.size())
                return std::unexpected(ImageError::decoding(ImageFormat::Qoi, "the stream ends before the last pixel"));
            const std::uint8_t b2 = data[p++];
            const int dg = (b & 0x3f) - 32;
            px[0] = static_cast<std::uint8_t>(px[0] + dg - 8 + ((b2 >> 4) & 0x0f));
            px[1] = static_cast<std::uint8_t>(px[1] + dg);
            px[2] = static_cast<std::uint8_t>(px[2] + dg - 8 + (b2 & 0x0f));
        } else {
            repeat = (b & 0x3f) + 1u;
        }
        remember();
        for (const std::uint64_t end = std::min(pixels, done + repeat); done < end; ++done)
            std::memcpy(out + done * 4, px, 4);
    }
    return std::move(*made);
}

EncodeResult encode_qoi(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) {
    const qoi_desc desc{width, height, 4, QOI_SRGB};
    int len = 0;
    void* out = qoi_encode(rgba, &desc, &len);
    if (!out) return std::unexpected(ImageError::encoding(ImageFormat::Qoi, "the picture is empty or too large"));
    const auto* p = static_cast<const std::uint8_t*>(out);
    std::vector<std::uint8_t> bytes(p, p + len);
    std::free(out);
    return bytes;
}

}  // namespace mesk::io::detail
