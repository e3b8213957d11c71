/*
 * Converts between a binary list of patterns, with big-endian numbers, and protocol::Pattern
 * values holding RGBA pixels. Reading goes from read_pattern_list, which walks the length-prefixed
 * records, to read_pattern, which parses one record through a Cursor and has decode_plane unpack
 * its channels. A record that can't be read is left out and the walk goes on with the next.
 * Writing produces one fixed form, uncompressed 8-bit RGB with alpha, which the reader accepts.
 */
#include "mesk/fx/patterns.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "mesk/support/text.hpp"

namespace mesk::fx {

namespace {

// Bounds reading and writing alike. It also lets write_pattern_list store the sides as 16-bit
// numbers without loss.
constexpr std::uint32_t kMaxSide = 30000;
// Tested before any plane is allocated, so a record's claimed size alone can't cause a huge
// allocation.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 24;  // 4096 x 4096, 64 MiB of RGBA
// What one list may decode in all: a few bytes of run-length data can claim
// large planes.
constexpr std::uint64_t kMaxListBytes = std::uint64_t{256} << 20;

// A bounds-checked big-endian reader whose failure sticks: after one read past the end, ok stays
// false and later reads give 0 or an empty span. Callers can therefore read a run of fields and
// test ok once.
struct Cursor {
    std::span<const std::uint8_t> b;
    std::uint64_t p = 0;
    bool ok = true;

    bool has(std::uint64_t n) {
        // Compares n with the bytes left instead of adding it to p, so a huge n can't wrap around.
        if (!ok || n > b.size() - std::min<std::uint64_t>(p, b.size())) ok = false;
        return ok;
    }
    std::uint32_t u32() {
        if (!has(4)) return 0;
        const std::uint32_t v = static_cast<std::uint32_t>(b[p]) << 24 | static_cast<std::uint32_t>(b[p + 1]) << 16 |
                                static_cast<std::uint32_t>(b[p + 2]) << 8 | b[p + 3];
        p += 4;
        return v;
    }
    std::uint16_t u16() {
        if (!has(2)) return 0;
        const auto v = static_cast<std::uint16_t>(b[p] << 8 | b[p + 1]);
        p += 2;
        return v;
    }
    std::uint8_t u8() {
        if (!has(1)) return 0;
        return b[p++];
    }
    // Returns a view into the same bytes, not a copy, and leaves p where it was on failure.
    std::span<const std::uint8_t> take(std::uint64_t n) {
        if (!has(n)) return {};
        auto s = b.subspan(p, n);
        p += n;
        return s;
    }
};

// Joins surrogate pairs and replaces a lone surrogate by U+FFFD. The units D83D DE00 give 0x10000
// + 0xF400 + 0x200 = 0x1F600.
std::string utf16_to_utf8(std::u16string_view units) {
    std::u32string cps;
    for (std::size_t k = 0; k < units.size(); ++k) {
        const char32_t u = units[k];
        if (u >= 0xD800 && u < 0xDC00 && k + 1 < units.size() && units[k + 1] >= 0xDC00 && units[k + 1] < 0xE000) {
            cps.push_back(0x10000 + ((u - 0xD800) << 10) + (units[k + 1] - 0xDC00));
            ++k;
        } else {
            cps.push_back(u >= 0xD800 && u < 0xE000 ? U'\uFFFD' : u);
        }
    }
    return text::from_utf32(cps);
}

std::u16string utf8_to_utf16(std::string_view s) {
    std::u16string out;
    for (char32_t cp : text::to_utf32(s)) {
        // Code points beyond 16 bits are split into two units of 10 bits each, after taking off
        // 0x10000.
        if (cp >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// One channel plane of w x h samples (one byte each; 16-bit samples keep
// their high byte). Raw or PackBits rows with a table of u16 row lengths.
std::optional<std::vector<std::uint8_t>> decode_plane(std::span<const std::uint8_t> data, std::uint32_t w,
                                                      std::uint32_t h, std::uint16_t depth, std::uint8_t compression) {
    if (depth != 8 && depth != 16) return std::nullopt;
    const std::uint64_t bps = depth / 8;
    const std::uint64_t row = std::uint64_t{w} * bps;
    std::vector<std::uint8_t> samples;
    if (compression == 0) {
        // Surplus bytes after the last row are ignored; too few reject the plane.
        if (data.size() < row * h) return std::nullopt;
        samples.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(row * h));
    } else if (compression == 1) {
        if (data.size() < 2ULL * h) return std::nullopt;
        // Filling with 0 matters: a row whose packed data ends early keeps zeros in its remaining
        // samples.
        samples.assign(row * h, 0);
        // The packed rows start behind the table, which takes two bytes for each of the h rows.
        std::uint64_t at = 2ULL * h;
        for (std::uint32_t y = 0; y < h; ++y) {
            const std::uint64_t len = static_cast<std::uint64_t>(data[2 * y] << 8 | data[2 * y + 1]);
            if (at + len > data.size()) return std::nullopt;
            std::uint64_t i = at, o = 0;
            const std::uint64_t end = at + len;
            std::uint8_t* out = samples.data() + y * row;
            while (i < end && o < row) {
                const auto n = static_cast<std::int8_t>(data[i++]);
                // The control byte is signed. From 0 up it copies the next n + 1 bytes, below 0 it
                // repeats the next byte 1 - n times, and -128 does nothing. The bytes FE 07 02 01
                // 05 09 unpack to 07 07 07 01 05 09.
                if (n >= 0) {
                    const std::uint64_t count = static_cast<std::uint64_t>(n) + 1;
                    if (i + count > end || o + count > row) return std::nullopt;
                    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(i), count, out + o);
                    i += count, o += count;
                } else if (n != -128) {
                    const std::uint64_t count = 1 - static_cast<std::int64_t>(n);
                    if (i >= end || o + count > row) return std::nullopt;
                    std::fill_n(out + o, count, data[i++]);
                    o += count;
                }
            }
            // Moves on by the length in the table, not by what was consumed, so leftover bytes in
            // one row don't shift the next.
            at = end;
        }
    } else {
        return std::nullopt;
    }
    if (bps == 1) return samples;
    std::vector<std::uint8_t> high(std::uint64_t{w} * h);
    // Samples are big-endian, so the high byte is the first of each pair.
    for (std::uint64_t k = 0; k < high.size(); ++k) high[k] = samples[k * 2];
    return high;
}

// Gives nullopt for a record with an unexpected version, mode or size, or with a colour plane
// missing. The order of the reads is the record's layout, so even values that aren't used must be
// read.
std::optional<protocol::Pattern> read_pattern(std::span<const std::uint8_t> bytes) {
    Cursor c{bytes};
    if (c.u32() != 1) return std::nullopt;
    const std::uint32_t mode = c.u32();
    c.u16();  // height and width again in the array list's rectangle
    c.u16();
    const std::uint32_t units = c.u32();
    const auto name_bytes = c.take(std::uint64_t{units} * 2);
    const std::uint8_t id_len = c.u8();
    const auto id_bytes = c.take(id_len);
    std::span<const std::uint8_t> palette;
    if (mode == 2) {
        palette = c.take(768);
        c.take(4);
    }
    if (c.u32() != 3) return std::nullopt;
    const std::uint32_t list_len = c.u32();
    // The list gets a cursor of its own, which confines its reads to the declared length.
    Cursor list{c.take(list_len)};
    if (!c.ok) return std::nullopt;
    const std::uint32_t top = list.u32(), left = list.u32(), bottom = list.u32(), right = list.u32();
    const std::uint32_t channels = list.u32();
    // The order of the edges is tested before they are subtracted, as the unsigned differences
    // would otherwise wrap.
    if (!list.ok || bottom <= top || right <= left || bottom - top > kMaxSide || right - left > kMaxSide ||
        channels > 56)
        return std::nullopt;
    const std::uint32_t w = right - left, h = bottom - top;
    // The side limit alone would still let through 30000 x 30000, which is 900 million pixels.
    if (std::uint64_t{w} * h > kMaxPixels) return std::nullopt;
    // The colour channels, then the user mask (the pattern's alpha) and the
    // sheet mask.
    const bool grey = mode == 1 || mode == 2 || mode == 8;
    const std::uint32_t colours = grey ? 1 : 3;
    std::vector<std::optional<std::vector<std::uint8_t>>> planes;
    // Some writers end the list after the arrays they fill.
    for (std::uint32_t k = 0; k < channels + 2 && list.ok && list.b.size() - list.p >= 4; ++k) {
        // Only the colour planes and the alpha are decoded.
        const bool wanted = k < colours || k >= channels;
        // A zero flag means the array is absent and no length follows. An empty entry is still
        // added, because planes are later looked up by slot number.
        if (list.u32() == 0) {
            planes.emplace_back();
            continue;
        }
        const std::uint32_t len = list.u32();
        if (len == 0) {
            planes.emplace_back();
            continue;
        }
        // Taking the whole array at once moves the list to the next one, even when this one is
        // skipped or can't be decoded.
        Cursor arr{list.take(len)};
        arr.u32();  // depth, repeated below
        const std::uint32_t at = arr.u32(), al = arr.u32(), ab = arr.u32(), ar = arr.u32();
        const std::uint16_t depth = arr.u16();
        const std::uint8_t compression = arr.u8();
        // An array of another size counts as missing. That is harmless for the alpha, but a
        // missing colour plane rejects the pattern below.
        if (!wanted || !arr.ok || ab - at != h || ar - al != w) {
            planes.emplace_back();
            continue;
        }
        planes.push_back(decode_plane(arr.b.subspan(arr.p), w, h, depth, compression));
    }
    if (!list.ok || (mode != 3 && !grey) || planes.size() < colours) return std::nullopt;
    for (std::uint32_t k = 0; k < colours; ++k)
        if (!planes[k]) return std::nullopt;
    if (mode == 2 && palette.size() != 768) return std::nullopt;
    // The alpha is the user mask or, as several writers store it, the last array.
    const std::vector<std::uint8_t>* alpha = nullptr;
    // The first decoded plane from slot `channels` on wins. With 24 channels these are slots 24
    // and 25, so an alpha stored only in slot 25 is found.
    for (std::size_t k = channels; k < planes.size() && !alpha; ++k)
        if (planes[k]) alpha = &*planes[k];

    protocol::Pattern out;
    // The stored name may end in zero units, which are dropped so they don't become part of the
    // text.
    std::u16string name;
    for (std::size_t k = 0; k + 1 < name_bytes.size(); k += 2)
        name.push_back(static_cast<char16_t>(name_bytes[k] << 8 | name_bytes[k + 1]));
    while (!name.empty() && name.back() == u'\0') name.pop_back();
    out.name = utf16_to_utf8(name);
    out.id.assign(id_bytes.begin(), id_bytes.end());
    out.width = w;
    out.height = h;
    out.pixels.resize(std::uint64_t{w} * h * 4);
    for (std::uint64_t k = 0; k < std::uint64_t{w} * h; ++k) {
        std::uint8_t* px = out.pixels.data() + k * 4;
        if (mode == 2) {
            // The highest index, 255, reads palette bytes 765 to 767, the end of the 768 checked
            // above.
            const std::uint8_t i = (*planes[0])[k];
            px[0] = palette[i * 3], px[1] = palette[i * 3 + 1], px[2] = palette[i * 3 + 2];
        } else if (grey) {
            px[0] = px[1] = px[2] = (*planes[0])[k];
        } else {
            px[0] = (*planes[0])[k], px[1] = (*planes[1])[k], px[2] = (*planes[2])[k];
        }
        // Without an alpha plane the pattern is opaque.
        px[3] = alpha ? (*alpha)[k] : 255;
    }
    return out;
}

void put32(std::vector<std::uint8_t>& o, std::uint32_t v) {
    o.insert(o.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                       static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}
void put16(std::vector<std::uint8_t>& o, std::uint16_t v) {
    o.insert(o.end(), {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}

}  // namespace

std::vector<protocol::Pattern> read_pattern_list(std::span<const std::uint8_t> bytes) {
    std::vector<protocol::Pattern> out;
    std::uint64_t p = 0, decoded = 0;
    while (p + 4 <= bytes.size() && decoded < kMaxListBytes) {
        const std::uint64_t len = static_cast<std::uint64_t>(bytes[p]) << 24 | bytes[p + 1] << 16 |
                                  bytes[p + 2] << 8 | bytes[p + 3];
        p += 4;
        // A length that runs past the end stops the walk, and the patterns read so far are still
        // returned.
        if (len > bytes.size() - p) break;
        if (auto pattern = read_pattern(bytes.subspan(p, len))) {
            decoded += pattern->pixels.size();
            // The pattern that takes the total over the limit is dropped, and the loop condition
            // then ends the walk.
            if (decoded <= kMaxListBytes) out.push_back(std::move(*pattern));
        }
        // Records are padded to four bytes: a length of 10 skips 2 more, and the outer remainder
        // makes a length of 12 skip none.
        p += len + (4 - len % 4) % 4;
    }
    return out;
}

// Patterns with an empty or oversized side, or with a pixel buffer that doesn't match their size,
// are left out without notice.
std::vector<std::uint8_t> write_pattern_list(std::span<const protocol::Pattern> patterns) {
    std::vector<std::uint8_t> out;
    for (const auto& pattern : patterns) {
        const std::uint64_t n = std::uint64_t{pattern.width} * pattern.height;
        if (n == 0 || pattern.width > kMaxSide || pattern.height > kMaxSide || pattern.pixels.size() != n * 4) continue;
        std::vector<std::uint8_t> rec;
        put32(rec, 1);
        put32(rec, 3);  // RGB
        put16(rec, static_cast<std::uint16_t>(pattern.height));
        put16(rec, static_cast<std::uint16_t>(pattern.width));
        const std::u16string name = utf8_to_utf16(pattern.name);
        // The count includes the terminator written after the name.
        put32(rec, static_cast<std::uint32_t>(name.size() + 1));
        for (char16_t u : name) put16(rec, u);
        put16(rec, 0);  // the terminator the format's readers expect
        // The length is stored in one byte, so a longer id is cut to 255 bytes.
        const std::string id = pattern.id.substr(0, 255);
        rec.push_back(static_cast<std::uint8_t>(id.size()));
        rec.insert(rec.end(), id.begin(), id.end());
        // The array list as readers expect it: a channel count of 24, the
        // colour channels first and the alpha in the last of the 26 arrays.
        std::vector<std::uint8_t> list;
        for (std::uint32_t v : {0u, 0u, pattern.height, pattern.width}) put32(list, v);
        put32(list, 24);
        for (int slot = 0; slot < 26; ++slot) {
            // Slots 0 to 2 take red, green and blue and slot 25 the alpha, which is byte 3 of a
            // pixel. The others get only a zero flag.
            const int channel = slot < 3 ? slot : slot == 25 ? 3 : -1;
            if (channel < 0) {
                put32(list, 0);
                continue;
            }
            put32(list, 1);
            // The length covers what follows it: 4 bytes of depth, 16 of rectangle, 2 of depth
            // again, 1 of compression and n samples. A 2 x 2 pattern gives 27.
            put32(list, static_cast<std::uint32_t>(23 + n));
            put32(list, 8);
            for (std::uint32_t v : {0u, 0u, pattern.height, pattern.width}) put32(list, v);
            put16(list, 8);
            list.push_back(0);  // raw
            for (std::uint64_t k = 0; k < n; ++k) list.push_back(pattern.pixels[k * 4 + static_cast<unsigned>(channel)]);
        }
        put32(rec, 3);
        // The list is built apart from the record because its length has to be written ahead of
        // it.
        put32(rec, static_cast<std::uint32_t>(list.size()));
        rec.insert(rec.end(), list.begin(), list.end());
        put32(out, static_cast<std::uint32_t>(rec.size()));
        out.insert(out.end(), rec.begin(), rec.end());
        // The padding is not counted in the record's length, which is how read_pattern_list skips
        // it.
        out.resize(out.size() + (4 - rec.size() % 4) % 4, 0);
    }
    return out;
}

}  // namespace mesk::fx
