// DirectDraw Surface reading: the first surface of BC1 (DXT1), BC2 (DXT2/3)
// and BC3 (DXT4/5) files, their DX10-header forms, and uncompressed RGB(A),
// luminance and alpha layouts given by bit masks. No Debian library reads DDS.
#include <bit>
#include <cstring>

#include "codecs/byte_reader.hpp"
#include "codecs/codecs.hpp"

namespace mesk::io::detail {

namespace {

ImageError dds_error(std::string_view what) { return ImageError::decoding(ImageFormat::Dds, what); }

// Packs four characters with the first in the lowest byte, so the result compares directly with a
// value from u32le: "DXT1" is 0x31545844. The array length of 5 counts the closing null and
// rejects names of other lengths at compile time.
constexpr std::uint32_t fourcc(const char (&s)[5]) {
    return static_cast<std::uint32_t>(s[0]) | (static_cast<std::uint32_t>(s[1]) << 8) |
           (static_cast<std::uint32_t>(s[2]) << 16) | (static_cast<std::uint32_t>(s[3]) << 24);
}

constexpr std::uint32_t kPfAlphaPixels = 0x1, kPfAlpha = 0x2, kPfFourCC = 0x4, kPfRgb = 0x40,
                        kPfLuminance = 0x20000;

enum class Block { Bc1, Bc2, Bc3 };

// Widens 5 and 6 bit channels to 8 by repeating their top bits in the gap, so that 0 stays 0 and
// the highest value reaches 255. A red of 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
void expand565(std::uint16_t c, std::uint8_t out[3]) {
    const unsigned r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    out[0] = static_cast<std::uint8_t>((r << 3) | (r >> 2));
    out[1] = static_cast<std::uint8_t>((g << 2) | (g >> 4));
    out[2] = static_cast<std::uint8_t>((b << 3) | (b >> 2));
}

// Decodes one 8-byte colour block into 16 RGBA pixels. BC2 and BC3 always use
// the four-colour mode.
void colour_block(const std::uint8_t* b, bool allow_transparent, std::uint8_t px[16][4]) {
    const std::uint16_t c0 = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    const std::uint16_t c1 = static_cast<std::uint16_t>(b[2] | (b[3] << 8));
    std::uint8_t pal[4][4];
    expand565(c0, pal[0]);
    expand565(c1, pal[1]);
    pal[0][3] = pal[1][3] = 255;
    // The order of the two endpoints selects the mode. Compare the packed 16-bit values, not the
    // expanded colours, since the file encodes the choice in them.
    if (c0 > c1 || !allow_transparent) {
        for (int c = 0; c < 3; ++c) {
            // The two extra colours lie a third and two thirds of the way between the endpoints,
            // and the added 1 rounds to nearest. Endpoints 255 and 0 give 170 and 85.
            pal[2][c] = static_cast<std::uint8_t>((2 * pal[0][c] + pal[1][c] + 1) / 3);
            pal[3][c] = static_cast<std::uint8_t>((pal[0][c] + 2 * pal[1][c] + 1) / 3);
        }
        pal[2][3] = pal[3][3] = 255;
    } else {
        for (int c = 0; c < 3; ++c) pal[2][c] = static_cast<std::uint8_t>((pal[0][c] + pal[1][c]) / 2);
        pal[2][3] = 255;
        // In the three-colour mode index 3 is transparent black.
        pal[3][0] = pal[3][1] = pal[3][2] = pal[3][3] = 0;
    }
    const std::uint32_t bits = b[4] | (b[5] << 8) | (b[6] << 16) | (static_cast<std::uint32_t>(b[7]) << 24);
    // Each pixel takes a 2-bit index, lowest bits first, running left to right and then down the 4
    // x 4 block.
    for (int i = 0; i < 16; ++i) std::memcpy(px[i], pal[(bits >> (2 * i)) & 3], 4);
}

// Replaces the alpha that colour_block wrote with an explicit 4-bit value a pixel, low nibble
// first. Multiplying by 17 spreads 0 to 15 evenly over 0 to 255: 8 becomes 136 and 15 becomes 255.
void bc2_alpha(const std::uint8_t* b, std::uint8_t px[16][4]) {
    for (int i = 0; i < 16; ++i) {
        const unsigned nibble = (b[i / 2] >> (4 * (i % 2))) & 15;
        px[i][3] = static_cast<std::uint8_t>(nibble * 17);
    }
}

// Replaces the alpha that colour_block wrote with values picked from an eight-entry table built
// between two endpoints.
void bc3_alpha(const std::uint8_t* b, std::uint8_t px[16][4]) {
    const unsigned a0 = b[0], a1 = b[1];
    unsigned pal[8] = {a0, a1};
    if (a0 > a1) {
        // Six steps between the endpoints, rounded to nearest: with 255 and 0, the first is (6 *
        // 255 + 3) / 7 = 219.
        for (unsigned i = 1; i < 7; ++i) pal[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
    } else {
        // When a0 is not the larger, only four steps are made and the last two entries are fixed
        // at 0 and 255, so a block can hold both extremes exactly. With 0 and 255, the first step
        // is 257 / 5 = 51.
        for (unsigned i = 1; i < 5; ++i) pal[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
        pal[6] = 0;
        pal[7] = 255;
    }
    std::uint64_t bits = 0;
    // The sixteen 3-bit indices fill 48 bits and cross byte borders, so they are gathered into one
    // number before being split.
    for (int i = 0; i < 6; ++i) bits |= static_cast<std::uint64_t>(b[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) px[i][3] = static_cast<std::uint8_t>(pal[(bits >> (3 * i)) & 7]);
}

DecodeResult decode_blocks(ByteReader& r, std::uint32_t w, std::uint32_t h, Block kind) {
    // Sizes round up to whole blocks: a 5 x 5 picture has 2 x 2 blocks, or 32 bytes of BC1.
    const std::uint64_t bw = (static_cast<std::uint64_t>(w) + 3) / 4, bh = (static_cast<std::uint64_t>(h) + 3) / 4;
    const std::uint64_t block_bytes = kind == Block::Bc1 ? 8 : 16;
    // Checked before the buffer is made, so a short file cannot cause a large allocation. It also
    // guarantees that the take below succeeds, which is why its result is used untested.
    if (r.remaining() < bw * bh * block_bytes) return std::unexpected(dds_error("truncated pixel data"));
    auto made = make_decoded(w, h, SampleLayout::Rgba8);
    if (!made) return std::unexpected(made.error());
    const std::uint8_t* src = r.take(bw * bh * block_bytes)->data();
    std::uint8_t px[16][4];
    for (std::uint64_t by = 0; by < bh; ++by)
        for (std::uint64_t bx = 0; bx < bw; ++bx, src += block_bytes) {
            if (kind == Block::Bc1) {
                colour_block(src, true, px);
            } else {
                // The colour half follows the 8 alpha bytes. It must be decoded first, because
                // colour_block sets every alpha to 255 and the alpha step then overwrites it.
                colour_block(src + 8, false, px);
                if (kind == Block::Bc2) bc2_alpha(src, px);
                else bc3_alpha(src, px);
            }
            for (int i = 0; i < 16; ++i) {
                const std::uint64_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
                // Blocks on the right and bottom edges may reach past the picture; those pixels
                // are dropped.
                if (x < w && y < h) std::memcpy(made->samples.data() + (y * w + x) * 4, px[i], 4);
            }
        }
    return std::move(*made);
}

// A channel given by a bit mask, scaled to 8 bits.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;
    // A mask of 0 leaves max at 0, and the call operator returns before dividing by it. For 0xf800
    // the shift is 11 and max is 31.
    explicit Channel(std::uint32_t m) : mask(m) {
        if (m) {
            shift = std::countr_zero(m);
            max = m >> shift;
        }
    }
    std::uint8_t operator()(std::uint32_t v, std::uint8_t missing) const {
        if (!mask) return missing;
        const std::uint64_t c = (v & mask) >> shift;
        // Adding half of max rounds to nearest: 16 out of 31 gives (4080 + 15) / 31 = 132. The
        // 64-bit product leaves room for masks up to the full 32 bits.
        return static_cast<std::uint8_t>((c * 255 + max / 2) / max);
    }
};

DecodeResult decode_masked(ByteReader& r, std::uint32_t w, std::uint32_t h, std::uint32_t bits, std::uint32_t flags,
                           std::uint32_t rm, std::uint32_t gm, std::uint32_t bm, std::uint32_t am) {
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return std::unexpected(dds_error("unsupported bit count"));
    const std::uint64_t bytes = bits / 8;
    // Rows are read back to back with no padding, so a 3 x 2 picture at 24 bits needs 18 bytes.
    if (r.remaining() < static_cast<std::uint64_t>(w) * h * bytes) return std::unexpected(dds_error("truncated pixel data"));
    auto made = make_decoded(w, h, SampleLayout::Rgba8);
    if (!made) return std::unexpected(made.error());
    const bool luminance = flags & kPfLuminance;
    const bool alpha_only = (flags & kPfAlpha) && !(flags & (kPfRgb | kPfLuminance));
    const bool has_alpha = flags & (kPfAlphaPixels | kPfAlpha);
    // The alpha mask counts only when a flag announces alpha; otherwise A has no mask and gives
    // the 255 passed as its missing value.
    const Channel R(rm), G(gm), B(bm), A(has_alpha ? am : 0);
    const std::uint8_t* src = r.take(static_cast<std::uint64_t>(w) * h * bytes)->data();
    std::uint8_t* out = made->samples.data();
    const std::size_t count = static_cast<std::size_t>(w) * h;
    for (std::size_t i = 0; i < count; ++i, src += bytes, out += 4) {
        std::uint32_t v = 0;
        for (std::uint64_t k = 0; k < bytes; ++k) v |= static_cast<std::uint32_t>(src[k]) << (8 * k);
        if (alpha_only) {
            out[0] = out[1] = out[2] = 0;
            // With no alpha mask given, the lowest byte is taken as the alpha.
            out[3] = Channel(am ? am : 0xff)(v, 255);
        } else if (luminance) {
            // The red mask describes the luminance, which is copied to all three colours.
            out[0] = out[1] = out[2] = R(v, 0);
            out[3] = A(v, 255);
        } else {
            out[0] = R(v, 0);
            out[1] = G(v, 0);
            out[2] = B(v, 0);
            out[3] = A(v, 255);
        }
    }
    return std::move(*made);
}

}  // namespace

// Reads the fixed header, then picks a block or mask decoder, which starts at the reader's
// position. Only the first surface is read; data after it is ignored.
DecodeResult decode_dds(Bytes data) {
    ByteReader r(data);
    auto magic = r.u32le();
    auto header_size = r.u32le();
    if (!magic || *magic != fourcc("DDS ") || !header_size || *header_size != 124)
        return std::unexpected(dds_error("missing DDS signature"));
    r.skip(4);  // flags
    // Height comes before width in the header.
    auto h = r.u32le();
    auto w = r.u32le();
    // The pixel format starts at byte 76; the fields between are not used.
    if (!h || !w || !r.seek(76)) return std::unexpected(dds_error("truncated header"));
    auto pf_size = r.u32le();
    auto pf_flags = r.u32le();
    auto four = r.u32le();
    auto bits = r.u32le();
    auto rm = r.u32le(), gm = r.u32le(), bm = r.u32le(), am = r.u32le();
    // The reads above are tested together here. Moving to byte 128 puts the reader at the end of
    // the header, where the pixels or the DX10 extension begin.
    if (!pf_size || !pf_flags || !four || !bits || !rm || !gm || !bm || !am || !r.seek(128))
        return std::unexpected(dds_error("truncated header"));
    if (*w == 0 || *h == 0) return std::unexpected(dds_error("empty picture"));
    // Refuses an oversized picture before the decoders multiply its dimensions.
    if (auto size = decode_buffer_size(*w, *h, 4); !size) return std::unexpected(size.error());

    if (*pf_flags & kPfFourCC) {
        std::uint32_t code = *four;
        if (code == fourcc("DX10")) {
            auto dxgi = r.u32le();
            // The extension is 20 bytes: the format just read and 16 more that are skipped, so
            // pixels start at byte 148.
            if (!dxgi || !r.skip(16)) return std::unexpected(dds_error("truncated header"));
            switch (*dxgi) {
                // The paired numbers are the plain and sRGB forms of one layout, which decode
                // alike because the samples are passed on without a colour conversion.
                case 71: case 72: return decode_blocks(r, *w, *h, Block::Bc1);
                case 74: case 75: return decode_blocks(r, *w, *h, Block::Bc2);
                case 77: case 78: return decode_blocks(r, *w, *h, Block::Bc3);
                case 28: case 29: return decode_masked(r, *w, *h, 32, kPfRgb | kPfAlphaPixels, 0xff, 0xff00, 0xff0000, 0xff000000);
                case 87: case 91: return decode_masked(r, *w, *h, 32, kPfRgb | kPfAlphaPixels, 0xff0000, 0xff00, 0xff, 0xff000000);
                // The fourth byte carries no alpha here: without the flag and mask the picture
                // comes out opaque.
                case 88: case 93: return decode_masked(r, *w, *h, 32, kPfRgb, 0xff0000, 0xff00, 0xff, 0);
                default: return std::unexpected(dds_error("unsupported DXGI format"));
            }
        }
        if (code == fourcc("DXT1")) return decode_blocks(r, *w, *h, Block::Bc1);
        if (code == fourcc("DXT2") || code == fourcc("DXT3")) return decode_blocks(r, *w, *h, Block::Bc2);
        if (code == fourcc("DXT4") || code == fourcc("DXT5")) return decode_blocks(r, *w, *h, Block::Bc3);
        return std::unexpected(dds_error("unsupported compression"));
    }
    // Reached only without a four-character code, so the masks from the header describe the
    // pixels.
    if (*pf_flags & (kPfRgb | kPfLuminance | kPfAlpha))
        return decode_masked(r, *w, *h, *bits, *pf_flags, *rm, *gm, *bm, *am);
    return std::unexpected(dds_error("unsupported pixel format"));
}

}  // namespace mesk::io::detail
