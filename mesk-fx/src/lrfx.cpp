/*
 * Reads the binary record form of layer effects into FxEffect values. parse_lrFX walks the payload
 * record by record, identifies each by its four-byte key, and checks the record's length from one
 * of two tables before its fields are read. published decodes the records with spread-out fields
 * and compact the tightly packed ones, both through Fields. Records that are cut off or unknown
 * don't fail the parse: what has been collected is still returned.
 */
#include "mesk/fx/lrfx.hpp"

#include <cstring>

#include "mesk/fx/descriptor.hpp"
#include "mesk/fx/lfx2.hpp"

namespace mesk::fx {

namespace pr = protocol;

namespace {

// Field reads at offsets the record's length check has already covered.
struct Fields {
    // The whole payload, so offsets count from its start. No accessor checks bounds, and u16 also
    // reads p + 1, while i32, blend and colour read up to p + 3.
    std::span<const std::uint8_t> b;

    std::uint8_t byte(std::uint64_t p) const { return b[p]; }
    bool flag(std::uint64_t p) const { return b[p] != 0; }
    std::uint32_t u16(std::uint64_t p) const { return static_cast<std::uint32_t>(b[p]) << 8 | b[p + 1]; }
    std::int32_t i32(std::uint64_t p) const {
        // Put together unsigned, then made signed: FF FF 00 00 becomes -65536, which fixed turns
        // into -1.0.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[p]) << 24 |
                                         static_cast<std::uint32_t>(b[p + 1]) << 16 |
                                         static_cast<std::uint32_t>(b[p + 2]) << 8 | b[p + 3]);
    }
    float fixed(std::uint64_t p) const { return static_cast<float>(i32(p)) / 65536.0f; }
    float u16_fraction(std::uint64_t p) const { return static_cast<float>(u16(p)) / 65536.0f; }
    // Two bytes wide but scaled like a single one: 255 is full opacity.
    float u16_opacity(std::uint64_t p) const { return static_cast<float>(u16(p)) / 255.0f; }
    float byte_opacity(std::uint64_t p) const { return static_cast<float>(b[p]) / 255.0f; }
    std::uint32_t blend(std::uint64_t p) const { return blend_mode_from_key({b[p], b[p + 1], b[p + 2], b[p + 3]}); }
    pr::Color colour(std::uint64_t p) const { return {b[p], b[p + 1], b[p + 2], b[p + 3]}; }
};

// Anything above 4 becomes InnerBevel rather than being cast to the enum.
pr::BevelStyle style_number(std::uint32_t v) {
    return v <= 4 ? static_cast<pr::BevelStyle>(v) : pr::BevelStyle::InnerBevel;
}

// The same midpoint and scale that the descriptor reader sets, with no stops, because the compact
// decoder reads none.
pr::GradientDef empty_gradient() {
    pr::GradientDef g;
    g.midpoint = 50.0f;
    g.scale = 100.0f;
    return g;
}

struct Published {
    const char* key;
    std::uint64_t needs;  // bytes from the field base; also the advance
};

// Each length must cover the furthest offset that published reads for the key, since it is what
// the bounds check uses: "bevl" reads up to h + 50 and needs 62. "cmnS" is listed so that its
// bytes are stepped over as one record.
constexpr Published kPublished[] = {{"cmnS", 11}, {"dsdw", 45}, {"isdw", 45}, {"oglw", 36},
                                    {"iglw", 37}, {"bevl", 62}, {"sofi", 38}};

// The published record at base h (fits). "cmnS" gives nothing.
std::optional<pr::FxEffect> published(const FourCC& key, const Fields& f, std::uint64_t h) {
    if (key == fourcc("dsdw") || key == fourcc("isdw")) {
        // Size is a whole number, while angle and distance are 16.16 fixed point: 00 78 00 00 is
        // 120 degrees.
        const float size = static_cast<float>(f.i32(h + 4));
        const float angle = f.fixed(h + 8);
        const float distance = f.fixed(h + 12);
        // The channels sit two bytes apart and only the first byte of each pair is used; alpha is
        // fixed at 255.
        const pr::Color c{f.byte(h + 18), f.byte(h + 20), f.byte(h + 22), 255};
        const std::uint32_t mode = f.blend(h + 26);
        const bool enabled = f.flag(h + 36);
        const float opacity = f.byte_opacity(h + 38);
        if (key == fourcc("dsdw"))
            return pr::fx::DropShadow{enabled, mode, c, opacity, angle, distance, 0.0f, size, 0.0f, {}};
        return pr::fx::InnerShadow{enabled, mode, c, opacity, angle, distance, 0.0f, size, 0.0f, {}};
    }
    if (key == fourcc("oglw") || key == fourcc("iglw")) {
        const float size = static_cast<float>(f.i32(h + 4));
        const pr::Color c{f.byte(h + 10), f.byte(h + 12), f.byte(h + 14), 255};
        const std::uint32_t mode = f.blend(h + 18);
        const bool enabled = f.flag(h + 28);
        const float opacity = f.byte_opacity(h + 29);
        if (key == fourcc("oglw")) return pr::fx::OuterGlow{enabled, mode, c, opacity, 0.0f, size, 0.0f, {}};
        return pr::fx::InnerGlow{enabled, mode, c, opacity, 0.0f, size, 0.0f, {}, 0};
    }
    if (key == fourcc("bevl")) {
        pr::fx::BevelEmboss e;
        e.angle = f.fixed(h + 4);
        e.depth = static_cast<float>(f.i32(h + 8));
        e.size = static_cast<float>(f.i32(h + 12));
        e.highlight_blend = f.blend(h + 16);
        e.highlight_color = {f.byte(h + 26), f.byte(h + 28), f.byte(h + 30), 255};
        e.shadow_blend = f.blend(h + 34);
        e.shadow_color = {f.byte(h + 36), f.byte(h + 38), f.byte(h + 40), 255};
        e.style = style_number(f.byte(h + 44));
        e.highlight_opacity = f.byte_opacity(h + 45);
        e.shadow_opacity = f.byte_opacity(h + 46);
        e.enabled = f.flag(h + 47);
        e.direction = f.flag(h + 50) ? pr::BevelDirection::Down : pr::BevelDirection::Up;
        e.technique = pr::BevelTechnique::Smooth;
        e.soften = 0.0f;
        e.altitude = 30.0f;
        return e;
    }
    if (key == fourcc("sofi")) {
        const std::uint32_t mode = f.blend(h + 4);
        const pr::Color c{f.byte(h + 14), f.byte(h + 16), f.byte(h + 18), 255};
        return pr::fx::ColorOverlay{f.flag(h + 33), mode, c, f.byte_opacity(h + 32)};
    }
    // "cmnS" ends here: the caller adds no effect but still moves past the record.
    return std::nullopt;
}

struct Compact {
    const char* key;
    std::uint64_t length;  // counted from the record's position
};

// These lengths run from the record's start, six bytes before the field base that compact gets, so
// "DrSn" has 41 bytes from d; its last read is at d + 22.
constexpr Compact kCompact[] = {{"DrSn", 47}, {"InSh", 47}, {"OrGl", 47}, {"IrGl", 47}, {"lagl", 47},
                                {"ebbl", 67}, {"GrFl", 40}, {"PtFl", 32}, {"FrFX", 33}};

// Expects a key from kCompact whose full length fits the payload. Each key but "FrFX" has a
// branch, and whatever is left is decoded as a stroke, so a new table row needs its own branch
// before the end.
pr::FxEffect compact(const FourCC& key, const Fields& f, std::uint64_t d) {
    if (key == fourcc("DrSn") || key == fourcc("InSh")) {
        const bool enabled = f.flag(d);
        const std::uint32_t mode = f.blend(d + 1);
        const pr::Color c = f.colour(d + 5);
        const float opacity = f.u16_opacity(d + 9);
        const float angle = f.fixed(d + 11);
        const float distance = f.fixed(d + 15);
        const float amount = f.u16_fraction(d + 19) * 100.0f;
        const float size = f.u16_fraction(d + 21);
        if (key == fourcc("DrSn"))
            return pr::fx::DropShadow{enabled, mode, c, opacity, angle, distance, amount, size, 0.0f, {}};
        return pr::fx::InnerShadow{enabled, mode, c, opacity, angle, distance, amount, size, 0.0f, {}};
    }
    if (key == fourcc("OrGl") || key == fourcc("IrGl")) {
        const bool enabled = f.flag(d);
        const std::uint32_t mode = f.blend(d + 1);
        const pr::Color c = f.colour(d + 5);
        const float opacity = f.u16_opacity(d + 9);
        const float amount = f.u16_fraction(d + 19) * 100.0f;
        const float size = f.u16_fraction(d + 21);
        if (key == fourcc("OrGl")) return pr::fx::OuterGlow{enabled, mode, c, opacity, amount, size, 0.0f, {}};
        return pr::fx::InnerGlow{enabled, mode, c, opacity, amount, size, 0.0f, {}, 0};
    }
    if (key == fourcc("lagl")) {
        return pr::fx::Satin{f.flag(d),
                             f.blend(d + 1),
                             f.colour(d + 5),
                             f.u16_opacity(d + 9),
                             f.fixed(d + 11),
                             f.u16_fraction(d + 15),
                             f.u16_fraction(d + 17),
                             f.flag(d + 19),
                             {}};
    }
    if (key == fourcc("ebbl")) {
        pr::fx::BevelEmboss e;
        e.style = style_number(f.u16(d));
        const std::uint32_t technique = f.u16(d + 2);
        e.technique = technique == 1   ? pr::BevelTechnique::ChiselHard
                      : technique == 2 ? pr::BevelTechnique::ChiselSoft
                                       : pr::BevelTechnique::Smooth;
        e.direction = f.u16(d + 4) != 0 ? pr::BevelDirection::Down : pr::BevelDirection::Up;
        e.enabled = f.flag(d + 6);
        e.depth = static_cast<float>(f.u16(d + 7));
        e.size = static_cast<float>(f.u16(d + 9));
        e.soften = static_cast<float>(f.u16(d + 11));
        e.angle = f.fixed(d + 13);
        e.altitude = f.fixed(d + 17);
        e.highlight_blend = f.blend(d + 21);
        e.highlight_color = f.colour(d + 25);
        e.highlight_opacity = f.u16_opacity(d + 29);
        e.shadow_blend = f.blend(d + 31);
        e.shadow_color = f.colour(d + 35);
        e.shadow_opacity = f.u16_opacity(d + 39);
        return e;
    }
    if (key == fourcc("GrFl")) {
        return pr::fx::GradientOverlay{
            f.flag(d),       f.blend(d + 1), f.u16_opacity(d + 5), f.fixed(d + 7), f.u16_fraction(d + 11) * 100.0f,
            empty_gradient()};
    }
    if (key == fourcc("PtFl")) {
        return pr::fx::PatternOverlay{
            f.flag(d), f.blend(d + 1), f.u16_opacity(d + 5), f.u16_fraction(d + 7) * 100.0f, {}};
    }
    // "FrFX"
    const std::uint32_t position = f.u16(d + 7);
    const std::uint32_t fill = f.u16(d + 9);
    // Positions and fills use the same numbers as the descriptor form: 1 and 2 are told apart, and
    // anything else is Outside or Color.
    return pr::fx::Stroke{f.flag(d),
                          position == 1   ? pr::StrokePosition::Inside
                          : position == 2 ? pr::StrokePosition::Center
                                          : pr::StrokePosition::Outside,
                          fill == 1   ? pr::StrokeFillType::Gradient
                          : fill == 2 ? pr::StrokeFillType::Pattern
                                      : pr::StrokeFillType::Color,
                          f.blend(d + 1),
                          f.u16_opacity(d + 5),
                          f.u16_fraction(d + 11),
                          f.colour(d + 13)};
}

bool same(const FourCC& key, const char* name) { return std::memcmp(key.data(), name, 4) == 0; }

}  // namespace

std::expected<std::vector<pr::FxEffect>, std::string> parse_lrFX(std::span<const std::uint8_t> payload) {
    const std::uint64_t L = payload.size();
    if (L < 6) return std::unexpected(std::string("lrFX too short"));
    const Fields f{payload};
    // The record count, which bounds the loop below. The four bytes before it are not looked at.
    const std::uint32_t limit = f.u16(4);
    std::vector<pr::FxEffect> out;
    // Each effect needs a record of at least 32 bytes.
    out.reserve(std::min<std::uint64_t>(limit, L / 32));
    std::uint64_t p = 6;
    // examined counts keys, whether or not they give an effect. Every pass either ends the loop or
    // moves p on by at least 6, so it finishes even with a large count.
    for (std::uint32_t examined = 0; examined < limit;) {
        if (p + 6 > L) break;
        const bool tagged = same({payload[p], payload[p + 1], payload[p + 2], payload[p + 3]}, "8BIM");
        // A tag puts four bytes before the key. With p = 6, a tagged "dsdw" has its key at 10, its
        // fields from 14 and the next record at 59; untagged these are 6, 12 and 57.
        const std::uint64_t header = tagged ? 8 : 6;
        const std::uint64_t key_at = tagged ? p + 4 : p;
        if (key_at + 4 > L) break;
        const FourCC key{payload[key_at], payload[key_at + 1], payload[key_at + 2], payload[key_at + 3]};
        ++examined;

        const Published* pub = nullptr;
        for (const auto& r : kPublished)
            if (same(key, r.key)) pub = &r;
        if (pub) {
            const std::uint64_t h = p + header;
            // Testing h first keeps L - h from wrapping around. A record that doesn't fit ends the
            // walk.
            if (h > L || L - h < pub->needs) break;
            if (auto e = published(key, f, h)) out.push_back(std::move(*e));
            p = h + pub->needs;
            continue;
        }
        const Compact* cmp = nullptr;
        for (const auto& r : kCompact)
            if (same(key, r.key)) cmp = &r;
        if (cmp) {
            // Unlike above, a record that doesn't fit is stepped over by six bytes and the search
            // goes on.
            if (p + cmp->length > L) {
                p += 6;
                continue;
            }
            out.push_back(compact(key, f, p + 6));
            p += cmp->length;
            continue;
        }
        // An unknown key has no known length, so the walk tries again six bytes later; that try
        // counts towards the limit as well.
        p += 6;
    }
    return out;
}

}  // namespace mesk::fx
