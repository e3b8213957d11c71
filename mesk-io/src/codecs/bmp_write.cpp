// BMP writing: 32-bit BGRA with a BITMAPV4HEADER whose bit masks name the
// alpha channel, rows bottom-up. stb only reads BMP.
#include <cstring>

#include "codecs/codecs.hpp"
#include "mesk/support/numeric.hpp"

namespace mesk::io::detail {

namespace {

// Writes the low byte first whatever the machine's byte order. Nothing checks the bounds, so the
// caller keeps p inside the buffer.
void put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

EncodeResult encode_bmp(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) {
    constexpr std::uint32_t kFileHeader = 14, kInfoHeader = 108, kOffset = kFileHeader + kInfoHeader;
    // The limit leaves room for the 122 header bytes, so the whole file's size still fits its
    // 32-bit field. A 2 x 1 picture takes 8 pixel bytes and 130 in all.
    const auto pixel_bytes = checked_buffer_size(width, height, 4, 0xffffffffULL - kOffset);
    // The header holds width and height as signed numbers; a height above 0x7fffffff would read as
    // negative, which means top-down rows.
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu || !pixel_bytes)
        return std::unexpected(ImageError::encoding(ImageFormat::Bmp, "the picture is empty or too large for BMP"));
    // The vector starts zero-filled, so header fields not written below stay 0.
    std::vector<std::uint8_t> out(kOffset + static_cast<std::size_t>(*pixel_bytes));
    std::uint8_t* p = out.data();
    p[0] = 'B';
    p[1] = 'M';
    put32(p + 2, static_cast<std::uint32_t>(out.size()));
    put32(p + 10, kOffset);
    std::uint8_t* info = p + kFileHeader;
    put32(info, kInfoHeader);
    put32(info + 4, width);
    put32(info + 8, height);  // positive: bottom-up rows
    put16(info + 12, 1);      // planes
    put16(info + 14, 32);     // bits per pixel
    put32(info + 16, 3);      // BI_BITFIELDS
    put32(info + 20, static_cast<std::uint32_t>(*pixel_bytes));
    put32(info + 24, 2835);  // 72 ppi in pixels per metre
    put32(info + 28, 2835);
    // The masks apply to a pixel read as a little-endian 32-bit value, so blue, the lowest byte,
    // comes first, as the loop below stores it.
    put32(info + 40, 0x00ff0000);  // red mask
    put32(info + 44, 0x0000ff00);  // green
    put32(info + 48, 0x000000ff);  // blue
    put32(info + 52, 0xff000000);  // alpha
    put32(info + 56, 0x73524742);  // LCS_sRGB
    // BMP rows are padded to a multiple of 4 bytes, which 32-bit pixels meet without padding.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (std::uint32_t y = 0; y < height; ++y) {
        // With a height of 3, file row 0 comes from source row 2.
        const std::uint8_t* src = rgba + static_cast<std::size_t>(height - 1 - y) * row;
        std::uint8_t* dst = p + kOffset + static_cast<std::size_t>(y) * row;
        for (std::uint32_t x = 0; x < width; ++x) {
            dst[x * 4] = src[x * 4 + 2];
            dst[x * 4 + 1] = src[x * 4 + 1];
            dst[x * 4 + 2] = src[x * 4];
            dst[x * 4 + 3] = src[x * 4 + 3];
        }
    }
    return out;
}

}  // namespace mesk::io::detail
