/*
 * Turns the plain structs of a test into the bytes of a PSD file. The put functions append
 * big-endian numbers and text to a buffer, the channel and block helpers use them to fill single
 * parts, and build_psd joins everything in file order. Lengths stand before their contents, so
 * nested parts are gathered in buffers of their own and copied out once their size is known.
 * Values are not checked, which lets a test describe a malformed file.
 */
#include "psd_builder.hpp"

namespace mesk::psd::test {

// Keeps the low 16 bits only: 258 becomes 01 02, and anything above 65535 loses its upper part.
void put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
void put32(Bytes& b, std::uint32_t v) {
    put16(b, v >> 16);
    put16(b, v & 0xFFFF);
}
// Writes neither a length nor a terminator; a caller that needs a length puts it first.
void put_str(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

BChannel raw_channel(std::int16_t id, Bytes samples) { return {id, 0, std::move(samples)}; }

// The row table holds a 16-bit packed length for each row and has to precede all packets, hence
// the two buffers.
BChannel rle_channel(std::int16_t id, const std::vector<Bytes>& rows) {
    Bytes table, packets;
    for (const auto& row : rows) {
        Bytes p;
        // A PackBits literal packet holds at most 128 bytes and starts with its count less one. A
        // row of 200 bytes becomes packets of 128 and 72 with headers 127 and 71, 202 bytes in
        // all; an empty row gets no packet and a length of 0.
        for (std::size_t i = 0; i < row.size(); i += 128) {
            const std::size_t n = std::min<std::size_t>(128, row.size() - i);
            p.push_back(static_cast<std::uint8_t>(n - 1));
            p.insert(p.end(), row.begin() + static_cast<std::ptrdiff_t>(i), row.begin() + static_cast<std::ptrdiff_t>(i + n));
        }
        put16(table, static_cast<std::uint32_t>(p.size()));
        packets.insert(packets.end(), p.begin(), p.end());
    }
    table.insert(table.end(), packets.begin(), packets.end());
    return {id, 1, std::move(table)};
}

BBlock lsct(std::uint32_t type, const std::string& blend_key) {
    BBlock b{"lsct", {}};
    put32(b.data, type);
    // The data is 4 bytes long without a key and 12 with one.
    if (!blend_key.empty()) {
        put_str(b.data, "8BIM");
        put_str(b.data, blend_key);
    }
    return b;
}

BBlock unicode_name(const std::u16string& name) {
    BBlock b{"luni", {}};
    // Counts UTF-16 units, not bytes or characters.
    put32(b.data, static_cast<std::uint32_t>(name.size()));
    for (char16_t c : name) put16(b.data, c);
    if (b.data.size() % 2) b.data.push_back(0);
    return b;
}

Bytes build_psd(const BFile& f) {
    Bytes out;
    put_str(out, "8BPS");
    put16(out, 1);
    // Reserved bytes of the header.
    out.insert(out.end(), 6, 0);
    put16(out, f.channels);
    // The height comes before the width.
    put32(out, f.height);
    put32(out, f.width);
    put16(out, f.depth);
    put16(out, f.mode);
    put32(out, static_cast<std::uint32_t>(f.mode_data.size()));
    out.insert(out.end(), f.mode_data.begin(), f.mode_data.end());
    put32(out, static_cast<std::uint32_t>(f.resources.size()));
    out.insert(out.end(), f.resources.begin(), f.resources.end());

    Bytes info;
    // layer_count can contradict the records that follow, even with a negative number: -1 is
    // written as 0xFFFF.
    put16(info, static_cast<std::uint16_t>(f.layer_count.value_or(static_cast<std::int16_t>(f.layers.size()))));
    for (const auto& l : f.layers) {
        put32(info, static_cast<std::uint32_t>(l.top));
        put32(info, static_cast<std::uint32_t>(l.left));
        put32(info, static_cast<std::uint32_t>(l.bottom));
        put32(info, static_cast<std::uint32_t>(l.right));
        put16(info, static_cast<std::uint32_t>(l.channels.size()));
        for (const auto& c : l.channels) {
            put16(info, static_cast<std::uint16_t>(c.id));
            // The 2 covers the compression code, which is written with the channel data further
            // down.
            put32(info, static_cast<std::uint32_t>(c.data.size() + 2));
        }
        put_str(info, "8BIM");
        put_str(info, l.blend_key);
        info.push_back(l.opacity);
        info.push_back(l.clipping);
        info.push_back(l.flags);
        info.push_back(0);
        Bytes extra;
        put32(extra, static_cast<std::uint32_t>(l.mask_data.size()));
        extra.insert(extra.end(), l.mask_data.begin(), l.mask_data.end());
        put32(extra, 0);  // blending ranges
        // The length is a single byte, so a name must stay within 255 bytes.
        extra.push_back(static_cast<std::uint8_t>(l.name.size()));
        put_str(extra, l.name);
        // Pads the length byte and the name to a multiple of 4. The expression equals 3 - size %
        // 4: a name of 1 byte gets 2 zeros (1 + 1 + 2 = 4), one of 4 bytes gets 3 (1 + 4 + 3 = 8).
        extra.insert(extra.end(), (l.name.size() ^ 3u) & 3u, 0);
        for (const auto& b : l.blocks) {
            put_str(extra, b.sig);
            put_str(extra, b.key);
            put32(extra, static_cast<std::uint32_t>(b.data.size()));
            extra.insert(extra.end(), b.data.begin(), b.data.end());
            // The padding byte is not part of the length written above.
            if (b.data.size() % 2) extra.push_back(0);
        }
        extra.insert(extra.end(), l.trailing.begin(), l.trailing.end());
        put32(info, static_cast<std::uint32_t>(extra.size()));
        info.insert(info.end(), extra.begin(), extra.end());
    }
    // Pixel data follows after the records of all layers, in the same order of layers and
    // channels; otherwise the lengths would be matched with the wrong data.
    for (const auto& l : f.layers)
        for (const auto& c : l.channels) {
            put16(info, c.code);
            info.insert(info.end(), c.data.begin(), c.data.end());
        }
    if (f.no_layer_section) {
        // A length of zero stands for the whole section, and the info gathered above is dropped.
        put32(out, 0);
    } else {
        Bytes section;
        put32(section, static_cast<std::uint32_t>(info.size()));
        section.insert(section.end(), info.begin(), info.end());
        put32(section, 0);  // global mask info
        put32(out, static_cast<std::uint32_t>(section.size()));
        out.insert(out.end(), section.begin(), section.end());
    }
    if (f.image_data) {
        // Copied as it is, so it must bring its own compression code.
        out.insert(out.end(), f.image_data->begin(), f.image_data->end());
    } else {
        put16(out, 0);
        // Widening the first factor makes the whole product 64 bits wide on a 64-bit platform. The
        // default file gets 4 * 4 * 3 * 1 = 48 zeros.
        out.insert(out.end(), static_cast<std::size_t>(f.width) * f.height * f.channels * (f.depth / 8), 0);
    }
    return out;
}

}  // namespace mesk::psd::test
