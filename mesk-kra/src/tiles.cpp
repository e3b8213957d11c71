/*
 * Reads and writes the tile files that hold a layer's or mask's pixels: a short text header, then
 * one text line per tile followed by its bytes. On the way in, read_header finds where the records
 * start, each_tile walks them, and read_tiled_layer decodes each tile and copies the part on the
 * canvas over a buffer already holding the default pixel. tiled_layer_bytes walks the same records
 * without decoding, to tell beforehand what that buffer will take, so both must agree on which
 * tiles count. On the way out, write_tiles packs 64 x 64 tiles on several threads for the layer
 * and mask writers.
 */
#include "mesk/kra/tiles.hpp"
#include "mesk/support/parallel.hpp"

#include "mesk/kra/lzf.hpp"
#include "mesk/kra/zip_reader.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/support/numeric.hpp"
#include "mesk/support/text.hpp"
#include "mesk/support/written_rows.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

namespace mesk::kra {

namespace {

// read_header looks no further than this many bytes, so a file whose DATA marker lies beyond them
// is refused as having none.
constexpr std::size_t kHeaderWindow = 2048;
// A tile larger than this is refused: real files use 64 x 64 tiles.
constexpr std::uint64_t kMaxTileBytes = 64ULL << 20;

// The fields returned are views into s, so the text must outlive them; runs of white space give no
// empty fields.
std::vector<std::string_view> split_ws(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        std::size_t b = i;
        while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        if (i > b) out.push_back(s.substr(b, i - b));
    }
    return out;
}

// The whole text must be digits after one optional plus: "+12" gives 12, while "12a", "-1", an
// empty text or a number over 64 bits gives nothing.
std::optional<std::uint64_t> parse_unsigned(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<std::int32_t> parse_signed32(std::string_view s) {
    bool neg = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        neg = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int64_t v = 0;
    for (char c : s) {
        v = v * 10 + (c - '0');
        // Checked at each digit, so a long run of digits cannot overflow v. The bound is one above
        // INT32_MAX to let -2147483648 through; the range check after the sign is applied then
        // turns down +2147483648.
        if (v > 2147483648LL) return std::nullopt;
    }
    if (neg) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(v);
}

// The tile records after the header: x, y, compression and the length of
// the data that follows; calls found(x, y, compression, payload) for each.
// Stops at the first record cut short, and says where (the decoder names it).
template <typename Found>
std::optional<std::string> each_tile(std::span<const std::uint8_t> data, std::size_t pos, Found found) {
    while (pos < data.size()) {
        const auto* begin = data.data() + pos;
        const auto* nl = static_cast<const std::uint8_t*>(std::memchr(begin, '\n', data.size() - pos));
        // Bytes left over without a line end are no record; the walk ends there without reporting
        // damage.
        if (!nl) break;
        const std::size_t line_len = static_cast<std::size_t>(nl - begin);
        // Kept in a named string because line and its fields are views into it.
        const std::string line_text = text::from_utf8_lossy(std::span(begin, line_len));
        const std::string_view line = text::trim(line_text);
        // From here pos is the first byte after the line end, which is where the tile's data
        // begins. It never passes data.size(), so the subtraction in the length check below cannot
        // wrap.
        pos += line_len + 1;
        if (line.empty()) continue;
        std::vector<std::string_view> fields;
        for (std::size_t b = 0;;) {
            auto comma = line.find(',', b);
            fields.push_back(line.substr(b, comma == std::string_view::npos ? std::string_view::npos : comma - b));
            if (comma == std::string_view::npos) break;
            b = comma + 1;
        }
        // A line with too few fields has no length to skip by, so only the line itself is passed
        // over and the next one is tried. Fields after the fourth are ignored.
        if (fields.size() < 4) continue;
        const std::int32_t tx = parse_signed32(fields[0]).value_or(0);
        const std::int32_t ty = parse_signed32(fields[1]).value_or(0);
        const std::string_view compression = text::trim(fields[2]);
        const std::uint64_t n = parse_unsigned(fields[3]).value_or(0);
        // A file cut short loses tiles: that is damage, not an empty area.
        if (n > data.size() - pos)
            return fmt::format("the tile at {},{} needs {} bytes but the data ends after {}", tx, ty, n,
                               data.size() - pos);
        const std::span<const std::uint8_t> payload(data.data() + pos, static_cast<std::size_t>(n));
        // Moved on before found is called, so a tile the callback chooses to ignore is still
        // skipped in full.
        pos += static_cast<std::size_t>(n);
        // A text from found ends the walk and becomes the result; nothing returned means go on to
        // the next record.
        if (auto stop = found(tx, ty, compression, payload)) return stop;
    }
    return std::nullopt;
}

// What the stored tiles take once placed on the canvas: for each band of
// rows they lie on, the pages of those rows under its tiles, at most the
// rows themselves.
std::uint64_t covered_bytes(std::span<const std::uint8_t> data, std::size_t data_start, std::uint32_t width,
                            std::uint32_t height, std::uint64_t channels, std::uint64_t tile_w, std::uint64_t tile_h,
                            std::int32_t x_offset, std::int32_t y_offset) {
    const std::uint64_t row_bytes = std::uint64_t{width} * channels;
    // Damage ends this walk early without being reported: the tiles before it are counted, and
    // read_tiled_layer is the one that names it.
    std::map<std::int64_t, std::uint64_t> bands;  // tiles placed on the canvas, by their first row
    (void)each_tile(data, data_start,
                    [&](std::int32_t tx, std::int32_t ty, std::string_view compression,
                        std::span<const std::uint8_t> payload) -> std::optional<std::string> {
                        // Left out because read_tiled_layer places nothing for such a record
                        // either.
                        if (compression == "LZF" && payload.empty()) return std::nullopt;
                        // Added in 64 bits, as a tile position and an offset near the 32-bit
                        // limits would overflow together.
                        const std::int64_t x = std::int64_t{tx} + x_offset, y = std::int64_t{ty} + y_offset;
                        const auto w = static_cast<std::int64_t>(tile_w), h = static_cast<std::int64_t>(tile_h);
                        // Counts a tile if at least one of its pixels lands on the canvas. The key
                        // is the unclipped first row, which may be negative; tiles sharing it form
                        // one band.
                        if (x + w > 0 && x < width && y + h > 0 && y < height) ++bands[y];
                        return std::nullopt;
                    });
    const std::uint64_t tile_row =
        memory::written_rows_bytes(row_bytes, std::min<std::uint64_t>(tile_w, width) * channels, 1);
    std::uint64_t total = 0;
    for (const auto& [y, tiles] : bands) {
        // Only the band's rows on the canvas count: with tiles 64 high on a canvas of 100 rows, a
        // band at 64 has 36 rows and one at -10 has 54.
        const std::int64_t y0 = std::max<std::int64_t>(y, 0);
        const std::int64_t y1 = std::min<std::int64_t>(y + static_cast<std::int64_t>(tile_h), height);
        // The division comes first so that tiles * tile_row is worked out only when it cannot
        // exceed a full row, and so cannot overflow however many records a file repeats.
        const std::uint64_t per_row =
            tiles > row_bytes / std::max<std::uint64_t>(tile_row, 1) ? row_bytes : tiles * tile_row;
        total += std::min(per_row, row_bytes) * static_cast<std::uint64_t>(y1 - y0);
    }
    // Bands may overlap when tiles do not sit on a regular grid, so the sum is held to the size of
    // the whole canvas.
    return std::min(total, row_bytes * height);
}

// The header of a tile file: tile size, pixel size and where the tile
// records start.
struct TileHeader {
    // These values stand when the header lacks the line; pixel_size is in bytes and also gives the
    // number of byte planes in a tile.
    std::uint64_t tile_w = 64, tile_h = 64, pixel_size = 4;
    std::size_t data_start = 0;
};

// Reads "NAME value" lines until one that contains DATA, which ends the header. Names it does not
// know are passed over, and a value that does not parse falls back to the default for its field.
std::expected<TileHeader, std::string> read_header(std::span<const std::uint8_t> data) {
    const std::size_t window_len = std::min(data.size(), kHeaderWindow);
    const std::string_view raw_window(reinterpret_cast<const char*>(data.data()), window_len);
    // The lines are read from this cleaned copy, but the offset of the tile data is taken from
    // raw_window, since replacing invalid bytes can shift positions.
    const std::string header = text::from_utf8_lossy(raw_window);

    TileHeader h;
    bool found_data = false;
    for (std::size_t pos = 0; pos <= header.size() && !found_data;) {
        auto nl = header.find('\n', pos);
        std::string_view line = std::string_view(header).substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        // Going one past the end after the last line is what ends the loop; header.size() itself
        // would give one more, empty line.
        pos = nl == std::string::npos ? header.size() + 1 : nl + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto tokens = split_ws(text::trim(line));
        if (tokens.size() >= 2) {
            auto set = [&](std::uint64_t& field, std::uint64_t fallback) {
                auto v = parse_unsigned(tokens[1]);
                field = v ? *v : fallback;
            };
            if (tokens[0] == "TILEWIDTH") set(h.tile_w, 64);
            else if (tokens[0] == "TILEHEIGHT") set(h.tile_h, 64);
            else if (tokens[0] == "PIXELSIZE") set(h.pixel_size, 4);
        }
        if (line.find("DATA") != std::string_view::npos) found_data = true;
    }
    const auto marker = raw_window.find("DATA");
    if (!found_data || data.size() < 4 || marker == std::string_view::npos)
        return std::unexpected(std::string("DATA marker not found"));
    // Stands only if no line end follows the marker inside the window. For a file that fits in the
    // window this lies past its end, so each_tile finds no records.
    h.data_start = window_len + 1;
    if (auto nl = raw_window.find('\n', marker); nl != std::string_view::npos) h.data_start = nl + 1;
    return h;
}

// The bytes of one pixel of a tile colour named by its colour space.
std::uint64_t named_pixel_size(kra_import::TileColour colour) {
    using C = kra_import::TileColour;
    switch (colour) {
        case C::Gray16:
        case C::GrayF16: return 4;
        case C::GrayF32:
        case C::RgbaF16: return 8;
        case C::RgbaF32: return 16;
        case C::BySize: break;
    }
    // BySize fixes no size of its own: there the PIXELSIZE of the header decides, so callers test
    // for it before using this number.
    return 0;
}

// Two bytes a pixel are Krita's 8-bit grey with alpha (a layer converted to
// grey inside a colour document): planes grey, alpha. A named colour places
// tiles of its own pixel size only.
bool tiles_placeable(const TileHeader& h, kra_import::TileFormat format) {
    if (format.colour != kra_import::TileColour::BySize) return h.pixel_size == named_pixel_size(format.colour);
    return h.pixel_size == 1 || h.pixel_size == 2 || h.pixel_size == 4 || h.pixel_size == 8;
}

// Splits the 16 bits into sign, 5 bits of exponent and 10 of mantissa. 0x3C00 has exponent 15 and
// mantissa 0, so 1024 times 2 to the -10 gives 1.0; the 1024 is the leading bit that is not
// stored. Exponent 0 has no such bit, so 0x0001 gives 2 to the -24.
float half_to_float(std::uint16_t h) {
    const int exponent = (h >> 10) & 0x1F;
    const auto mantissa = static_cast<float>(h & 0x3FF);
    float v = 0.0f;
    if (exponent == 0) v = std::ldexp(mantissa, -24);
    else if (exponent == 31)
        v = mantissa != 0.0f ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
    else v = std::ldexp(mantissa + 1024.0f, exponent - 25);
    return (h & 0x8000) != 0 ? -v : v;
}

// A sample of 0..1 as 8 bits, rounded; below 0 gives 0, 1 and above (and
// NaN) 255, as the picture decoders take floats.
std::uint8_t unit_to_u8(float v) {
    // Written as a negated comparison because each comparison with NaN is false, which sends NaN
    // this way and keeps it from lround. Below it, 0.5 gives 127.5 and rounds to 128.
    if (!(v < 1.0f)) return 255;
    return static_cast<std::uint8_t>(std::lround(std::fmax(v, 0.0f) * 255.0f));
}

// Linear light encoded with the sRGB curve, as 8-bit pixels hold colour.
float linear_to_srgb(float v) {
    // The negated test also catches NaN, which is handed on for unit_to_u8 to turn into 255. Small
    // and negative values take the straight part of the curve, so pow never sees a negative base.
    // Linear 0.5 gives about 0.735, which is 188 in 8 bits.
    if (!(v > 0.0031308f)) return std::isnan(v) ? v : 12.92f * v;
    return 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

std::uint8_t colour_to_u8(float v, bool linear) { return unit_to_u8(linear ? linear_to_srgb(v) : v); }

// Every half float's 8-bit colour (linear or as it stands) and alpha, worked
// out once.
struct HalfTables {
    // Indexed by the raw 16 bits of the half float, so a lookup needs no range check.
    std::array<std::uint8_t, 65536> linear{}, direct{};
    HalfTables() {
        for (std::uint32_t h = 0; h < 65536; ++h) {
            const float v = half_to_float(static_cast<std::uint16_t>(h));
            linear[h] = colour_to_u8(v, true);
            direct[h] = colour_to_u8(v, false);
        }
    }
};
const HalfTables& half_tables() {
    // Built on the first call and shared from then on; the language makes this safe when several
    // threads call first at once, and the tables are not changed afterwards.
    static const HalfTables tables;
    return tables;
}

// Put together byte by byte, so the result does not depend on the byte order of the machine or on
// the alignment of b.
std::uint16_t u16_at(const std::uint8_t* b) { return static_cast<std::uint16_t>(b[0] | (b[1] << 8)); }
float f32_at(const std::uint8_t* b) {
    std::uint32_t bits = 0;
    for (int i = 3; i >= 0; --i) bits = (bits << 8) | b[i];
    return std::bit_cast<float>(bits);
}

// One pixel of a named tile colour (its bytes as stored, little-endian) as
// straight RGBA8.
void named_pixel(kra_import::TileFormat format, const std::uint8_t* b, std::uint8_t* out) {
    using C = kra_import::TileColour;
    const HalfTables& half = half_tables();
    const auto& colour_table = format.linear ? half.linear : half.direct;
    switch (format.colour) {
        case C::Gray16: {
            const float v = static_cast<float>(u16_at(b)) / 65535.0f;
            // 65535 is 255 * 257, so adding 128 and dividing by 257 rounds 16 bits to the nearest
            // 8-bit value: 128 gives 0, 129 gives 1 and 65535 gives 255. Linear grey goes through
            // the curve as a float instead.
            out[0] = out[1] = out[2] =
                format.linear ? colour_to_u8(v, true) : static_cast<std::uint8_t>((u16_at(b) + 128u) / 257u);
            out[3] = static_cast<std::uint8_t>((u16_at(b + 2) + 128u) / 257u);
            return;
        }
        case C::GrayF16:
            out[0] = out[1] = out[2] = colour_table[u16_at(b)];
            // Alpha is coverage and not light, so it takes the direct table even when the colour
            // is linear.
            out[3] = half.direct[u16_at(b + 2)];
            return;
        case C::GrayF32:
            out[0] = out[1] = out[2] = colour_to_u8(f32_at(b), format.linear);
            out[3] = unit_to_u8(f32_at(b + 4));
            return;
        case C::RgbaF16:
            for (int c = 0; c < 3; ++c) out[c] = colour_table[u16_at(b + 2 * c)];
            out[3] = half.direct[u16_at(b + 6)];
            return;
        case C::RgbaF32:
            for (int c = 0; c < 3; ++c) out[c] = colour_to_u8(f32_at(b + 4 * c), format.linear);
            out[3] = unit_to_u8(f32_at(b + 12));
            return;
        // Leaves out untouched, so callers must not come here with BySize.
        case C::BySize: break;
    }
}

// Whether the default pixel writes anything: zero is what fresh pages hold
// already, and writing it would make every page of an empty layer.
bool fills(const TileHeader& h, std::optional<std::uint32_t> default_pixel) {
    // A one-byte layer is filled from the low byte alone, so a value such as 0xFF000000 would
    // write only zeros there and counts as no fill.
    return default_pixel && (h.pixel_size == 1 ? (*default_pixel & 0xFF) != 0 : *default_pixel != 0);
}

}  // namespace

namespace kra_import {

// The 8-bit and 16-bit integer spaces share BySize, because the header's pixel size is enough to
// tell their layouts apart. Half and full floats need a name: four bytes could be BGRA or two half
// floats. A space not listed gives nothing.
std::optional<TileColour> tile_colour(std::string_view space) {
    if (space.empty() || space == "RGBA" || space == "RGB" || space == "RGBA16" || space == "RGB16" || space == "GRAYA")
        return TileColour::BySize;
    if (space == "GRAYAU16" || space == "GRAYA16") return TileColour::Gray16;
    if (space == "GRAYAF16") return TileColour::GrayF16;
    if (space == "GRAYAF32") return TileColour::GrayF32;
    if (space == "RGBAF16") return TileColour::RgbaF16;
    if (space == "RGBAF32") return TileColour::RgbaF32;
    return std::nullopt;
}

// Judges the profile by the first grey or red tone curve in its tag table; green and blue are not
// looked at. Nothing is returned when there is no such tag or the data ends too early, which is
// different from false, a curve that was read and is not linear.
std::optional<bool> icc_tone_is_linear(std::span<const std::uint8_t> icc) {
    const auto be32 = [&](std::size_t at) -> std::optional<std::uint32_t> {
        // The position is compared first, as the subtraction would wrap for one past the end.
        if (at > icc.size() || icc.size() - at < 4) return std::nullopt;
        return static_cast<std::uint32_t>(icc[at]) << 24 | static_cast<std::uint32_t>(icc[at + 1]) << 16 |
               static_cast<std::uint32_t>(icc[at + 2]) << 8 | icc[at + 3];
    };
    const auto tag = [](const char(&name)[5]) {
        return static_cast<std::uint32_t>(name[0]) << 24 | static_cast<std::uint32_t>(name[1]) << 16 |
               static_cast<std::uint32_t>(name[2]) << 8 | static_cast<std::uint32_t>(name[3]);
    };
    const auto count = be32(128);
    if (!count) return std::nullopt;
    // The tag table: signature, offset and size of each tag, after the 128-byte header.
    for (std::uint64_t i = 0; i < *count && 132 + 12 * i + 12 <= icc.size(); ++i) {
        // The loop is bounded by the profile's real size as well as by its stated count, so a
        // count that is too large ends at the last whole entry.
        const std::size_t entry = 132 + static_cast<std::size_t>(12 * i);
        const auto sig = be32(entry);
        if (sig != tag("kTRC") && sig != tag("rTRC")) continue;
        const auto offset = be32(entry + 4);
        const auto type = offset ? be32(*offset) : std::nullopt;
        if (!type) return std::nullopt;
        if (*type == tag("curv")) {
            // No entries is the identity; one is a gamma in 8.8 fixed point.
            const auto entries = be32(static_cast<std::size_t>(*offset) + 8);
            if (!entries) return std::nullopt;
            if (*entries == 0) return true;
            // A curve with more than one entry is a sampled table. It is taken as not linear
            // without looking at its points, even if they happen to lie on a straight line.
            if (*entries != 1) return false;
            const std::size_t at = static_cast<std::size_t>(*offset) + 12;
            if (at > icc.size() || icc.size() - at < 2) return std::nullopt;
            // 1.0 in 8.8 fixed point is the bytes 1 and 0; a gamma even slightly off, such as 1
            // and 1, is not linear.
            return icc[at] == 1 && icc[at + 1] == 0;
        }
        if (*type == tag("para")) {
            // A plain power (function 0) of gamma 1, in 16.16 fixed point.
            const auto function = be32(static_cast<std::size_t>(*offset) + 8);
            const auto gamma = be32(static_cast<std::size_t>(*offset) + 12);
            if (!function || !gamma) return std::nullopt;
            // The function number is the upper 16 bits of its word, hence the shift.
            return (*function >> 16) == 0 && *gamma == 0x10000;
        }
        return false;
    }
    return std::nullopt;
}

// Packs the pixel as 0xAARRGGBB whatever its stored layout, the form read_tiled_layer unpacks
// again. A length that fits no layout gives nothing, and a named colour accepts only its own size.
std::optional<std::uint32_t> default_pixel_from_bytes(std::span<const std::uint8_t> b, TileFormat format) {
    if (format.colour != TileColour::BySize) {
        if (b.size() != named_pixel_size(format.colour)) return std::nullopt;
        std::uint8_t px[4];
        named_pixel(format, b.data(), px);
        // named_pixel gives R, G, B, A, so red and blue trade places on the way into the packed
        // form.
        return static_cast<std::uint32_t>(px[2]) | (static_cast<std::uint32_t>(px[1]) << 8) |
               (static_cast<std::uint32_t>(px[0]) << 16) | (static_cast<std::uint32_t>(px[3]) << 24);
    }
    if (b.size() == 1) return b[0];  // a mask or selection: one byte a pixel
    // The multiplication copies the grey into all three colours: grey 0x80 with alpha 0xFF gives
    // 0xFF808080.
    if (b.size() == 2)               // grey and alpha
        return static_cast<std::uint32_t>(b[0]) * 0x010101u | (static_cast<std::uint32_t>(b[1]) << 24);
    if (b.size() == 4)
        return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
               (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    // Four 16-bit samples, B, G, R, A, low byte first: the odd bytes are the high halves, and they
    // are kept without rounding, just as the tiles of such a layer are read.
    if (b.size() == 8)
        return static_cast<std::uint32_t>(b[1]) | (static_cast<std::uint32_t>(b[3]) << 8) |
               (static_cast<std::uint32_t>(b[5]) << 16) | (static_cast<std::uint32_t>(b[7]) << 24);
    return std::nullopt;
}

// A missing entry, one that cannot be read and one of an unsuitable length all give nothing, and
// the layer then starts from zeros.
std::optional<std::uint32_t> read_default_pixel(ZipReader& archive, std::string_view name, TileFormat format) {
    const std::string suffix = std::string(name) + ".defaultpixel";
    const std::string* entry = archive.find_suffix(suffix);
    if (!entry) return std::nullopt;
    auto bytes = archive.read(*entry, 64);
    if (!bytes) return std::nullopt;
    return default_pixel_from_bytes(*bytes, format);
}

// Follows the decisions of read_tiled_layer, so a change to what is filled or placed there has to
// be made here too. Nothing is returned for a header, colour or canvas size that read_tiled_layer
// refuses.
std::optional<std::uint64_t> tiled_layer_bytes(std::span<const std::uint8_t> data, std::uint32_t width,
                                               std::uint32_t height, std::int32_t x_offset, std::int32_t y_offset,
                                               std::optional<std::uint32_t> default_pixel, TileFormat format) {
    const auto h = read_header(data);
    if (!h) return std::nullopt;
    if (format.colour != TileColour::BySize && !tiles_placeable(*h, format)) return std::nullopt;
    const std::uint64_t channels = h->pixel_size == 1 ? 1 : 4;
    const auto whole = checked_buffer_size(width, height, channels);
    if (!whole) return std::nullopt;
    // Tested before the pixel size, because a default pixel is written over the whole canvas even
    // when the tiles themselves cannot be placed.
    if (fills(*h, default_pixel)) return *whole;
    if (!tiles_placeable(*h, format)) return 0;
    return covered_bytes(data, h->data_start, width, height, channels, h->tile_w, h->tile_h, x_offset, y_offset);
}

// Gives one byte a pixel for one-byte tiles and straight RGBA8 for the others. Where tiles
// overlap, the later record wins. Damage in a single tile fails the whole layer.
std::expected<PixelBytes, std::string> read_tiled_layer(std::span<const std::uint8_t> data, std::uint32_t width,
                                                        std::uint32_t height, std::int32_t x_offset,
                                                        std::int32_t y_offset,
                                                        std::optional<std::uint32_t> default_pixel, TileFormat format) {
    const auto head = read_header(data);
    if (!head) return std::unexpected(head.error());
    const auto [tile_w, tile_h, pixel_size, data_start] = *head;
    const bool named = format.colour != TileColour::BySize;
    // A size that does not fit a named colour is an error, while an unknown size without a name
    // only leaves the tiles unplaced and the canvas at its default.
    if (named && !tiles_placeable(*head, format))
        return std::unexpected(fmt::format("its pixels of {} bytes do not fit its colour space, which has {}",
                                           pixel_size, named_pixel_size(format.colour)));

    const std::uint64_t out_channels = pixel_size == 1 ? 1 : 4;
    const auto out_size = checked_buffer_size(width, height, out_channels);
    if (!out_size) return std::unexpected(fmt::format("KRA layer of {}x{} pixels is too large", width, height));
    const bool placeable = tiles_placeable(*head, format);
    const auto tile_pixels = checked_mul(tile_w, tile_h);
    const auto tile_bytes = tile_pixels ? checked_mul(*tile_pixels, pixel_size) : std::nullopt;
    // The limit applies only to tiles that will be decoded, since no tile buffer is made for the
    // others. A product that overflows is refused here too, so tile_pixels and tile_bytes hold
    // values wherever they are used below.
    if (placeable && (!tile_bytes || *tile_bytes > kMaxTileBytes))
        return std::unexpected(fmt::format("KRA tile of {}x{} pixels is too large", tile_w, tile_h));
    const bool fill = fills(*head, default_pixel);
    PixelBytes out;
    try {
        out.assign(static_cast<std::size_t>(*out_size), 0);
    } catch (const std::bad_alloc&) {
        return std::unexpected(fmt::format("KRA layer of {}x{} pixels is too large", width, height));
    }
    // Places no stored tile covers take the default pixel.
    if (fill) {
        const std::uint32_t d = *default_pixel;
        if (out_channels == 1) {
            std::fill(out.begin(), out.end(), static_cast<std::uint8_t>(d & 0xFF));
        } else {
            // Unpacks 0xAARRGGBB into the order of the output: 0xFF3366CC becomes 33 66 CC FF.
            const std::uint8_t px[4] = {static_cast<std::uint8_t>(d >> 16), static_cast<std::uint8_t>(d >> 8),
                                        static_cast<std::uint8_t>(d), static_cast<std::uint8_t>(d >> 24)};
            for (std::size_t i = 0; i + 4 <= out.size(); i += 4) std::memcpy(out.data() + i, px, 4);
        }
    }

    // One buffer serves all the tiles in turn, so each record has to overwrite it in full or clear
    // it first.
    std::vector<std::uint8_t> tile;
    if (placeable) tile.resize(static_cast<std::size_t>(*tile_bytes));

    auto damage = each_tile(
        data, data_start,
        [&](std::int32_t tx, std::int32_t ty, std::string_view compression,
            std::span<const std::uint8_t> payload) -> std::optional<std::string> {
            // An empty LZF record keeps the default pixel. It must return before the flag byte is
            // read, as there is none.
            if (compression == "LZF" && payload.empty()) return std::nullopt;
            // Also keeps the code below from using tile_pixels when the size of the tile did not
            // fit. The walk itself goes on, so a record cut short is still reported.
            if (!placeable) return std::nullopt;  // decoded tiles of other pixel sizes are never placed
            if (compression == "LZF") {
                // The flag byte: 0 a tile stored as it is (it did not compress),
                // 1 an LZF tile, 2 and up one whose planes hold differences.
                const std::uint8_t flag = payload[0];
                const auto body = payload.subspan(1);
                if (flag == 0) {
                    if (body.size() != tile.size())
                        return fmt::format("the tile at {},{} holds {} bytes where {} are stored", tx, ty, body.size(),
                                           tile.size());
                    if (!tile.empty()) std::memcpy(tile.data(), body.data(), tile.size());
                } else if (auto ok = lzf_decode_exact(body, tile); !ok) {
                    return fmt::format("the tile at {},{}: {}", tx, ty, ok.error());
                }
                // Each plane after its first byte holds differences from the byte before, so a
                // running sum restores it, wrapping at 256: 10, 5, 250 becomes 10, 15, 9. The sum
                // starts afresh in each plane but runs on across rows.
                if (flag >= 2 && *tile_pixels >= 2) {
                    for (std::uint64_t p = 0; p < pixel_size; ++p) {
                        std::uint8_t* plane = tile.data() + p * *tile_pixels;
                        for (std::uint64_t k = 1; k < *tile_pixels; ++k)
                            plane[k] = static_cast<std::uint8_t>(plane[k] + plane[k - 1]);
                    }
                }
            } else {
                // Other compression names are taken as plain bytes. A payload shorter than the
                // tile leaves the rest zero and not the previous tile's data; a longer one is cut.
                std::fill(tile.begin(), tile.end(), 0);
                // A tile of no pixels has no buffer: memcpy must not see its null pointer.
                if (const std::size_t n = std::min<std::size_t>(payload.size(), tile.size()); n > 0)
                    std::memcpy(tile.data(), payload.data(), n);
            }
            if (tile_w == 0 || tile_h == 0) return std::nullopt;
            const std::uint8_t* planes = tile.data();
            const std::uint64_t tp = *tile_pixels;
            // Only the rows and columns that land on the canvas.
            const std::int64_t base_x = static_cast<std::int64_t>(tx) + x_offset;
            const std::int64_t base_y = static_cast<std::int64_t>(ty) + y_offset;
            // Clips the tile to the canvas: at base_y -10 the rows start at 10, and at base_y 64
            // on a canvas 100 high they end at 36. A tile wholly outside gets an end at or before
            // its start, so the loops do not run.
            const std::int64_t r0 = std::max<std::int64_t>(0, -base_y);
            const std::int64_t r1 =
                std::min<std::int64_t>(static_cast<std::int64_t>(tile_h), static_cast<std::int64_t>(height) - base_y);
            const std::int64_t c0 = std::max<std::int64_t>(0, -base_x);
            const std::int64_t c1 =
                std::min<std::int64_t>(static_cast<std::int64_t>(tile_w), static_cast<std::int64_t>(width) - base_x);
            for (std::int64_t r = r0; r < r1; ++r) {
                const std::uint64_t Y = static_cast<std::uint64_t>(base_y + r);
                for (std::int64_t c = c0; c < c1; ++c) {
                    const std::uint64_t X = static_cast<std::uint64_t>(base_x + c);
                    // The pixel's place within one plane. A tile stores all first bytes, then all
                    // second bytes and so on, so byte j of this pixel is at j * tp + k.
                    const std::uint64_t k = static_cast<std::uint64_t>(r) * tile_w + static_cast<std::uint64_t>(c);
                    const std::uint64_t idx = Y * width + X;
                    if (named) {
                        // Gathers the pixel's scattered bytes back into stored order for
                        // named_pixel. Sixteen is enough for the largest named pixel, RgbaF32, and
                        // the size was checked against the name above.
                        std::uint8_t stored[16];
                        for (std::uint64_t j = 0; j < pixel_size; ++j) stored[j] = planes[j * tp + k];
                        named_pixel(format, stored, out.data() + idx * 4);
                    } else if (pixel_size == 1) {
                        out[idx] = planes[k];
                    } else if (pixel_size == 2) {
                        std::uint8_t* px = out.data() + idx * 4;
                        px[0] = px[1] = px[2] = planes[k];
                        px[3] = planes[tp + k];
                    } else if (pixel_size == 4) {
                        std::uint8_t* px = out.data() + idx * 4;
                        // Planes are stored B, G, R, A and the output is R, G, B, A.
                        px[0] = planes[2 * tp + k];
                        px[1] = planes[1 * tp + k];
                        px[2] = planes[0 * tp + k];
                        px[3] = planes[3 * tp + k];
                    } else {
                        std::uint8_t* px = out.data() + idx * 4;
                        // Planes come in pairs, low byte then high byte of each 16-bit sample, so
                        // 1, 3, 5 and 7 are the high bytes of B, G, R and A. The low bytes are
                        // dropped: 0x80FF becomes 0x80.
                        px[0] = planes[5 * tp + k];
                        px[1] = planes[3 * tp + k];
                        px[2] = planes[1 * tp + k];
                        px[3] = planes[7 * tp + k];
                    }
                }
            }
            return std::nullopt;
        });
    if (damage) return std::unexpected(std::move(*damage));
    return out;
}

}  // namespace kra_import

namespace kra_export {

namespace {

// Each row of tiles is packed on its own on the pool's threads; the rows are
// joined in order, so the bytes are the same as packing them one by one.
template <typename ValueAt, typename Keep>
std::vector<std::uint8_t> write_tiles(std::uint32_t width, std::uint32_t height, unsigned planes, ValueAt value_at,
                                      Keep keep) {
    // The header below spells the tile size out as 64, so both must change together.
    constexpr std::uint32_t T = 64;
    struct Row {
        std::vector<std::uint8_t> body;
        std::size_t count = 0;
    };
    // Rounded up so a last partial row gets its tiles: a height of 100 gives 2 rows, a height of 0
    // none.
    std::vector<Row> rows((height + T - 1) / T);
    // Each call writes only to its own Row and its own tile buffer, so no lock is needed. value_at
    // and keep run on several threads at once and must therefore only read what they share.
    parallel::parallel_for_each(0, rows.size(), [&](std::size_t row) {
        const auto ty = static_cast<std::uint32_t>(row * T);
        Row& out = rows[row];
        std::vector<std::uint8_t> tile(static_cast<std::size_t>(T) * T * planes);
        for (std::uint32_t tx = 0; tx < width; tx += T) {
            // Only a tile past the right or bottom edge keeps bytes not written below.
            if (width - tx < T || height - ty < T) std::fill(tile.begin(), tile.end(), 0);
            // Set by the first canvas pixel that keep accepts; padding past the edge has no say. A
            // tile that stays unwanted is not stored, and a reader shows the default pixel there,
            // so keep must reject only what that default already gives.
            bool wanted = false;
            for (std::uint32_t r = 0; r < T && ty + r < height; ++r) {
                for (std::uint32_t c = 0; c < T && tx + c < width; ++c) {
                    // value_at has to set the first planes bytes and may leave the others unset,
                    // so keep must look at no more than those.
                    std::uint8_t v[4];
                    value_at(tx + c, ty + r, v);
                    const std::size_t k = static_cast<std::size_t>(r) * T + c;
                    for (unsigned p = 0; p < planes; ++p) tile[p * T * T + k] = v[p];
                    wanted = wanted || keep(v);
                }
            }
            if (!wanted) continue;
            // The length in the record's line counts the flag byte as well as the packed data,
            // hence the added 1; without it a reader would lose its place at the next record.
            auto packed = lzf_compress(tile);
            const std::string line = fmt::format("{},{},LZF,{}\n", tx, ty, packed.size() + 1);
            out.body.insert(out.body.end(), line.begin(), line.end());
            // The flag for an LZF tile without differences, which read_tiled_layer decodes and
            // uses as it is.
            out.body.push_back(1);
            out.body.insert(out.body.end(), packed.begin(), packed.end());
            ++out.count;
        }
    });
    std::size_t count = 0, bytes = 0;
    for (const Row& r : rows) count += r.count, bytes += r.body.size();
    // The pixel size equals the number of planes, as each plane holds one byte of a pixel. The
    // count is known only once all rows are packed, so the header is made last.
    const std::string head = fmt::format("VERSION 2\nTILEWIDTH 64\nTILEHEIGHT 64\nPIXELSIZE {}\nDATA {}\n", planes, count);
    std::vector<std::uint8_t> out;
    out.reserve(head.size() + bytes);
    out.insert(out.end(), head.begin(), head.end());
    for (Row& r : rows) {
        out.insert(out.end(), r.body.begin(), r.body.end());
        // Swapping with an empty vector gives the row's memory back at once, where clear would
        // hold on to it until the end.
        std::vector<std::uint8_t>().swap(r.body);
    }
    return out;
}

}  // namespace

// A tile is left out only if all its pixels are fully transparent. One pixel with some alpha keeps
// the whole tile, including the colours under its transparent pixels.
std::vector<std::uint8_t> write_paint_layer_tiles(const protocol::Layer& layer) {
    const auto& px = layer.pixels;
    const std::uint64_t need = static_cast<std::uint64_t>(layer.width) * layer.height * 4;
    // With a height of 0 the result is still a valid file: a header with a count of 0. The check
    // also keeps the pixel reads below inside the buffer.
    const std::uint32_t height = px.size() >= need ? layer.height : 0;  // a short buffer writes no tiles
    return write_tiles(
        layer.width, height, 4,
        [&](std::uint32_t x, std::uint32_t y, std::uint8_t v[4]) {
            const std::size_t o = (static_cast<std::size_t>(y) * layer.width + x) * 4;
            v[0] = px[o + 2];  // planes B, G, R, A
            v[1] = px[o + 1];
            v[2] = px[o + 0];
            v[3] = px[o + 3];
        },
        [](const std::uint8_t v[4]) { return v[3] != 0; });
}

// Tiles holding only the mask's default value are left out, so the default pixel stored with this
// mask has to be that same value for them to read back.
std::vector<std::uint8_t> write_mask_tiles(const protocol::Layer& layer, std::span<const std::uint8_t> mask) {
    const std::uint8_t def = layer.mask_default_color;
    return write_tiles(
        layer.width, layer.height, 1,
        [&](std::uint32_t x, std::uint32_t y, std::uint8_t v[4]) {
            // Pixels outside the mask's bounds, or past the end of a mask that is too short, keep
            // this value.
            std::uint8_t value = def;
            if (layer.mask_bounds) {
                const auto& b = *layer.mask_bounds;
                const std::int64_t X = x, Y = y;
                if (X >= b.left && X < b.right && Y >= b.top && Y < b.bottom) {
                    // The mask's rows are as wide as its bounds, not the layer: with left 10,
                    // right 110 and top 20, the pixel at 12, 21 is at 1 * 100 + 2 = 102.
                    const std::uint64_t idx = static_cast<std::uint64_t>(Y - b.top) * static_cast<std::uint64_t>(b.right - b.left) +
                                              static_cast<std::uint64_t>(X - b.left);
                    if (idx < mask.size()) value = mask[idx];
                }
            } else {
                // Without bounds the mask is taken to cover the layer from its top left corner,
                // one byte a pixel in rows of the layer's width.
                const std::uint64_t idx = static_cast<std::uint64_t>(y) * layer.width + x;
                if (idx < mask.size()) value = mask[idx];
            }
            v[0] = value;
        },
        [def](const std::uint8_t v[4]) { return v[0] != def; });
}

// Turns the top byte of each pixel, its alpha, into a one-byte mask of the given size, which need
// not be the source's own. Tiles of zeros are left out, so this mask reads back right over a
// default pixel of 0.
std::vector<std::uint8_t> write_alpha_mask_tiles(const protocol::Layer& source, std::uint32_t width,
                                                 std::uint32_t height) {
    return write_tiles(
        width, height, 1,
        [&](std::uint32_t x, std::uint32_t y, std::uint8_t v[4]) {
            v[0] = static_cast<std::uint8_t>(
                source.get_pixel(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)) >> 24);
        },
        [](const std::uint8_t v[4]) { return v[0] != 0; });
}

// Gives a header with no tiles, the same bytes write_tiles makes for one plane when it keeps
// nothing. Each pixel then takes the default pixel, so it is that value, stored apart from this
// data, that makes the selection whole.
std::vector<std::uint8_t> write_whole_selection_tiles() {
    const std::string_view head = "VERSION 2\nTILEWIDTH 64\nTILEHEIGHT 64\nPIXELSIZE 1\nDATA 0\n";
    return {head.begin(), head.end()};
}

}  // namespace kra_export
}  // namespace mesk::kra
