// Radiance HDR reading. stb would do, but the Debian build of it loops forever
// on a run of length zero, which any truncated file contains; this reader
// checks every run against the row and the data left.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "codecs/byte_reader.hpp"
#include "codecs/codecs.hpp"

namespace mesk::io::detail {

namespace {

ImageError hdr_error(std::string_view what) { return ImageError::decoding(ImageFormat::Hdr, what); }

// One header line without its newline; nothing at the end of the data.
std::optional<std::string> read_line(ByteReader& r) {
    std::string line;
    for (;;) {
        auto c = r.u8();
        if (!c) return std::nullopt;
        if (*c == '\n') return line;
        if (line.size() > 4096) return std::nullopt;
        line.push_back(static_cast<char>(*c));
    }
}

void rgbe_to_float(const std::uint8_t* rgbe, float* out) {
    if (rgbe[3] == 0) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    const float f = std::ldexp(1.0f, static_cast<int>(rgbe[3]) - (128 + 8));
    for (int c = 0; c < 3; ++c) out[c] = static_cast<float>(rgbe[c]) * f;
}

}  // namespace

DecodeResult decode_hdr(Bytes data) {
    ByteReader r(data);
    auto magic = read_line(r);
    if (!magic || (!magic->starts_with("#?RADIANCE") && !magic->starts_with("#?RGBE")))
        return std::unexpected(hdr_error("missing Radiance signature"));
    for (;;) {
        auto line = read_line(r);
        if (!line) return std::unexpected(hdr_error("truncated header"));
        if (line->empty()) break;
        if (line->starts_with("FORMAT=") && *line != "FORMAT=32-bit_rle_rgbe")
            return std::unexpected(hdr_error("unsupported pixel format"));
    }
    auto resolution = read_line(r);
    long long h = 0, w = 0;
    char tail = 0;
    if (!resolution || std::sscanf(resolution->c_str(), "-Y %lld +X %lld%c", &h, &w, &tail) != 2)
        return std::unexpected(hdr_error("unsupported resolution line"));
    if (w <= 0 || h <= 0) return std::unexpected(hdr_error("empty picture"));
    if (auto size = decode_buffer_size(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h), 12); !size)
        return std::unexpected(size.error());
    // A run-length row spends at least two bytes per 127 values of each of its
    // four channels: a file shorter than that cannot hold the picture.
    if (static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) / 16 > r.remaining())
        return std::unexpected(hdr_error("the pixel data is truncated"));
    auto made = make_decoded(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h), SampleLayout::Rgb32F);
    if (!made) return std::unexpected(made.error());
    float* out = reinterpret_cast<float*>(made->samples.data());

    const auto width = static_cast<std::size_t>(w);
    std::vector<std::uint8_t> row(width * 4);
    for (long long y = 0; y < h; ++y) {
        auto head = r.take(4);
        if (!head) return std::unexpected(hdr_error("the pixel data is truncated"));
        const std::uint8_t* b = head->data();
        const bool rle = width >= 8 && width < 32768 && b[0] == 2 && b[1] == 2 && !(b[2] & 0x80);
        if (!rle) {
            // Flat RGBE pixels; the four bytes just read are the first one.
            std::memcpy(row.data(), b, 4);
            auto rest = r.take((width - 1) * 4);
            if (!rest) return std::unexpected(hdr_error("the pixel data is truncated"));
            std::memcpy(row.data() + 4, rest->data(), rest->size());
        } else {
            if ((static_cast<std::size_t>(b[2]) << 8 | b[3]) != width)
                return std::unexpected(hdr_error("scanline width does not match the picture"));
            // Each channel is stored whole, one after the other.
            for (int c = 0; c < 4; ++c) {
                std::size_t x = 0;
                while (x < width) {
                    auto count = r.u8();
                    if (!count) return std::unexpected(hdr_error("the pixel data is truncated"));
                    std::size_t n = *count > 128 ? *count - 128u : *count;
                    if (n == 0 || n > width - x) return std::unexpected(hdr_error("invalid run length"));
                    if (*count > 128) {
                        auto v = r.u8();
                        if (!v) return std::unexpected(hdr_error("the pixel data is truncated"));
                        for (std::size_t k = 0; k < n; ++k) row[(x + k) * 4 + c] = *v;
                    } else {
                        auto lit = r.take(n);
                        if (!lit) return std::unexpected(hdr_error("the pixel data is truncated"));
                        for (std::size_t k = 0; k < n; ++k) row[(x + k) * 4 + c] = (*lit)[k];
                    }
                    x += n;
                }
            }
        }
        for (std::size_t x = 0; x < width; ++x, out += 3) rgbe_to_float(row.data() + x * 4, out);
    }
    return std::move(*made);
}

}  // namespace mesk::io::detail
