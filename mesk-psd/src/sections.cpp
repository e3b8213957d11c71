/*
 * Splits a PSD file held in memory into header values, layers, groups, composite planes and image
 * resources. parse_psd_sections first makes sure that the section lengths fit the file, then
 * checks the header fields, and reads all layer records before the channel data that follows them.
 * A group walk then turns the records into layers and groups; the composite and the resources come
 * last. Channel payloads are taken as spans of the input and not unpacked, apart from ZIP data
 * when inflation is asked for, so the file bytes must outlive them.
 */
#include "mesk/psd/sections.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

#include "mesk/psd/zip_channel.hpp"
#include "mesk/support/text.hpp"

namespace mesk::psd {

std::string PsdHeaderError::message() const {
    switch (kind) {
        case Kind::TooShort:
            return fmt::format("A file section header is comprised of 26 bytes, you provided {} bytes.", value);
        case Kind::InvalidFileSignature:
            return "The first four bytes (indices 0-3) of a PSD must always equal [56, 66, 80, 83],\n"
                   "         which in string form is '8BPS'.";
        case Kind::InvalidVersion:
            return "Bytes 5 and 6 (indices 4-5) must always be [0, 1], Representing a PSD version of 1.";
        case Kind::NonZeroReserved: return "Bytes 7-12 (indices 6-11) must be zeroes";
        case Kind::InvalidChannelCount:
            return fmt::format("Invalid channel count: {}. Must be 1 <= channel count <= 56", value);
        case Kind::InvalidWidth: return fmt::format("Invalid width: {}. Must be 1 <= width <= 30,000", value);
        case Kind::InvalidHeight: return fmt::format("Invalid height: {}. Must be 1 <= height <= 30,000", value);
        case Kind::InvalidDepth: return fmt::format("Depth {} is invalid. Must be 1, 8, 16 or 32", value);
        case Kind::InvalidColorMode:
            return fmt::format("Invalid color mode {}. Must be 0, 1, 2, 3, 4, 7, 8 or 9", value);
    }
    return {};
}

std::string PsdError::message() const {
    switch (kind) {
        case Kind::Header: return fmt::format("Failed to parse PSD header: '{}'.", inner);
        case Kind::LayerParse: return fmt::format("Failed to parse PSD layer: '{}'.", inner);
        case Kind::DataSection: return fmt::format("Failed to parse PSD data section: '{}'.", inner);
        case Kind::Resource: return fmt::format("Failed to parse PSD resource section: '{}'.", inner);
        case Kind::Unsupported: return inner;
    }
    return {};
}

std::string unsupported_depth_text() {
    return "Only 8 and 16 bit depths are supported at the moment.\n"
           "    If you'd like to see 1 and 32 bit depths supported - please open an issue.";
}

// Checks the colour mode before the depth, so a 32-bit CMYK file is reported as CMYK. Modes 1, 2,
// 3 and 8 set no name and are judged by depth alone.
std::optional<std::string> unsupported_kind_text(std::uint8_t color_mode, std::uint8_t depth) {
    const char* mode = nullptr;
    switch (color_mode) {
        case 0: mode = "Bitmap"; break;
        case 4: mode = "CMYK"; break;
        case 7: mode = "Multichannel"; break;
        case 9: mode = "Lab"; break;
        default: break;
    }
    if (mode)
        return fmt::format("Cannot open this PSD: it is in {} colour mode. MESK opens RGB and Grayscale PSD files; "
                           "convert it to RGB in the program that made it.",
                           mode);
    if (depth != 8 && depth != 16)
        return fmt::format("Cannot open this PSD: it has {} bits per channel. MESK opens 8- and 16-bit PSD files.",
                           depth);
    return std::nullopt;
}

// Decodes a 32-bit count of UTF-16 code units, then that many big-endian units, into UTF-8. A
// terminator included in the count stays in the result as a NUL. With step above 1 the reader also
// passes the padding after the string.
std::expected<std::string, std::string> read_unicode_string(PsdReader& reader, std::uint32_t step) {
    auto count = reader.read_u32();
    if (!count) return std::unexpected(count.error());
    // The 64-bit product cannot wrap, and a count larger than the data fails here, before reserve
    // asks for memory.
    auto units = reader.read_bytes(2ULL * *count);
    if (!units) return std::unexpected(units.error());
    std::u16string u16;
    u16.reserve(*count);
    for (std::uint64_t i = 0; i < *count; ++i) u16.push_back(static_cast<char16_t>(be16(units->data() + 2 * i)));
    std::string out;
    out.reserve(u16.size());
    for (std::size_t i = 0; i < u16.size(); ++i) {
        char32_t c = u16[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u16.size() && u16[i + 1] >= 0xDC00 && u16[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair: 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The extra ++i keeps the low half from being decoded again.
            c = 0x10000 + ((c - 0xD800) << 10) + (u16[i + 1] - 0xDC00);
            ++i;
        }
        text::append_utf8(out, c);  // an unpaired surrogate becomes U+FFFD
    }
    if (step > 1) {
        // Padding is counted from the string's own start, count field included: 3 units with step
        // 4 use 10 bytes, so 2 more are skipped.
        const std::uint64_t used = 4 + 2ULL * *count;
        if (used % step != 0) {
            auto pad = reader.read_bytes(step - used % step);
            if (!pad) return std::unexpected(pad.error());
        }
    }
    return out;
}

namespace {

// Some writers store a name with its string terminator.
std::string without_trailing_nuls(std::string name) {
    while (!name.empty() && name.back() == '\0') name.pop_back();
    return name;
}

bool is_block_signature(std::span<const std::uint8_t> b) {
    return b.size() >= 4 && (std::memcmp(b.data(), "8BIM", 4) == 0 || std::memcmp(b.data(), "8B64", 4) == 0);
}

// One layer record as stored, with the channel payloads added later by read_channels. The stored
// bottom and right are exclusive edges, kept in that form for working out sizes; bottom() and
// right() give the inclusive form that layers and groups carry.
struct Record {
    std::string name;
    // In file order, which read_channels depends on, because the payloads follow in the same order
    // and carry no channel id.
    std::vector<std::pair<PsdChannelKind, std::uint32_t>> channels;  // stored lengths
    std::optional<std::vector<std::uint8_t>> mesk_block;
    std::int32_t top = 0, left = 0, stored_bottom = 0, stored_right = 0;
    bool hidden = false;
    bool clipping_base = true;
    // The group walk acts on 1, 2 and 3 and treats other values, such as this default, as an
    // ordinary layer.
    std::uint8_t divider_type = 4;
    PsdBlendMode blend_mode = PsdBlendMode::Normal;
    std::uint8_t opacity = 255;
    ChannelMap channel_data;

    // Inclusive edges; the subtraction wraps like the file's own 32-bit fields.
    static std::int32_t inclusive(std::int32_t v) {
        // 100 becomes 99, while 0 stays 0 instead of becoming -1, so stored edges 0 and 1 both
        // give 0.
        return v == 0 ? 0 : static_cast<std::int32_t>(static_cast<std::uint32_t>(v) - 1u);
    }
    std::int32_t bottom() const { return inclusive(stored_bottom); }
    std::int32_t right() const { return inclusive(stored_right); }
    // Rows the file stores for each channel of this record.
    std::uint64_t rows() const {
        // Widening before the subtraction avoids signed overflow for far-apart edges. Top 10 and
        // stored bottom 110 give 100 rows; reversed or equal edges give 0.
        return stored_bottom > top ? static_cast<std::uint64_t>(static_cast<std::int64_t>(stored_bottom) - top) : 0;
    }
};

PsdError layer_error(PsdLayerError e) { return {PsdError::Kind::LayerParse, e.message()}; }
PsdError layer_text(std::string t) { return {PsdError::Kind::LayerParse, std::move(t)}; }

template <typename T>
std::expected<T, PsdError> layer_read(std::expected<T, std::string> v) {
    if (!v) return std::unexpected(layer_text(std::move(v.error())));
    return std::move(*v);
}

// Declares var from a successful read or returns the error from the enclosing function, which must
// therefore return an expected with PsdError. It expands to several statements, so it cannot be
// the unbraced body of an if, and a var name must be new in its scope.
#define TRY_LAYER(var, expr)                              \
    auto var##_r = layer_read(expr);                      \
    if (!var##_r) return std::unexpected(var##_r.error()); \
    auto var = std::move(*var##_r)

// Returns a bool only because TRY_LAYER moves a value out of its result, and an expected<void> has
// none.
std::expected<bool, std::string> seek_to(PsdReader& r, std::uint64_t offset) {
    auto ok = r.seek(offset);
    if (!ok) return std::unexpected(ok.error());
    return true;
}

// Reads one record's fixed fields, name and tagged blocks, and leaves the reader at whatever
// follows: the next record or the first channel payload. An unknown channel id or blend key fails
// the record and with it the whole parse.
std::expected<Record, PsdError> read_record(PsdReader& r) {
    Record rec;
    TRY_LAYER(top, r.read_i32());
    TRY_LAYER(left, r.read_i32());
    TRY_LAYER(bottom, r.read_i32());
    TRY_LAYER(right, r.read_i32());
    rec.top = top;
    rec.left = left;
    rec.stored_bottom = bottom;
    rec.stored_right = right;
    TRY_LAYER(nch, r.read_u16());
    rec.channels.reserve(nch);
    for (std::uint32_t c = 0; c < nch; ++c) {
        TRY_LAYER(id, r.read_i16());
        TRY_LAYER(len, r.read_u32());
        const auto kind = channel_kind_from_id(id);
        if (!kind) {
            PsdLayerError e{PsdLayerError::Kind::InvalidChannel};
            e.channel_id = id;
            return std::unexpected(layer_error(e));
        }
        rec.channels.emplace_back(*kind, len);
    }
    TRY_LAYER(sig, r.read_bytes(4));
    (void)sig;
    TRY_LAYER(key, r.read_bytes(4));
    const Key4 k{key[0], key[1], key[2], key[3]};
    const auto mode = psd_blend_key_from_bytes(k);
    if (!mode) {
        PsdLayerError e{PsdLayerError::Kind::UnknownBlendMode};
        e.blend_key = k;
        return std::unexpected(layer_error(e));
    }
    rec.blend_mode = *mode;
    TRY_LAYER(opacity, r.read_u8());
    TRY_LAYER(clipping, r.read_u8());
    TRY_LAYER(flags, r.read_u8());
    TRY_LAYER(filler, r.read_u8());
    (void)filler;
    rec.opacity = opacity;
    rec.clipping_base = clipping == 0;
    rec.hidden = (flags & 2) != 0;
    TRY_LAYER(extra_len, r.read_u32());
    (void)extra_len;
    TRY_LAYER(mask_len, r.read_u32());
    TRY_LAYER(mask, r.read_bytes(mask_len));
    (void)mask;
    TRY_LAYER(ranges_len, r.read_u32());
    TRY_LAYER(ranges, r.read_bytes(ranges_len));
    (void)ranges;
    TRY_LAYER(name_len, r.read_u8());
    TRY_LAYER(name, r.read_bytes(name_len));
    rec.name = without_trailing_nuls(text::from_utf8_lossy(name));
    // Pads the length byte plus the name to a multiple of 4. A length of 5 gives (5 ^ 3) & 3 = 2,
    // so 1 + 5 + 2 = 8; a length of 3 needs none.
    TRY_LAYER(pad, r.read_bytes((name_len ^ 3u) & 3u));
    (void)pad;

    while (true) {
        // Peeks without consuming, because the list of blocks ends where no block signature is
        // found, and those bytes then belong to what follows.
        const auto rest = r.data().subspan(r.position());
        if (!is_block_signature(rest)) break;
        TRY_LAYER(bsig, r.read_bytes(4));
        (void)bsig;
        TRY_LAYER(bkey, r.read_bytes(4));
        TRY_LAYER(blen, r.read_u32());
        const std::uint64_t start = r.position();
        if (std::memcmp(bkey.data(), "lsct", 4) == 0 && blen >= 4) {
            TRY_LAYER(type, r.read_u32());
            rec.divider_type = type > 3 ? 4 : static_cast<std::uint8_t>(type);
            const std::uint64_t step = blen < 12 ? 4 : (blen < 16 ? 12 : 16);
            TRY_LAYER(moved, seek_to(r, start + step));
            (void)moved;
        } else if (std::memcmp(bkey.data(), "luni", 4) == 0) {
            TRY_LAYER(uname, read_unicode_string(r, 1));
            // Replaces the short name read earlier, so the Unicode name wins when this block is
            // present.
            rec.name = without_trailing_nuls(std::move(uname));
            TRY_LAYER(moved, seek_to(r, start + blen));
            (void)moved;
        } else if (std::memcmp(bkey.data(), "MESK", 4) == 0) {
            TRY_LAYER(body, r.read_bytes(blen));
            rec.mesk_block.emplace(body.begin(), body.end());
        } else {
            TRY_LAYER(body, r.read_bytes(blen));
            (void)body;
        }
    }
    return rec;
}

#undef TRY_LAYER

// ZIP streams are kept as they lie, to be inflated later (side by side).
std::expected<void, PsdError> read_channels(PsdReader& r, Record& rec, std::uint32_t bytes_per_sample) {
    // Takes the payloads in the order the record listed them. A kind listed twice keeps its last
    // payload, because insert_or_assign overwrites.
    for (const auto& [kind, stored] : rec.channels) {
        if (stored < 2) {
            // No room for a compression code: an empty channel.
            auto skip = r.read_bytes(stored);
            if (!skip) return std::unexpected(layer_text(skip.error()));
            rec.channel_data.insert_or_assign(kind, ChannelBytes{});
            continue;
        }
        auto code = r.read_u16();
        if (!code) return std::unexpected(layer_text(code.error()));
        if (*code > 3) {
            PsdLayerError e{PsdLayerError::Kind::InvalidCompression};
            e.compression = *code;
            return std::unexpected(layer_error(e));
        }
        const std::uint64_t kept = stored - 2;
        auto body = r.read_bytes(kept);
        if (!body) return std::unexpected(layer_text(body.error()));
        ChannelBytes cb;
        if (kept == 0) {
            // Empty raw data whatever the code.
        } else if (*code == 0) {
            cb.stored = *body;
        } else if (*code == 1) {
            cb.form = ChannelBytes::Form::Rle;
            // Skips the table of two-byte row lengths ahead of the packed rows: 100 rows take 200
            // bytes. If the table fills or exceeds the payload, stored stays empty.
            const std::uint64_t table = 2 * rec.rows();
            if (table < kept) cb.stored = body->subspan(static_cast<std::size_t>(table));
        } else {
            const std::uint64_t columns =
                rec.stored_right > rec.left ? static_cast<std::uint64_t>(static_cast<std::int64_t>(rec.stored_right) - rec.left) : 0;
            cb.form = ChannelBytes::Form::Zip;
            cb.stored = *body;
            cb.deflated = {*code, columns, rec.rows(), bytes_per_sample};
        }
        rec.channel_data.insert_or_assign(kind, std::move(cb));
    }
    return {};
}

// Moves the channel data out of rec, so a record can be converted only once, and only after
// inflate_channels is done with its pointers into that map.
PsdLayer make_layer(Record& rec, std::uint32_t w, std::uint32_t h, std::uint8_t depth,
                    std::optional<std::uint32_t> parent) {
    PsdLayer l;
    l.name = rec.name;
    l.parent_group_id = parent;
    l.top = rec.top;
    l.left = rec.left;
    l.bottom = rec.bottom();
    l.right = rec.right();
    // Compares the stored edges because the inclusive ones are ambiguous: stored bottoms 0 and 1
    // both become 0, yet with top 0 only the second has a row.
    l.has_area = rec.stored_bottom > rec.top && rec.stored_right > rec.left;
    l.psd_width = w;
    l.psd_height = h;
    l.bytes_per_sample = depth == 16 ? 2 : 1;
    l.hidden = rec.hidden;
    l.clipping_base = rec.clipping_base;
    l.blend_mode = rec.blend_mode;
    l.opacity = rec.opacity;
    l.mesk_block = rec.mesk_block;
    l.channel_data = std::move(rec.channel_data);
    return l;
}

PsdError header(PsdHeaderError::Kind k, std::uint64_t v = 0) { return {PsdError::Kind::Header, PsdHeaderError{k, v}.message()}; }

// Records where the composite's planes lie, without unpacking them. It divides by the channel
// count and so relies on the header check that this is at least 1. A short section, a ZIP code or
// a truncated row table leaves the planes unset and still succeeds.
std::expected<void, PsdError> read_image_data(std::span<const std::uint8_t> sec, const PsdSections& s,
                                              PsdImageData& out) {
    // The import never uses the composite: anything short of a bad code is let through.
    if (sec.size() < 2) return {};
    const std::uint16_t code = be16(sec.data());
    if (code > 3) {
        PsdLayerError e{PsdLayerError::Kind::InvalidCompression};
        e.compression = code;
        return std::unexpected(PsdError{PsdError::Kind::DataSection, e.message()});
    }
    if (code >= 2) return {};
    const std::uint32_t n = s.channel_count;
    // The planes in file order: grey (Grayscale, Duotone), the palette
    // indices (Indexed) or red, green and blue, then the first extra plane as
    // alpha; further planes are not kept.
    const bool grey = s.color_mode == 1 || s.color_mode == 8 || s.color_mode == 2;
    std::optional<ChannelBytes>* planes[4] = {&out.red, &out.green, &out.blue, &out.alpha};
    if (grey) planes[1] = &out.alpha;
    // Grey with 2 channels keeps planes 0 and 1. RGB with 4 channels keeps all four, while RGB
    // with 5 keeps the first three, since alpha needs a count of exactly 4.
    auto kept = [&](std::uint32_t k) { return grey ? k < 2 && k < n : (k < 3 ? k < n : n == 4); };
    if (code == 0) {
        out.compression = PsdImageData::Compression::Raw;
        const std::uint64_t plane = (sec.size() - 2) / n;
        for (std::uint32_t k = 0; k < 4; ++k)
            if (kept(k)) {
                const auto p = sec.subspan(2 + k * plane, plane);
                *planes[k] = ChannelBytes{.form = ChannelBytes::Form::Raw, .stored = p};
            }
        if (s.depth != 8 && s.depth != 16) return std::unexpected(PsdError{PsdError::Kind::DataSection, unsupported_depth_text()});
        return {};
    }
    out.compression = PsdImageData::Compression::Rle;
    // The row lengths of all planes come before the packed data: 3 channels of 100 rows take 600
    // bytes, so the first plane starts at 602.
    const std::uint64_t table = 2ULL * n * s.height;
    if (2 + table > sec.size()) return {};
    std::uint64_t pos = 2 + table;
    for (std::uint32_t k = 0; k < 4 && k < n; ++k) {
        std::uint64_t sum = 0;
        for (std::uint32_t row = 0; row < s.height; ++row) sum += be16(sec.data() + 2 + 2 * (static_cast<std::uint64_t>(k) * s.height + row));
        // Stops without an error at a plane that runs past the end; planes found before it are
        // kept.
        if (pos + sum > sec.size()) return {};
        if (kept(k)) {
            const auto p = sec.subspan(pos, sum);
            *planes[k] = ChannelBytes{.form = ChannelBytes::Form::Rle, .stored = p};
        }
        // Moves on even past a plane that is not kept, because the next one starts where it ends.
        pos += sum;
    }
    return {};
}

// Reads a slices resource in one of two layouts. Versions 7 and 8 hold one descriptor for the
// whole resource; version 6 holds a list of slices, each with an optional descriptor. Other
// versions return an empty result without an error.
std::expected<SlicesResource, std::string> read_slices(std::span<const std::uint8_t> data) {
    static const std::string kInvalid = "Invalid resource descriptor: Invalid TypeOS field.";
    PsdReader r(data);
    auto wrap = [](const std::string& e) { return std::unexpected(fmt::format("Invalid resource descriptor: {}", e)); };
    auto version = r.read_u32();
    if (!version) return wrap(version.error());
    SlicesResource res;
    if (*version == 7 || *version == 8) {
        auto dv = r.read_u32();
        if (!dv) return wrap(dv.error());
        if (*dv != 16) return res;
        // The name is read through a copy of the reader because it sits at offset 8, after two
        // 4-byte version fields, where the descriptor passed to read_descriptor also begins.
        auto name_reader = r;
        auto name = read_unicode_string(name_reader, 1);
        if (!name) return wrap(name.error());
        auto d = fx::read_descriptor(data, 8, true);
        if (!d) return std::unexpected(kInvalid);
        res.name = std::move(*name);
        res.descriptors.push_back(std::move(*d));
        return res;
    }
    if (*version != 6) return res;
    auto step = [&](std::uint64_t n) -> std::expected<void, std::string> {
        auto b = r.read_bytes(n);
        if (!b) return std::unexpected(b.error());
        return {};
    };
#define TRY_S(expr)                                   \
    do {                                              \
        auto v_ = (expr);                             \
        if (!v_) return wrap(v_.error());             \
    } while (0)
    TRY_S(step(16));
    auto group = read_unicode_string(r, 1);
    if (!group) return wrap(group.error());
    res.name = std::move(*group);
    auto count = r.read_u32();
    if (!count) return wrap(count.error());
    // The count is not checked up front: each pass consumes bytes, so too large a count ends in a
    // read error.
    for (std::uint32_t i = 0; i < *count; ++i) {
        TRY_S(step(8));
        auto origin = r.read_u32();
        if (!origin) return wrap(origin.error());
        if (*origin == 1) TRY_S(step(4));
        TRY_S(read_unicode_string(r, 1));
        TRY_S(step(20));
        for (int s = 0; s < 4; ++s) TRY_S(read_unicode_string(r, 1));
        TRY_S(step(1));
        TRY_S(read_unicode_string(r, 1));
        TRY_S(step(12));
        std::optional<fx::ActionDescriptor> desc;
        // A descriptor follows only if the next four bytes are 16, so they are looked at before
        // being consumed. The reader covers the whole of data, so its position serves as an offset
        // into it.
        if (r.length() - r.position() >= 4 && be32(data.data() + r.position()) == 16) {
            TRY_S(step(4));
            desc = fx::read_descriptor(data, r.position(), true);
            if (!desc) return std::unexpected(kInvalid);
            TRY_S(r.seek(desc->end));
        }
        // Pushed even when empty, so that entry i belongs to slice i.
        res.descriptors.push_back(std::move(desc));
    }
#undef TRY_S
    return res;
}

// Walks the resource blocks, using ids 1047 and 1050 and passing over the others. Leftover bytes
// that do not form a whole block are an error.
std::expected<void, PsdError> read_resources(std::span<const std::uint8_t> sec, PsdSections& s) {
    auto fail = [](std::string t) { return std::unexpected(PsdError{PsdError::Kind::Resource, std::move(t)}); };
    PsdReader r(sec);
    while (r.position() < sec.size()) {
        auto sig = r.read_bytes(4);
        if (!sig || std::memcmp(sig->data(), "8BIM", 4) != 0) {
            if (!sig) return fail("Image resource block runs past the end of its section");
            return fail("The first four bytes (indices 0-3) must always equal [56, 66, 73, 77],\n"
                        "         which in string form is '8BIM'.");
        }
        auto id = r.read_u16();
        // A failed read is carried through the conditional, so that nothing more is read after it
        // and one check covers both steps.
        auto name_len = id ? r.read_u8() : std::expected<std::uint8_t, std::string>(std::unexpected(id.error()));
        if (!name_len) return fail("Image resource block runs past the end of its section");
        // The length byte plus the name takes an even number of bytes: 4 characters need 1 pad
        // byte, making 6 in total, and an empty name takes 2.
        auto name = r.read_bytes(*name_len + (*name_len % 2 == 0 ? 1u : 0u));
        auto size = name ? r.read_u32() : std::expected<std::uint32_t, std::string>(std::unexpected(name.error()));
        if (!size) return fail("Image resource block runs past the end of its section");
        const std::uint64_t padded = *size + (*size & 1u);
        auto data = r.read_bytes(padded);
        if (!data) return fail("Image resource block runs past the end of its section");
        if (*id == 1047 && data->size() >= 2) s.transparent_index = be16(data->data());
        if (*id == 1050) {
            auto slices = read_slices(*data);
            if (!slices) return fail(slices.error());
            s.slices.push_back(std::move(*slices));
        }
    }
    return {};
}

}  // namespace

// Stops at the first problem found and returns nothing in part: an error in the resources also
// discards layers already read. The budget is passed on only for inflation, so it plays no part
// unless zip is Inflate.
std::expected<PsdSections, PsdError> parse_psd_sections(std::span<const std::uint8_t> file, memory::Budget* budget,
                                                        ZipChannels zip) {
    using HK = PsdHeaderError::Kind;
    const std::uint64_t n = file.size();
    if (n < 26) return std::unexpected(header(HK::TooShort, n));
    if (std::memcmp(file.data(), "8BPS", 4) != 0) return std::unexpected(header(HK::InvalidFileSignature));

    // Framing: every length field and section must lie inside the file.
    const PsdError truncated{PsdError::Kind::Header, "The file ends inside one of its sections."};
    // Gives the length field at off, or nullopt if its four bytes do not fit in the file. The
    // offsets are 64-bit, so adding 32-bit lengths cannot wrap.
    auto length_at = [&](std::uint64_t off) -> std::optional<std::uint64_t> {
        if (off + 4 > n) return std::nullopt;
        return be32(file.data() + off);
    };
    const auto mode_len = length_at(26);
    if (!mode_len) return std::unexpected(truncated);
    // The mode data starts at 30, after the 26-byte header and its own length field. With a mode
    // length of 0 and a resource length of 100, res_off is 30 and layer_off is 30 + 4 + 100 = 134.
    const std::uint64_t res_off = 30 + *mode_len;
    const auto res_len = length_at(res_off);
    if (!res_len) return std::unexpected(truncated);
    const std::uint64_t layer_off = res_off + 4 + *res_len;
    const auto layer_len = length_at(layer_off);
    // Reading the next length field already shows that the section before it ends inside the file;
    // the layer section has no such field after it and needs its own test.
    if (!layer_len || layer_off + 4 + *layer_len > n) return std::unexpected(truncated);
    const std::uint64_t layer_end = layer_off + 4 + *layer_len;

    // Checked after the framing, so a file that is both cut short and of another version is
    // reported as truncated.
    if (file[4] != 0 || file[5] != 1) return std::unexpected(header(HK::InvalidVersion));
    for (int i = 6; i < 12; ++i)
        if (file[i] != 0) return std::unexpected(header(HK::NonZeroReserved));
    PsdSections s;
    s.channel_count = file[13];
    s.height = be32(file.data() + 14);
    s.width = be32(file.data() + 18);
    s.depth = file[23];
    s.color_mode = file[25];
    if (s.channel_count < 1 || s.channel_count > 56) return std::unexpected(header(HK::InvalidChannelCount, s.channel_count));
    if (s.height < 1 || s.height > 30000) return std::unexpected(header(HK::InvalidHeight, s.height));
    if (s.width < 1 || s.width > 30000) return std::unexpected(header(HK::InvalidWidth, s.width));
    if (s.depth != 1 && s.depth != 8 && s.depth != 16 && s.depth != 32)
        return std::unexpected(header(HK::InvalidDepth, s.depth));
    static constexpr std::uint8_t kModes[] = {0, 1, 2, 3, 4, 7, 8, 9};
    if (std::find(std::begin(kModes), std::end(kModes), s.color_mode) == std::end(kModes))
        return std::unexpected(header(HK::InvalidColorMode, s.color_mode));
    // Named here, before the layer records, whose channels such files lay out
    // differently (a CMYK record lists channel 3, a 32-bit one holds floats).
    if (auto why = unsupported_kind_text(s.color_mode, s.depth))
        return std::unexpected(PsdError{PsdError::Kind::Unsupported, std::move(*why)});
    // These bytes lie inside the file because the framing covered mode_len; a shorter table leaves
    // the palette unfilled.
    if (s.color_mode == 2 && *mode_len >= 768) s.palette.assign(file.begin() + 30, file.begin() + 30 + 768);

    // Layer records and their channel data, read within the section.
    std::vector<Record> records;
    const auto info = locate_layer_info(file, layer_off, layer_end);
    if (*layer_len != 0 && info) {
        // Spans the file from its first byte, so that info's offsets work as reader positions, and
        // stops at info->end so that no read goes beyond it.
        PsdReader r(file.first(info->end));
        if (auto ok = r.seek(info->start); !ok) return std::unexpected(layer_text(ok.error()));
        auto count = r.read_i16();
        if (!count) return std::unexpected(layer_text(count.error()));
        // The sign is dropped, so -3 and 3 both mean three records.
        const std::uint32_t nrec = static_cast<std::uint32_t>(std::abs(static_cast<std::int32_t>(*count)));
        // Samples of 1- and 32-bit layers would be read as bytes of noise.
        if (nrec > 0 && s.depth != 8 && s.depth != 16) return std::unexpected(layer_text(unsupported_depth_text()));
        for (std::uint32_t i = 0; i < nrec; ++i) {
            auto rec = read_record(r);
            if (!rec) return std::unexpected(rec.error());
            records.push_back(std::move(*rec));
        }
        // Needs its own pass, because the payloads start only after the last record.
        for (auto& rec : records)
            if (auto ok = read_channels(r, rec, s.depth == 16 ? 2 : 1); !ok) return std::unexpected(ok.error());
        if (zip == ZipChannels::Inflate) {
            // Collects pointers into the records, which must stay in place until inflate_channels
            // has returned.
            std::vector<DeflatedChannel> deflated;
            for (auto& rec : records)
                for (auto& [kind, c] : rec.channel_data)
                    if (c.form == ChannelBytes::Form::Zip) deflated.push_back({rec.name, &c});
            auto made = inflate_channels(deflated, budget);
            if (!made) return std::unexpected(layer_text(std::move(made.error())));
            s.inflated_bytes = *made;
        }
    }

    // Group walk, top record first.
    struct Open {
        std::string name;
        std::uint32_t id = 0;
        std::uint32_t parent = 0;
        std::uint64_t first = 0;
    };
    // The root entry stays on the stack, so back() is valid throughout the walk. Folder ids start
    // at 1, because counter is raised before use, which leaves 0 free to mean no parent.
    std::vector<Open> stack{{"root", 0, 0, 0}};
    std::uint32_t counter = 0;
    // Going backwards, a folder record (type 1 or 2) comes before its contents and the divider
    // (type 3) after them.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        Record& rec = *it;
        if (rec.divider_type == 1 || rec.divider_type == 2) {
            ++counter;
            stack.push_back({rec.name, counter, stack.back().id, s.layers.size()});
        } else if (rec.divider_type == 3) {
            if (stack.size() == 1) continue;  // a divider with no folder open closes nothing
            Open o = std::move(stack.back());
            stack.pop_back();
            // Groups are listed as they close, so an inner group comes before the one around it.
            s.group_order.push_back(o.id);
            PsdGroup g;
            g.id = o.id;
            g.name = std::move(o.name);
            if (o.parent != 0) g.parent_group_id = o.parent;
            g.top = rec.top;
            g.left = rec.left;
            g.bottom = rec.bottom();
            g.right = rec.right();
            g.psd_width = s.width;
            g.psd_height = s.height;
            g.hidden = rec.hidden;
            g.clipping_base = rec.clipping_base;
            g.blend_mode = rec.blend_mode;
            g.opacity = rec.opacity;
            // A half-open range that also covers nested groups. If the first folder A holds a
            // layer, then group B with one layer, then another layer, B gets 1 to 2 and A gets 0
            // to 3.
            g.first_layer = o.first;
            g.end_layer = s.layers.size();
            s.groups.insert_or_assign(g.id, std::move(g));
        } else {
            const std::uint32_t parent = stack.back().id;
            s.layers.push_back(make_layer(rec, s.width, s.height, s.depth,
                                          parent == 0 ? std::nullopt : std::optional<std::uint32_t>(parent)));
        }
    }

    // The span is empty when the file ends with the layer section, which counts as a missing
    // composite and not as an error.
    if (auto ok = read_image_data(file.subspan(layer_end), s, s.image_data); !ok) return std::unexpected(ok.error());
    if (auto ok = read_resources(file.subspan(res_off + 4, *res_len), s); !ok) return std::unexpected(ok.error());
    return s;
}

}  // namespace mesk::psd
