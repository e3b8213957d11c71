// Farbfeld: "farbfeld", width and height as big-endian u32, then 16-bit
// big-endian RGBA samples, rows top to bottom. No library offers it.
#include <cstring>

#include "codecs/byte_reader.hpp"
#include "codecs/codecs.hpp"
#include "mesk/support/numeric.hpp"
#include "sample_convert.hpp"

namespace mesk::io::detail {

DecodeResult decode_farbfeld(Bytes data) {
    if (data.size() < 16 || std::memcmp(data.data(), "farbfeld", 8) != 0)
        return std::unexpected(ImageError::decoding(ImageFormat::Farbfeld, "missing farbfeld signature"));
    ByteReader r(data);
    r.skip(8);
    const std::uint32_t w = *r.u32be();
    const std::uint32_t h = *r.u32be();
    if (auto size = decode_buffer_size(w, h, 8); !size) return std::unexpected(size.error());
    // The samples must all be there before anything is allocated for them.
    if (r.remaining() < static_cast<std::uint64_t>(w) * h * 8)
        return std::unexpected(ImageError::decoding(ImageFormat::Farbfeld, "the pixel data is truncated"));
    auto made = make_decoded(w, h, SampleLayout::Rgba8);
    if (!made) return std::unexpected(made.error());
    const std::uint8_t* src = data.data() + 16;
    std::uint8_t* dst = made->samples.data();
    const std::size_t samples = made->samples.size();
    for (std::size_t i = 0; i < samples; ++i)
        dst[i] = u16_to_u8(static_cast<std::uint16_t>((src[2 * i] << 8) | src[2 * i + 1]));
    return std::move(*made);
}

EncodeResult encode_farbfeld(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) {
    const auto samples = checked_buffer_size(width, height, 4, ~0ULL);
    if (!samples || *samples > (kMaxBufferBytes - 16) / 2)
        return std::unexpected(ImageError::encoding(ImageFormat::Farbfeld, "the picture is too large"));
    std::vector<std::uint8_t> out(16 + static_cast<std::size_t>(*samples) * 2);
    std::memcpy(out.data(), "farbfeld", 8);
    for (int i = 0; i < 4; ++i) {
        out[8 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
        out[12 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
    }
    // v * 257 widens 8 bits to 16 exactly: the high and low byte are both v.
    std::uint8_t* dst = out.data() + 16;
    for (std::size_t i = 0; i < *samples; ++i) dst[2 * i] = dst[2 * i + 1] = rgba[i];
    return out;
}

}  // namespace mesk::io::detail
