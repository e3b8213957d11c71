/*
 * Compresses a whole buffer with a single deflate call; the text overload hands its bytes to the
 * span one.
 */
#pragma once
// Deflate data for tests that build compressed files: zlib (window bits 15),
// gzip (31) or raw (-15) streams of whole buffers.

#include <zlib.h>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace mesk::testing {

inline std::vector<std::uint8_t> deflate_stream(std::span<const std::uint8_t> in, int window_bits = MAX_WBITS,
                                                int level = 9) {
    z_stream zs{};
    if (deflateInit2(&zs, level, Z_DEFLATED, window_bits, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    // deflateBound gives the worst-case size for these settings, so one Z_FINISH call has room to
    // complete without a loop that grows the buffer.
    std::vector<std::uint8_t> out(deflateBound(&zs, static_cast<uLong>(in.size())) + 64);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    // An empty result means failure, as even empty input compresses to a few bytes.
    out.resize(rc == Z_STREAM_END ? zs.total_out : 0);
    deflateEnd(&zs);
    return out;
}

inline std::vector<std::uint8_t> deflate_stream(std::string_view in, int window_bits = MAX_WBITS, int level = 9) {
    return deflate_stream(std::span(reinterpret_cast<const std::uint8_t*>(in.data()), in.size()), window_bits, level);
}

}  // namespace mesk::testing
