// QOI through the single-header qoi library.
#include <climits>
#include <cstdlib>
#include <cstring>

#define QOI_NO_STDIO
#define QOI_IMPLEMENTATION
#include <qoi.h>

#include "codecs/byte_reader.hpp"
#include "codecs/codecs.hpp"

namespace mesk::io::detail {

DecodeResult decode_qoi(Bytes data) {
    ByteReader r(data);
    auto magic = r.u32be();
    auto w = r.u32be();
    auto h = r.u32be();
    if (!magic || *magic != 0x716f6966u || !w || !h || *w == 0 || *h == 0)
        return std::unexpected(ImageError::decoding(ImageFormat::Qoi, "invalid QOI header"));
    if (auto size = decode_buffer_size(*w, *h, 4); !size) return std::unexpected(size.error());
    if (data.size() > static_cast<std::size_t>(INT_MAX)) return std::unexpected(ImageError::limits());
    qoi_desc desc{};
    void* pixels = qoi_decode(data.data(), static_cast<int>(data.size()), &desc, 4);
    if (!pixels) return std::unexpected(ImageError::decoding(ImageFormat::Qoi, "invalid QOI data"));
    auto made = make_decoded(desc.width, desc.height, SampleLayout::Rgba8);
    if (!made) {
        std::free(pixels);
        return std::unexpected(made.error());
    }
    std::memcpy(made->samples.data(), pixels, made->samples.size());
    std::free(pixels);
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
