// Windows icons: the directory's largest picture (then the deepest), stored
// either as an embedded PNG or as a bottom-up DIB with an AND mask. Written as
// one PNG-compressed entry, which keeps full alpha; icons are at most 256 px.
#include <cstring>

#include "codecs/byte_reader.hpp"
#include "codecs/codecs.hpp"

namespace mesk::io::detail {

namespace {

// Turns an icon or cursor file into one decoded picture, and wraps a picture as a single-entry
// icon. decode_ico walks the whole directory, keeps one entry, cuts out its bytes and hands them
// to decode_png or decode_dib according to their first eight bytes. The sizes in the directory
// only choose the entry; the embedded picture's own header sets the dimensions of the result.
// Encoding goes the other way: encode_png makes the payload and encode_ico puts 22 bytes of header
// before it.
ImageError ico_error(std::string_view what) { return ImageError::decoding(ImageFormat::Ico, what); }

// A directory record after widening: a side stored as 0 is held here as 256. The offset counts
// from the start of the file.
struct Entry {
    std::uint32_t width, height, bpp, size, offset;
};

// Sizes are checked against the remaining bytes before any pixel is read, so the loops index rows
// without bounds tests of their own. The reader must move through header, palette, colour rows and
// mask rows in that order.
DecodeResult decode_dib(Bytes dib) {
    ByteReader r(dib);
    auto header_size = r.u32le();
    auto w = r.i32le();
    auto h2 = r.i32le();
    auto planes = r.u16le();
    auto bpp = r.u16le();
    auto compression = r.u32le();
    if (!header_size || !w || !h2 || !planes || !bpp || !compression || *header_size < 40)
        return std::unexpected(ico_error("invalid bitmap header"));
    // Passes over the image size and the two resolution fields to reach the palette count.
    r.skip(12);
    auto colours_used = r.u32le();
    // Seeking by the stated header size, not by 40, also passes over the extra fields of longer
    // headers.
    if (!colours_used || !r.seek(*header_size)) return std::unexpected(ico_error("invalid bitmap header"));
    // The height covers the colour rows and the mask rows together.
    if (*w <= 0 || *h2 <= 0 || *h2 % 2 != 0) return std::unexpected(ico_error("invalid bitmap size"));
    // The casts lose nothing because both values were found positive. A 32 x 32 icon states a
    // height of 64, which becomes 32 here.
    const std::uint32_t width = static_cast<std::uint32_t>(*w);
    const std::uint32_t height = static_cast<std::uint32_t>(*h2 / 2);
    const std::uint32_t depth = *bpp;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24 && depth != 32)
        return std::unexpected(ico_error("unsupported bit depth"));
    if (*compression != 0 && !(*compression == 3 && depth == 32))
        return std::unexpected(ico_error("unsupported bitmap compression"));
    if (*compression == 3) r.skip(12);  // BI_BITFIELDS masks; icons use the standard BGRA order

    // Entries are stored as blue, green, red and a fourth byte that is not used. Those the file
    // does not supply stay zero, so a pixel that points past the palette comes out black.
    std::uint8_t palette[256][4] = {};
    if (depth <= 8) {
        // A count of zero stands for the full palette, for example 16 entries at 4 bits.
        std::uint32_t n = *colours_used ? *colours_used : (1u << depth);
        if (n > (1u << depth)) return std::unexpected(ico_error("invalid palette size"));
        for (std::uint32_t i = 0; i < n; ++i) {
            auto entry = r.take(4);
            if (!entry) return std::unexpected(ico_error("truncated palette"));
            std::memcpy(palette[i], entry->data(), 4);
        }
    }
    // Rows are padded to whole 32-bit words. Three pixels at 24 bits are 72 bits, so (72 + 31) /
    // 32 * 4 gives 12 bytes; their mask row takes 4.
    const std::uint64_t row_bytes = (static_cast<std::uint64_t>(width) * depth + 31) / 32 * 4;
    const std::uint64_t mask_row_bytes = (static_cast<std::uint64_t>(width) + 31) / 32 * 4;
    if (auto size = decode_buffer_size(width, height, 4); !size) return std::unexpected(size.error());
    if (r.remaining() < row_bytes * height) return std::unexpected(ico_error("truncated pixel data"));
    auto colour = *r.take(row_bytes * height);
    // Some writers leave the mask out of 32-bit pictures; it is optional then.
    const bool has_mask = r.remaining() >= mask_row_bytes * height;
    if (!has_mask && depth != 32) return std::unexpected(ico_error("truncated mask"));
    const std::uint8_t* mask = has_mask ? r.take(mask_row_bytes * height)->data() : nullptr;

    auto made = make_decoded(width, height, SampleLayout::Rgba8);
    if (!made) return std::unexpected(made.error());
    std::uint8_t* out = made->samples.data();
    bool any_alpha = false;
    for (std::uint32_t y = 0; y < height; ++y) {
        // The last stored row is the top of the picture, so output row 0 reads stored row height -
        // 1. The mask is flipped in the same way.
        const std::uint8_t* row = colour.data() + (height - 1 - y) * row_bytes;
        const std::uint8_t* mrow = mask ? mask + (height - 1 - y) * mask_row_bytes : nullptr;
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* px = out + (static_cast<std::size_t>(y) * width + x) * 4;
            if (depth == 32) {
                px[0] = row[x * 4 + 2];
                px[1] = row[x * 4 + 1];
                px[2] = row[x * 4];
                px[3] = row[x * 4 + 3];
                // Remembers whether the alpha channel holds anything at all, which can be known
                // only after the last pixel.
                any_alpha |= px[3] != 0;
            } else if (depth == 24) {
                px[0] = row[x * 3 + 2];
                px[1] = row[x * 3 + 1];
                px[2] = row[x * 3];
                px[3] = 255;
            } else {
                const std::uint32_t bit = x * depth;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and
                // takes the high half of the byte, while x = 1 shifts by 0 and takes the low half.
                const std::uint32_t index = (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
                px[0] = palette[index][2];
                px[1] = palette[index][1];
                px[2] = palette[index][0];
                px[3] = 255;
            }
            // A set mask bit means transparent. 32-bit pictures are left out here because their
            // own alpha takes precedence when it has any nonzero value.
            if (depth != 32 && mrow && ((mrow[x / 8] >> (7 - x % 8)) & 1)) px[3] = 0;
        }
    }
    // A 32-bit picture whose alpha is all zero is an old icon that relies on its mask.
    if (depth == 32 && !any_alpha) {
        for (std::uint32_t y = 0; y < height; ++y) {
            const std::uint8_t* mrow = mask ? mask + (height - 1 - y) * mask_row_bytes : nullptr;
            for (std::uint32_t x = 0; x < width; ++x) {
                // Without a mask every pixel becomes opaque; otherwise the picture would be wholly
                // invisible.
                const bool clear = mrow && ((mrow[x / 8] >> (7 - x % 8)) & 1);
                out[(static_cast<std::size_t>(y) * width + x) * 4 + 3] = clear ? 0 : 255;
            }
        }
    }
    return std::move(*made);
}

}  // namespace

DecodeResult decode_ico(Bytes data) {
    ByteReader r(data);
    auto reserved = r.u16le();
    auto type = r.u16le();
    auto count = r.u16le();
    if (!reserved || !type || !count || *reserved != 0 || (*type != 1 && *type != 2) || *count == 0)
        return std::unexpected(ico_error("invalid icon header"));
    // The count is at least one, so this is set by the time the loop ends.
    std::optional<Entry> best;
    for (std::uint32_t i = 0; i < *count; ++i) {
        auto raw = r.take(16);
        if (!raw) return std::unexpected(ico_error("truncated icon directory"));
        const std::uint8_t* e = raw->data();
        Entry entry{e[0] ? e[0] : 256u, e[1] ? e[1] : 256u,
                    static_cast<std::uint32_t>(e[6] | (e[7] << 8)),
                    static_cast<std::uint32_t>(e[8] | (e[9] << 8) | (e[10] << 16) | (static_cast<std::uint32_t>(e[11]) << 24)),
                    static_cast<std::uint32_t>(e[12] | (e[13] << 8) | (e[14] << 16) | (static_cast<std::uint32_t>(e[15]) << 24))};
        if (*type == 2) entry.bpp = 0;  // cursors keep the hotspot there
        const auto area = static_cast<std::uint64_t>(entry.width) * entry.height;
        // Both comparisons are strict, so of equal entries the first listed stays. The products
        // are compared before the depth: 48 x 48 at 8 bits beats 32 x 32 at 32 bits.
        if (!best || area > static_cast<std::uint64_t>(best->width) * best->height ||
            (area == static_cast<std::uint64_t>(best->width) * best->height && entry.bpp > best->bpp))
            best = entry;
    }
    // Added in 64 bits, since two large 32-bit fields could wrap round to a small sum and pass the
    // test.
    if (static_cast<std::uint64_t>(best->offset) + best->size > data.size())
        return std::unexpected(ico_error("icon entry lies outside the file"));
    const Bytes image = data.subspan(best->offset, best->size);
    static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (image.size() >= 8 && std::memcmp(image.data(), kPng, 8) == 0) {
        return decode_png(image);
    }
    return decode_dib(image);
}

EncodeResult encode_ico(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0 || width > 256 || height > 256)
        return std::unexpected(ImageError::encoding(ImageFormat::Ico, "ICO pictures are 1 to 256 pixels a side"));
    auto png = encode_png(rgba, width, height);
    if (!png) return std::unexpected(ImageError::encoding(ImageFormat::Ico, png.error().text));
    // The 6-byte file header and one 16-byte directory record start as zeros, so only the nonzero
    // fields need writing.
    std::vector<std::uint8_t> out(6 + 16);
    out[2] = 1;  // type: icon
    out[4] = 1;  // one entry
    // This pointer is valid only until out grows, so the record is filled in before the PNG is
    // appended.
    std::uint8_t* e = out.data() + 6;
    e[0] = static_cast<std::uint8_t>(width & 0xff);  // 256 is written as 0
    e[1] = static_cast<std::uint8_t>(height & 0xff);
    e[4] = 1;   // colour planes
    e[6] = 32;  // bits per pixel
    const auto size = static_cast<std::uint32_t>(png->size());
    const std::uint32_t offset = 6 + 16;
    // Both fields are little-endian: the offset 22 is written as 22, 0, 0, 0.
    for (int i = 0; i < 4; ++i) {
        e[8 + i] = static_cast<std::uint8_t>(size >> (8 * i));
        e[12 + i] = static_cast<std::uint8_t>(offset >> (8 * i));
    }
    out.insert(out.end(), png->begin(), png->end());
    return out;
}

}  // namespace mesk::io::detail
