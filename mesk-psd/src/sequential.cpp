/*
 * Walks a PSD file from front to back and returns its colour mode, raw image resources and layers
 * with their properties, text, effects and masks; colour channel pixels are stepped over. The
 * format puts the layer records before the channel data, so parse_psd_sequential makes two passes:
 * read_record per layer, then read_masks per layer, with Pending carrying channel lengths and mask
 * rectangles between them. Both passes share one reader cursor, so ignored data must still be
 * consumed. Tagged blocks go through handle_block, and type blocks on to read_type_tool.
 * Structural read errors end the parse, while an undecodable mask is just left out.
 */
#include "mesk/psd/sequential.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cctype>
#include <cstring>

#include <fmt/format.h>

#include "mesk/fx/lfx2.hpp"
#include "mesk/fx/lrfx.hpp"
#include "mesk/psd/adjustments.hpp"
#include "mesk/psd/blend_keys.hpp"
#include "mesk/psd/psd_channel.hpp"
#include "mesk/psd/psd_reader.hpp"
#include "mesk/psd/zip_channel.hpp"
#include "mesk/support/log.hpp"
#include "mesk/support/text.hpp"

namespace mesk::psd {

namespace {

using document::ColorMode;

// What a layer's record says about data that comes later in the file. One entry is filled per
// layer by read_record and must be matched by index with that layer when read_masks runs.
struct Pending {
    // Channel id and byte length, in file order. The order matters because the pixel data follows
    // in the same sequence, and the length includes the two-byte compression code.
    std::vector<std::pair<std::int16_t, std::uint32_t>> channels;
    bool has_mask_data = false;
    std::int32_t mask_top = 0, mask_left = 0, mask_bottom = 0, mask_right = 0;
    std::uint8_t mask_default = 0;
    std::uint8_t mask_flags = 0;
};

// Layer mask flags: the mask is switched off, or it was rendered from the
// vector mask (which is then read from its own block).
constexpr std::uint8_t kMaskDisabled = 0x02;
constexpr std::uint8_t kMaskFromVector = 0x08;

// Modes without a case of their own fall back to Rgb rather than failing the parse.
ColorMode color_mode_of(std::uint16_t v) {
    switch (v) {
        case 0: return ColorMode::Bitmap;
        case 1: return ColorMode::Grayscale;
        case 2: return ColorMode::Indexed;
        case 4: return ColorMode::Cmyk;
        default: return ColorMode::Rgb;
    }
}

// Compares exactly four bytes, so the span must hold at least four and the literal must be four
// characters long.
bool key_is(std::span<const std::uint8_t> k, const char* s) { return std::memcmp(k.data(), s, 4) == 0; }

// The "EngineData" item of the text descriptor: the PostScript-like text in
// which the type tool keeps the styles of its text. Empty when there is none.
std::string_view engine_data(std::span<const std::uint8_t> body) {
    const std::string_view all(reinterpret_cast<const char*>(body.data()), body.size());
    const auto at = all.find("EngineDatatdta");
    // The marker is 14 bytes long and is followed by a 4-byte big-endian length, so the text
    // starts 18 bytes after the match. A body too short to hold the length gives an empty view.
    if (at == std::string_view::npos || at + 18 > all.size()) return {};
    const std::uint64_t length = be32(body.data() + at + 14);
    // A length that claims more than the body holds is cut to what is left, so the view stays
    // inside the body.
    return all.substr(at + 18, static_cast<std::size_t>(std::min<std::uint64_t>(length, all.size() - at - 18)));
}

// Reads one number at a position after skipping white space. The digits, dots and minus signs
// found there must form one complete number: "-.5" is accepted, while "1-2" leaves characters over
// and gives nullopt, as does an empty token.
std::optional<double> engine_number(std::string_view e, std::size_t at) {
    while (at < e.size() && (e[at] == ' ' || e[at] == '\t' || e[at] == '\n' || e[at] == '\r')) ++at;
    std::size_t end = at;
    while (end < e.size() && (std::isdigit(static_cast<unsigned char>(e[end])) || e[end] == '.' || e[end] == '-')) ++end;
    double v = 0.0;
    const auto [ptr, ec] = std::from_chars(e.data() + at, e.data() + end, v);
    if (ec != std::errc() || ptr != e.data() + end || !std::isfinite(v)) return std::nullopt;
    return v;
}

// A "( ... )" string from its opening parenthesis: backslashes escape the
// byte after them; UTF-16 (big-endian, after its byte order mark) or bytes.
std::optional<std::string> engine_string(std::string_view e, std::size_t open) {
    if (open >= e.size() || e[open] != '(') return std::nullopt;
    std::string raw;
    std::size_t i = open + 1;
    for (; i < e.size() && e[i] != ')'; ++i) {
        // Stepping past the backslash adds the next byte unseen by the loop's test, so an escaped
        // ")" does not end the string. This also undoes escapes inside UTF-16 data before it is
        // decoded below.
        if (e[i] == '\\' && i + 1 < e.size()) ++i;
        raw += e[i];
    }
    // The data ended before a closing parenthesis, so the string is incomplete and is not used.
    if (i >= e.size()) return std::nullopt;
    if (raw.size() < 2 || static_cast<unsigned char>(raw[0]) != 0xFE || static_cast<unsigned char>(raw[1]) != 0xFF)
        return text::from_utf8_lossy(raw);
    std::string out;
    for (std::size_t u = 2; u + 1 < raw.size(); u += 2) {
        const char32_t unit = static_cast<char32_t>(static_cast<unsigned char>(raw[u]) << 8 | static_cast<unsigned char>(raw[u + 1]));
        // Surrogate units are dropped, so a character beyond the first plane vanishes from the
        // result; an odd last byte is ignored too.
        if (unit < 0xD800 || unit > 0xDFFF) text::append_utf8(out, unit);
    }
    return out;
}

// Font, size (in the text's own units) and colour of the first run of the
// text's styles, where the engine data gives them.
void read_engine_styles(std::string_view e, double scale, protocol::layer_data::Text& t) {
    const auto run = e.find("/StyleRun");
    // A failed find returns npos, and a find that starts at npos fails as well, so a missing
    // "/RunArray" also ends at the check below.
    const auto sheet = run == std::string_view::npos ? run : e.find("/StyleSheetData", e.find("/RunArray", run));
    if (sheet == std::string_view::npos) return;
    // The first run's styles are taken to end at the run length list, or at the end of the data
    // when there is none (npos is larger than any size).
    const auto end = std::min(e.size(), e.find("/RunLengthArray", sheet));
    // Gives the position just after a key, or npos. The search itself runs to the end of the data,
    // so a hit past the end of the run styles has to be rejected here.
    const auto within = [&](std::string_view key) {
        const auto at = e.find(key, sheet);
        return at < end ? at + key.size() : std::string_view::npos;
    };
    // A size of 12 under a transform that scales by 2 is stored as 24. Zero, negative or
    // unreadable sizes leave the caller's default.
    if (const auto at = within("/FontSize"); at != std::string_view::npos)
        if (const auto v = engine_number(e, at); v && *v > 0.0)
            t.size = static_cast<float>(*v * scale);
    if (const auto at = within("/FillColor"); at != std::string_view::npos) {
        // Type 1: alpha, red, green and blue on 0..1.
        auto values = e.find("/Values", at);
        // The bracket is looked for only when "/Values" lies within the run styles, so a colour
        // from later in the data is not picked up.
        values = values < end ? e.find('[', values) : std::string_view::npos;
        std::array<double, 4> argb{};
        bool read = values != std::string_view::npos;
        // With values at npos this wraps to 0, which does no harm because read is then false and
        // the loop does not run.
        std::size_t pos = values + 1;
        // Reads four numbers and stops at the first that fails. After a number the position moves
        // to the next space or closing bracket, so a list with fewer than four entries fails on
        // the bracket.
        for (std::size_t k = 0; read && k < 4; ++k) {
            while (pos < e.size() && (e[pos] == ' ' || e[pos] == '\t' || e[pos] == '\n')) ++pos;
            const auto v = engine_number(e, pos);
            read = v.has_value();
            if (read) argb[k] = *v;
            while (pos < e.size() && e[pos] != ' ' && e[pos] != ']') ++pos;
        }
        // The colour changes as a whole or not at all. Alpha comes first in the list but last in
        // the stored colour, hence the shift by one; a component of 0.5 gives 127.5 and rounds to
        // 128.
        if (read) {
            for (int c = 0; c < 3; ++c)
                t.color[static_cast<std::size_t>(c)] =
                    static_cast<std::uint8_t>(std::lround(std::clamp(argb[static_cast<std::size_t>(c) + 1], 0.0, 1.0) * 255.0));
            t.color[3] = static_cast<std::uint8_t>(std::lround(std::clamp(argb[0], 0.0, 1.0) * 255.0));
        }
    }
    // The first paragraph's justification: 1 right, 2 centre, 3 to 6 justified.
    if (const auto para = e.find("/ParagraphRun"); para != std::string_view::npos) {
        // Searched from the paragraph section, not with the lambda above, whose range covers the
        // character styles.
        const auto key = e.find("/Justification", para);
        const auto ends = e.find("/RunLengthArray", para);
        if (key != std::string_view::npos && key < ends)
            if (const auto v = engine_number(e, key + 14)) {
                // Values outside 1 to 6, 0 among them, leave the alignment as it was.
                if (*v == 1.0) t.alignment = protocol::TextAlignment::Right;
                if (*v == 2.0) t.alignment = protocol::TextAlignment::Center;
                if (*v >= 3.0 && *v <= 6.0) t.alignment = protocol::TextAlignment::Justify;
            }
    }
    std::size_t index = 0;
    // The space after the key keeps it from matching "/FontSize". The value is an index into the
    // font set; when it is missing or out of range, index 0 is used, and the upper limit bounds
    // the search loop below.
    if (const auto at = within("/Font "); at != std::string_view::npos)
        if (const auto v = engine_number(e, at); v && *v >= 0.0 && *v < 1000.0) index = static_cast<std::size_t>(*v);
    const auto resources = e.find("/ResourceDict");
    auto name = resources == std::string_view::npos ? resources : e.find("/FontSet", resources);
    // Moves to the name numbered index, counting from 0 after "/FontSet": index 2 takes three
    // steps and stops at the third "/Name". A set with too few names leaves the default font.
    for (std::size_t k = 0; name != std::string_view::npos && k <= index; ++k) {
        name = e.find("/Name", name + 1);
        if (name == std::string_view::npos) return;
    }
    if (name == std::string_view::npos) return;
    const auto open = e.find('(', name);
    // engine_string rejects an open position of npos, so a name without a parenthesis needs no
    // check of its own.
    if (auto font = engine_string(e, open); font && !font->empty()) t.font = std::move(*font);
}

// Line breaks as the editor keeps them: PSD writers end each line with a
// carriage return (and a line within a paragraph with an end-of-text
// character); a return before a line feed, or a feed alone, is one break.
std::string editor_line_breaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The return is dropped and the feed after it is written on the next turn, so "a\r\nb\rc"
        // becomes "a\nb\nc".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i] == '\r' || text[i] == '\x03' ? '\n' : text[i];
    }
    return out;
}

// Whether the text runs down the page: the descriptor's orientation item,
// else the writing direction of its engine data's rendered shapes.
bool vertical_text(std::span<const std::uint8_t> body, std::string_view engine) {
    static constexpr char kItem[] = "Orntenum\0\0\0\0Ornt\0\0\0\0";
    const std::string_view all(reinterpret_cast<const char*>(body.data()), body.size());
    // The literal contains zero bytes, so its length comes from sizeof, less the final terminator;
    // building the view from the pointer alone would stop at the first zero.
    const std::string_view item(kItem, sizeof kItem - 1);
    // When the item is present its four-byte value decides alone, and the engine data is not
    // consulted.
    if (const auto at = all.find(item); at != std::string_view::npos && at + item.size() + 4 <= all.size())
        return all.substr(at + item.size(), 4) == "Vrtc";
    // If "/Rendered" is missing, the inner npos makes the outer search fail too, which counts as
    // horizontal.
    const auto shapes = engine.find("/Shapes", engine.find("/Rendered"));
    if (shapes == std::string_view::npos) return false;
    const auto key = engine.find("/WritingDirection", shapes);
    if (key == std::string_view::npos) return false;
    const auto v = engine_number(engine, key + 17);
    return v && *v == 2.0;
}

// The type tool data's transform, first "Txt " / "TEXT" string, its
// orientation and the styles of its engine data.
void read_type_tool(std::span<const std::uint8_t> body, SequentialLayer& layer) {
    const std::size_t n = body.size();
    // Two bytes of version and six 8-byte doubles make 50 bytes. A shorter body or another version
    // leaves the layer flagged as text by handle_block but without text data.
    if (n < 50 || be16(body.data()) != 1) return;
    auto f64 = [&](std::size_t off) {
        const std::uint64_t bits = (static_cast<std::uint64_t>(be32(body.data() + off)) << 32) | be32(body.data() + off + 4);
        return std::bit_cast<double>(bits);
    };
    const double xx = f64(2), xy = f64(10), yx = f64(18), yy = f64(26), tx = f64(34), ty = f64(42);
    layer.text_transform = {xx, xy, yx, yy, tx, ty};
    // The angle of the transformed x axis in degrees: xx = 0 and xy = 1 give 90.
    const float angle = static_cast<float>(std::atan2(xy, xx) * 57.29577951308232);
    std::optional<std::string> found;
    // The descriptor is not parsed; its bytes are scanned for the key and type. The bound keeps
    // the four count bytes at j + 8 inside the body.
    for (std::size_t j = 0; j + 13 <= n; ++j) {
        if (std::memcmp(body.data() + j, "Txt ", 4) != 0 || std::memcmp(body.data() + j + 4, "TEXT", 4) != 0) continue;
        const std::uint64_t c = be32(body.data() + j + 8);
        // The count is in 16-bit units, and holding it in 64 bits keeps 2 * c from wrapping. A
        // count that overruns the body marks a chance match, so the scan goes on.
        if (j + 12 + 2 * c > n) continue;
        std::string s;
        // A surrogate pair is one character beyond the first plane; a lone
        // surrogate is dropped.
        for (std::uint64_t u = 0; u < c; ++u) {
            char32_t unit = be16(body.data() + j + 12 + 2 * u);
            if (unit >= 0xD800 && unit <= 0xDBFF && u + 1 < c) {
                const char32_t low = be16(body.data() + j + 12 + 2 * (u + 1));
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, and the extra
                    // ++u skips the low half.
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    ++u;
                }
            }
            if (unit >= 0xD800 && unit <= 0xDFFF) continue;
            text::append_utf8(s, unit);
        }
        // The string's own terminator is not part of the text; spaces and
        // breaks at either end are.
        while (!s.empty() && s.back() == '\0') s.pop_back();
        found = std::move(s);
        break;
    }
    std::string content = found ? *found : std::string();
    // Text that is missing or empty falls back to the layer name, which works because read_record
    // reads the name before the tagged blocks.
    if (content.empty()) content = layer.name;
    protocol::layer_data::Text t;
    t.text = editor_line_breaks(content);
    // These defaults must be set before read_engine_styles runs, since it overwrites just the
    // values it manages to read.
    t.font = "Arial";
    t.size = 24.0f;
    t.color = protocol::Color{0, 0, 0, 255};
    t.x = static_cast<float>(tx);
    t.y = static_cast<float>(ty);
    t.angle = angle;
    // Sizes are in the text's own units, which its transform scales.
    const double scale = std::sqrt(std::abs(xx * yy - xy * yx));
    const std::string_view engine = engine_data(body);
    if (vertical_text(body, engine)) t.orientation = protocol::TextOrientation::Vertical;
    // A transform that collapses the text or holds non-finite values has no usable scale, so sizes
    // are then kept unscaled.
    read_engine_styles(engine, std::isfinite(scale) && scale > 0.0 ? scale : 1.0, t);
    layer.text = protocol::LayerData(std::move(t));
}

// Applies one tagged block to the layer. The key must have a branch here and an entry in
// has_handler. Only an unknown section-divider type sets fatal and ends the parse; a failed
// adjustment or effects block is logged and the layer is kept.
void handle_block(std::span<const std::uint8_t> key, std::span<const std::uint8_t> body, SequentialLayer& layer,
                  std::expected<void, std::string>& fatal) {
    const protocol::AdjustmentRaw raw{{key[0], key[1], key[2], key[3]}, {body.begin(), body.end()}};
    if (key_is(key, "lsct")) {
        if (body.size() < 4) return;
        const std::uint32_t type = be32(body.data());
        // Types 1 and 2 are an open and a collapsed group, and type 3 is the hidden layer that
        // closes a group. Type 0 is an ordinary layer and changes nothing.
        if (type == 1 || type == 2) {
            layer.is_group = true;
            layer.collapsed = type == 2;
            // The group's own blend key is optional: 4 bytes of type, 4 of signature and 4 of key
            // need 12 in total.
            if (body.size() >= 12 && std::memcmp(body.data() + 4, "8BIM", 4) == 0)
                layer.section_blend_key = text::from_utf8_lossy(body.subspan(8, 4));
        } else if (type == 3) {
            layer.is_section_end = true;
            layer.is_group = false;
        } else if (type != 0) {
            fatal = std::unexpected(fmt::format("Unsupported PSD section-divider type {}", type));
        }
    } else if (key_is(key, "curv")) {
        auto r = parse_curv_block(body);
        if (r) {
            layer.adjustment = std::move(r->adjustment);
            layer.curve_points = std::move(r->points);
        } else {
            log::warn(kLogTarget, "curv block for layer '{}' stored as raw data: {}", layer.name, r.error());
        }
        // The raw block is kept whether or not parsing worked, so an adjustment that could not be
        // read still has its bytes.
        layer.adjustment_raw = raw;
    } else if (key_is(key, "grdm") || key_is(key, "hue2") || key_is(key, "brit")) {
        auto r = key_is(key, "grdm") ? parse_grdm_block(body)
                 : key_is(key, "hue2") ? parse_hue2_block(body)
                                       : parse_brit_block(body);
        if (r) {
            layer.adjustment = std::move(*r);
        } else {
            log::warn(kLogTarget, "{} block for layer '{}' stored as raw data: {}",
                      std::string_view(reinterpret_cast<const char*>(key.data()), 4), layer.name, r.error());
        }
        layer.adjustment_raw = raw;
    } else if (key_is(key, "iOpa")) {
        if (!body.empty()) layer.fill_opacity = static_cast<float>(body[0]) / 255.0f;
    } else if (key_is(key, "lspf")) {
        // Bit 31 locks everything, bit 1 the pixels; either keeps the layer
        // from being painted. Transparency or position alone does not.
        if (body.size() >= 4) layer.locked = (be32(body.data()) & 0x80000002u) != 0;
    } else if (key_is(key, "TySh")) {
        layer.is_text = true;
        read_type_tool(body, layer);
    } else if (key_is(key, "lfx2")) {
        auto r = fx::parse_lfx2(body);
        if (!r) {
            log::warn(kLogTarget, "parse_lfx2 failed for layer '{}': {}", layer.name, r.error());
        } else if (!r->empty()) {
            // An empty result is not stored, so effects already read from an lrFX block stay in
            // place.
            layer.effects = std::move(*r);
        }
    } else if (key_is(key, "vmsk") || key_is(key, "vsms")) {
        // The bytes are kept undecoded; if a layer has several such blocks, the last one wins.
        layer.vector_mask.emplace(body.begin(), body.end());
    } else if (key_is(key, "lrFX")) {
        // lfx2 takes precedence in either order: effects already present make this return, and a
        // later non-empty lfx2 block replaces what is read here.
        if (!layer.effects.empty()) return;
        auto r = fx::parse_lrFX(body);
        if (r) {
            layer.effects = std::move(*r);
        } else {
            log::warn(kLogTarget, "parse_lrFX failed for layer '{}': {}", layer.name, r.error());
        }
    }
}

// Lets read_record skip the bodies of other blocks without reading them. The list must match the
// branches of handle_block, because a key missing here does not reach its branch.
bool has_handler(std::span<const std::uint8_t> k) {
    for (const char* h : {"lsct", "curv", "grdm", "hue2", "brit", "iOpa", "lspf", "TySh", "lfx2", "lrFX", "vmsk", "vsms"})
        if (key_is(k, h)) return true;
    return false;
}

// Unpacks an expected value into a new variable or returns its error from the enclosing function.
// It expands to several statements and also declares a name ending in _r, so it needs a braced
// scope and a name not yet used there.
#define TRY(var, expr)                                 \
    auto var##_r = (expr);                             \
    if (!var##_r) return std::unexpected(var##_r.error()); \
    auto var = std::move(*var##_r)

// Reads one layer record in file order and leaves the cursor at the start of the next. Fields that
// are not needed are still read, since skipping one would shift everything after it.
std::expected<void, std::string> read_record(PsdReader& r, SequentialLayer& layer, Pending& pending) {
    TRY(rect, r.read_bytes(16));
    (void)rect;
    TRY(nch, r.read_u16());
    pending.channels.reserve(nch);
    for (std::uint32_t c = 0; c < nch; ++c) {
        TRY(id, r.read_i16());
        TRY(len, r.read_u32());
        pending.channels.emplace_back(id, len);
    }
    TRY(sig, r.read_bytes(4));
    (void)sig;
    TRY(key, r.read_bytes(4));
    TRY(opacity, r.read_u8());
    TRY(clipping, r.read_u8());
    TRY(flags, r.read_u8());
    // A blend key that blend_mode_from_key rejects fails the whole parse, not just this layer.
    TRY(mode, blend_mode_from_key(key));
    layer.blend_mode = mode;
    layer.opacity = static_cast<float>(opacity) / 255.0f;
    layer.clipping_mask = clipping != 0;
    // The flag bit means hidden, so a clear bit is a visible layer.
    layer.visible = (flags & 2) == 0;
    TRY(filler, r.read_u8());
    (void)filler;
    TRY(extra_len, r.read_u32());
    // Marks where the next record starts, whatever the parts in between turn out to hold.
    const std::uint64_t extra_end = r.position() + extra_len;
    TRY(mask_len, r.read_u32());
    // The rectangle, default colour and flags take 4 * 4 + 1 + 1 = 18 bytes. Longer data has its
    // remainder skipped, and shorter data is skipped whole, leaving has_mask_data false.
    if (mask_len >= 18) {
        TRY(mt, r.read_i32());
        TRY(ml, r.read_i32());
        TRY(mb, r.read_i32());
        TRY(mr, r.read_i32());
        TRY(def, r.read_u8());
        TRY(mflags, r.read_u8());
        pending.mask_flags = mflags;
        TRY(rest, r.read_bytes(mask_len - 18));
        (void)rest;
        pending.has_mask_data = true;
        pending.mask_top = mt;
        pending.mask_left = ml;
        pending.mask_bottom = mb;
        pending.mask_right = mr;
        pending.mask_default = def;
    } else {
        TRY(skip, r.read_bytes(mask_len));
        (void)skip;
    }
    TRY(ranges_len, r.read_u32());
    TRY(ranges, r.read_bytes(ranges_len));
    (void)ranges;
    TRY(name_len, r.read_u8());
    TRY(name, r.read_bytes(name_len));
    layer.name = text::from_utf8_lossy(name);
    while (!layer.name.empty() && layer.name.back() == '\0') layer.name.pop_back();
    // The length byte, name and padding together fill a multiple of four: a 5-byte name gets 2
    // bytes (1 + 5 + 2 = 8), a 3-byte name none.
    TRY(pad, r.read_bytes((3u - name_len % 4u) % 4u));
    (void)pad;

    while (r.position() < extra_end) {
        TRY(bsig, r.read_bytes(4));
        // An unknown signature means the blocks can no longer be followed; the seek after the loop
        // still brings the cursor to the next record.
        if (!key_is(bsig, "8BIM") && !key_is(bsig, "8B64")) break;
        TRY(bkey, r.read_bytes(4));
        TRY(blen, r.read_u32());
        const std::uint64_t start = r.position();
        if (has_handler(bkey)) {
            TRY(body, r.read_bytes(blen));
            std::expected<void, std::string> fatal;
            handle_block(bkey, body, layer, fatal);
            if (!fatal) return fatal;
        }
        // Moves past the body from its recorded start, which is what skips blocks that have no
        // handler.
        if (auto ok = r.seek(start + blen); !ok) return ok;
        // Bodies of odd length are followed by one byte that the length does not count.
        if (blen % 2 == 1) {
            TRY(padding, r.read_u8());
            (void)padding;
        }
    }
    return r.seek(extra_end);
}

// Keeps the high byte of each 16-bit sample.
PixelBytes high_bytes(std::span<const std::uint8_t> two_byte) {
    // Samples are big-endian, so the first byte of a pair is the high one: 12 34 becomes 12. An
    // odd byte at the end is dropped.
    PixelBytes out(two_byte.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = two_byte[2 * i];
    return out;
}

// Consumes the channel data of one layer and keeps the first mask that decodes. Calls must follow
// the order of the records, because the data of the layers lies back to back. The budget is shared
// by all calls.
std::expected<void, std::string> read_masks(PsdReader& r, SequentialLayer& layer, const Pending& p,
                                            std::uint32_t bytes_per_sample, std::uint64_t& budget) {
    // A switched-off mask is read past but not applied, as other editors show it.
    const bool usable = p.has_mask_data && (p.mask_flags & kMaskDisabled) == 0;
    // Widened to 64 bits before subtracting, since the difference of two 32-bit coordinates may
    // not fit in 32 bits.
    const std::int64_t w = static_cast<std::int64_t>(p.mask_right) - p.mask_left;
    const std::int64_t h = static_cast<std::int64_t>(p.mask_bottom) - p.mask_top;
    for (const auto& [id, len] : p.channels) {
        const bool mask_channel = id == -2 || id == -3;
        // Ids -2 and -3 are the mask channels. A length below 3 leaves no data after the
        // compression code, and an inverted or empty rectangle has no pixels to decode.
        if (!mask_channel || layer.mask || !usable || len < 3 || w <= 0 || h <= 0) {
            TRY(skip, r.read_bytes(len));
            (void)skip;
            continue;
        }
        TRY(code, r.read_u16());
        // The whole body is consumed before any check below, so each continue drops this mask
        // while the cursor already stands at the next channel.
        TRY(body, r.read_bytes(len - 2));
        const std::uint64_t pixels = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
        // A mask larger than the budget allows is left out, like one that does not decode.
        if (pixels * bytes_per_sample > budget || code > 3) continue;
        std::optional<PixelBytes> mask;
        // Codes 2 and 3 are the zip forms, 0 is raw and 1 is run-length packed. All of them end as
        // one byte per pixel.
        if (code >= 2) {
            auto inflated = inflate_channel(body, code, static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h),
                                            bytes_per_sample);
            if (!inflated) continue;
            mask = bytes_per_sample == 2 ? high_bytes(*inflated) : std::move(*inflated);
        } else if (code == 0) {
            // Raw samples shorter than the rectangle: the mask lost its data.
            if (body.size() < pixels * bytes_per_sample) continue;
            body = body.first(static_cast<std::size_t>(pixels * bytes_per_sample));
            if (bytes_per_sample == 2) {
                mask = high_bytes(body);
            } else {
                mask.emplace(body.begin(), body.end());
            }
        } else {
            // The row width is given in bytes, not pixels: 10 pixels of 16-bit samples make 20.
            auto decoded = unpack_bits(body, static_cast<std::uint32_t>(w * bytes_per_sample), static_cast<std::uint32_t>(h));
            if (!decoded) continue;
            mask = bytes_per_sample == 2 ? high_bytes(*decoded) : std::move(*decoded);
        }
        // Charged only once a mask has decoded, and by its size before reduction: 100 by 50 pixels
        // at 16 bits cost 10000, though 5000 bytes are kept.
        budget -= pixels * bytes_per_sample;
        layer.mask = std::move(mask);
        layer.mask_bounds = protocol::MaskBounds{p.mask_top, p.mask_left, p.mask_bottom, p.mask_right};
        layer.mask_default_color = p.mask_default;
    }
    // An empty rectangle is a mask that is its default colour everywhere: with
    // default 0 it hides the whole layer ("hide all").
    const bool any_mask_channel = std::any_of(p.channels.begin(), p.channels.end(),
                                              [](const auto& c) { return c.first == -2 || c.first == -3; });
    if (!layer.mask && usable && (p.mask_flags & kMaskFromVector) == 0 && any_mask_channel && (w == 0 || h == 0)) {
        // Sets the optional to an empty buffer, so the layer counts as having a mask although
        // there are no pixels; the default colour carries its meaning.
        layer.mask.emplace();
        layer.mask_bounds = protocol::MaskBounds{p.mask_top, p.mask_left, p.mask_bottom, p.mask_right};
        layer.mask_default_color = p.mask_default;
    }
    return {};
}

}  // namespace

// The budget is taken by value, so it limits the masks of this one file and the caller's figure is
// unchanged.
std::expected<SequentialPsd, std::string> parse_psd_sequential(std::span<const std::uint8_t> file,
                                                               std::uint64_t mask_budget) {
    PsdReader r(file);
    SequentialPsd out;
    TRY(head, r.read_bytes(24));
    // Bytes 22 and 23 of the header hold the bit depth, and the colour mode read next follows
    // directly after these 24 bytes.
    const std::uint32_t bytes_per_sample = be16(head.data() + 22) == 16 ? 2 : 1;
    TRY(mode, r.read_u16());
    out.color_mode = color_mode_of(mode);
    TRY(mode_len, r.read_u32());
    TRY(mode_data, r.read_bytes(mode_len));
    (void)mode_data;
    TRY(res_len, r.read_u32());
    TRY(res, r.read_bytes(res_len));
    out.image_resources.assign(res.begin(), res.end());
    const std::uint64_t section = r.position();
    TRY(layer_len, r.read_u32());
    // A flat file: no layer records, and the merged image follows at once.
    if (layer_len < 4) return out;
    TRY(info_len, r.read_u32());
    // 16- and 32-bit files keep their layers in a block further on.
    if (info_len == 0)
        if (auto info = locate_layer_info(file, section, section + 4 + layer_len); info && info->in_block)
            if (auto ok = r.seek(info->start); !ok) return std::unexpected(ok.error());
    TRY(count, r.read_i16());
    // A count may be negative, with its size still giving the number of layers: -3 means three.
    // Widening first keeps the absolute value of -32768 in range.
    const std::uint32_t n = static_cast<std::uint32_t>(std::abs(static_cast<std::int32_t>(count)));
    std::vector<Pending> pending;
    // The records must be read to the end before any mask, because the channel data of the first
    // layer starts after the last record.
    for (std::uint32_t i = 0; i < n; ++i) {
        SequentialLayer layer;
        Pending p;
        if (auto ok = read_record(r, layer, p); !ok) return std::unexpected(ok.error());
        out.layers.push_back(std::move(layer));
        pending.push_back(std::move(p));
    }
    for (std::uint32_t i = 0; i < n; ++i)
        if (auto ok = read_masks(r, out.layers[i], pending[i], bytes_per_sample, mask_budget); !ok)
            return std::unexpected(ok.error());
    return out;
}

#undef TRY

}  // namespace mesk::psd
