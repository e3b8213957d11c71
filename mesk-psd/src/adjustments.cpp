/*
 * Turns the payloads of curves, gradient map, hue/saturation and brightness/contrast blocks into
 * `protocol::Adjustment` values. Curves and gradient maps are baked into 256-entry lookup tables,
 * one each for red, green and blue, while the other two keep clamped numbers. A curves payload is
 * tried against several layouts in a fixed order, and the first that reads supplies the point
 * lists for `curves_adjustment`, which builds splines and chains the composite with the channel
 * curves. A gradient payload yields colour stops that `gradient_map_luts` sorts and samples. The
 * functions share no state, and a block that cannot be represented comes back as an error text,
 * not as a partial adjustment.
 */
#include "mesk/psd/adjustments.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

#include <fmt/format.h>

#include "mesk/psd/psd_reader.hpp"

namespace mesk::psd {

namespace {

using protocol::Adjustment;
using Err = std::unexpected<std::string>;

// The clamp comes before the cast because converting an out-of-range float to a byte is undefined,
// and a spline can overshoot its points. Halves round away from zero, so 127.5 gives 128.
std::uint8_t round_clamp(float v) {
    const float c = std::clamp(v, 0.0f, 255.0f);
    return static_cast<std::uint8_t>(std::round(c));
}

// Layout A: the first "Crv " record, one curve of the composite channel.
// Nothing when it does not read, or when its one curve is a single channel's.
std::optional<Curve> embedded_curve(std::span<const std::uint8_t> p) {
    if (p.size() < 4) return std::nullopt;
    // The payload size doubles as "not found": a match starts at least four bytes before the end,
    // so it can't equal this value.
    std::size_t at = p.size();
    for (std::size_t i = 0; i + 4 <= p.size(); ++i)
        if (std::memcmp(p.data() + i, "Crv ", 4) == 0) {
            at = i;
            break;
        }
    if (at == p.size()) return std::nullopt;
    const auto rec = p.subspan(at + 4);
    if (rec.size() < 10) return std::nullopt;
    // Anything but exactly one curve, and that one for channel 0, is left to the other layouts,
    // which can place several curves by channel.
    if (be16(rec.data() + 4) != 1 || be16(rec.data() + 6) != 0) return std::nullopt;
    const std::uint16_t count = be16(rec.data() + 8);
    if (count < 2 || count > 19) return std::nullopt;
    // Each point takes four bytes after a ten-byte head, so two points need 18 bytes. The loop
    // below indexes without further checks and relies on this.
    if (rec.size() < 10 + 4ULL * count) return std::nullopt;
    Curve c;
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint16_t out = be16(rec.data() + 10 + 4 * i), in = be16(rec.data() + 12 + 4 * i);
        if (out > 255 || in > 255) return std::nullopt;
        c.emplace_back(out, in);
    }
    return c;
}

// Reads a point count and then that many pairs, output before input, the order `Curve` keeps.
// `read` sets the byte order, so big-endian and little-endian layouts share this code, and `what`
// only goes into the error texts. The 0..255 check runs after all pairs are read, so a truncated
// list reports the read error first.
template <typename ReadU16>
std::expected<Curve, std::string> read_curve(PsdReader& r, ReadU16 read, const char* what) {
    auto n = read(r);
    if (!n) return Err(n.error());
    if (*n < 2 || *n > 19) return Err(fmt::format("Malformed {}PSD Curves point count {} (expected 2..=19)", what, *n));
    Curve c;
    c.reserve(*n);
    for (std::uint16_t i = 0; i < *n; ++i) {
        auto out = read(r);
        if (!out) return Err(out.error());
        auto in = read(r);
        if (!in) return Err(in.error());
        c.emplace_back(*out, *in);
    }
    for (const auto& [o, i] : c)
        if (o > 255 || i > 255) return Err(fmt::format("Malformed {}PSD Curves point outside 0..=255", what));
    return c;
}

// The common layout: a flag byte (0: point lists), version 1 with a bit mask
// of the curves present (bit 0 the composite, then red, green, blue, ...) or
// version 4 with a count of curves for the first channels; the curves; then,
// from version 1, a "Crv " extra record repeating them, not needed here.
// Curves are placed at their channel's index, those left out straight.
std::expected<std::vector<Curve>, std::string> layout_common(std::span<const std::uint8_t> p) {
    PsdReader r(p);
    auto flag = r.read_u8();
    if (!flag) return Err(flag.error());
    if (*flag != 0) return Err(std::string("PSD Curves as 256-entry maps are unsupported"));
    auto version = r.read_u16();
    if (!version) return Err(version.error());
    if (*version != 1 && *version != 4) return Err(fmt::format("Unsupported PSD Curves version {}", *version));
    auto field = r.read_u32();
    if (!field) return Err(field.error());
    std::vector<unsigned> channels;
    // Version 1 with field 5 (binary 101) gives channels 0 and 2; version 4 with field 3 gives 0,
    // 1 and 2. The loop stops at 32 channels whatever the count says, and a larger version 4 count
    // is refused just below.
    for (unsigned bit = 0; bit < 32; ++bit)
        if (*version == 1 ? (*field >> bit & 1u) != 0 : bit < *field) channels.push_back(bit);
    if (channels.empty() || (*version == 4 && *field > 32)) return Err(fmt::format("Malformed PSD Curves count {}", *field));
    // Straight defaults make a channel without a stored curve pass the composite's result through
    // unchanged, and they guarantee the entry at index 0 that `curves_adjustment` needs.
    std::vector<Curve> curves(4, Curve{{0, 0}, {255, 255}});
    auto be = [](PsdReader& rr) { return rr.read_u16(); };
    for (unsigned channel : channels) {
        auto c = read_curve(r, be, "");
        if (!c) return Err(c.error());
        // Curves for channels past blue must still be read, since the next curve starts where this
        // one ends, but they are then dropped.
        if (channel < curves.size()) curves[channel] = std::move(*c);
    }
    return curves;
}

std::expected<std::vector<Curve>, std::string> layout_b(std::span<const std::uint8_t> p) {
    PsdReader r(p);
    auto version = r.read_u16();
    if (!version) return Err(version.error());
    if (*version != 1 && *version != 4) return Err(fmt::format("Unsupported PSD Curves version {}", *version));
    auto field = r.read_u16();
    if (!field) return Err(field.error());
    // Version 1 counts the set bits, so field 7 means three curves; in version 4 the field is the
    // count itself. Refusing 0 ensures that a successful result has a first curve.
    const unsigned count = *version == 1 ? static_cast<unsigned>(std::popcount(*field)) : *field;
    if (count == 0 || count > 16) return Err(fmt::format("Malformed PSD Curves count {}", count));
    std::vector<Curve> curves;
    auto be = [](PsdReader& rr) { return rr.read_u16(); };
    for (unsigned i = 0; i < count; ++i) {
        auto c = read_curve(r, be, "");
        if (!c) return Err(c.error());
        curves.push_back(std::move(*c));
    }
    return curves;
}

// Little-endian layout: the version is in bytes 2 and 3, the curve mask in bytes 6 and 7, and the
// point lists start at byte 8. One curve is read for each set bit, lowest bit first.
std::expected<std::vector<Curve>, std::string> layout_c(std::span<const std::uint8_t> p) {
    if (p.size() < 8) return Err(std::string("Legacy LE curves block is shorter than 8 bytes"));
    const std::uint16_t version = static_cast<std::uint16_t>(p[2] | (p[3] << 8));
    if (version != 1) return Err(fmt::format("Unsupported legacy LE PSD Curves version {}", version));
    const std::uint16_t mask = static_cast<std::uint16_t>(p[6] | (p[7] << 8));
    if (mask == 0) return Err(std::string("Legacy LE PSD Curves bitmask is empty"));
    PsdReader r(p.subspan(8));
    std::vector<Curve> curves;
    auto le = [](PsdReader& rr) { return read_u16_le(rr); };
    for (int bit = 0; bit < 16; ++bit) {
        if (!(mask & (1u << bit))) continue;
        auto c = read_curve(r, le, "legacy LE ");
        if (!c) return Err(c.error());
        curves.push_back(std::move(*c));
    }
    // One leftover byte is tolerated; more means the payload did not really fit this layout, which
    // is the last one tried.
    if (r.length() - r.position() > 1) return Err(std::string("Legacy LE PSD Curves block has trailing bytes"));
    return curves;
}

}  // namespace

// The order of attempts matters, as the layouts are told apart only by whether they read. A
// payload starting 00 01 00 07 is version 256 to `layout_common` and is refused there, while
// `layout_b` sees version 1 with field 7. When all attempts fail, the error joins the texts of the
// last two.
std::expected<CurvesResult, std::string> parse_curv_block(std::span<const std::uint8_t> payload) {
    if (auto c = embedded_curve(payload)) return curves_adjustment({std::move(*c)});
    if (auto common = layout_common(payload)) return curves_adjustment(*common);
    // Earlier files of ours: a 16-bit version and a 16-bit field, no flag byte.
    auto b = layout_b(payload);
    if (b) return curves_adjustment(*b);
    auto c = layout_c(payload);
    if (c) return curves_adjustment(*c);
    return Err(fmt::format("{}. {}", b.error(), c.error()));
}

// Needs at least one curve: `at(0)` throws on an empty list. Index 0 is the composite and 1 to 3
// are red, green and blue; later entries are ignored. Only the composite's points are returned
// beside the tables, so the channel curves survive only as part of them.
CurvesResult curves_adjustment(const std::vector<Curve>& curves) {
    const Lut composite = curve_lut_from_points(curves.at(0));
    auto channel = [&](std::size_t i) { return compose_channel_lut(composite, i < curves.size() ? &curves[i] : nullptr); };
    protocol::adjustment::Curves adj{channel(1), channel(2), channel(3)};
    return {Adjustment(std::move(adj)), curves[0]};
}

// The composite is applied first and its result indexes the channel's own table: if the composite
// maps 100 to 150 and the channel maps 150 to 140, entry 100 is 140. A null `channel` yields the
// composite alone. `composite` must have 256 entries.
Lut compose_channel_lut(const Lut& composite, const Curve* channel) {
    if (!channel) return composite;
    const Lut own = curve_lut_from_points(*channel);
    Lut out(256);
    for (std::size_t i = 0; i < 256; ++i) out[i] = own[composite[i]];
    return out;
}

// Fits a natural cubic spline, with zero curvature at both ends, through the points and samples it
// at each input 0 to 255. The points (0,0), (128,160), (255,255), given as input and output, yield
// 86 at input 64, where straight lines would give 80. No points give an all-zero table, and one
// point a constant table.
Lut curve_lut_from_points(const Curve& points) {
    struct P {
        float x, y;
    };
    std::vector<P> sorted;
    sorted.reserve(points.size());
    for (const auto& [out, in] : points) sorted.push_back({static_cast<float>(in), static_cast<float>(out)});
    std::stable_sort(sorted.begin(), sorted.end(), [](const P& a, const P& b) { return a.x < b.x; });
    std::vector<P> pts;
    // Points sharing an input would make an interval of width 0, which is divided by below. The
    // stable sort means the one stored first is kept.
    for (const P& p : sorted)
        if (pts.empty() || std::fabs(p.x - pts.back().x) >= 0.0001f) pts.push_back(p);
    Lut lut(256, 0);
    if (pts.empty()) return lut;
    if (pts.size() == 1) {
        std::fill(lut.begin(), lut.end(), round_clamp(pts[0].y));
        return lut;
    }
    const std::size_t n = pts.size();
    std::vector<float> h(n - 1), sub(n, 0.0f), diag(n, 0.0f), sup(n, 0.0f), rhs(n, 0.0f);
    for (std::size_t i = 0; i + 1 < n; ++i) h[i] = pts[i + 1].x - pts[i].x;
    diag[0] = 1.0f;
    diag[n - 1] = 1.0f;
    // Each inner row ties the second derivatives of three neighbouring points to the change of
    // slope at the middle one. The end rows, with diagonal 1 and right side 0, fix theirs at zero.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        sub[i] = h[i - 1] / 6.0f;
        diag[i] = (h[i - 1] + h[i]) / 3.0f;
        sup[i] = h[i] / 6.0f;
        rhs[i] = (pts[i + 1].y - pts[i].y) / h[i] - (pts[i].y - pts[i - 1].y) / h[i - 1];
    }
    std::vector<float> cp(n, 0.0f), dp(n, 0.0f), m(n, 0.0f);
    // Forward elimination of the tridiagonal system, with back substitution after it. Row 0 is
    // already solved by the zeros in `cp` and `dp`, so the loop starts at 1.
    for (std::size_t i = 1; i < n; ++i) {
        const float w = diag[i] - cp[i - 1] * sub[i];
        if (std::fabs(w) > 0.000001f) {
            cp[i] = sup[i] / w;
            dp[i] = (rhs[i] - sub[i] * dp[i - 1]) / w;
        }
    }
    m[n - 1] = dp[n - 1];
    for (std::size_t i = n - 1; i-- > 0;) m[i] = dp[i] - cp[i] * m[i + 1];
    for (int xi = 0; xi < 256; ++xi) {
        const float x = static_cast<float>(xi);
        float v;
        // Outside the outermost points the curve stays flat: with a first point at input 20,
        // entries 0 to 20 all take its output.
        if (x <= pts[0].x) {
            v = pts[0].y;
        } else if (x >= pts[n - 1].x) {
            v = pts[n - 1].y;
        } else {
            std::size_t i = 0;
            while (i + 1 < n && !(pts[i].x <= x && x <= pts[i + 1].x)) ++i;
            const float a = pts[i + 1].x - x, b = x - pts[i].x, hh = h[i];
            v = m[i] * a * a * a / (6.0f * hh) + m[i + 1] * b * b * b / (6.0f * hh) +
                (pts[i].y / hh - m[i] * hh / 6.0f) * a + (pts[i + 1].y / hh - m[i + 1] * hh / 6.0f) * b;
        }
        lut[static_cast<std::size_t>(xi)] = round_clamp(v);
    }
    return lut;
}

// Samples the stops at 256 places over locations 0 to 4096. `stops` is taken by value because it
// is sorted here, with equal locations keeping their given order. No stops give all-zero tables.
std::array<Lut, 3> gradient_map_luts(std::vector<PsdColorStop> stops) {
    std::stable_sort(stops.begin(), stops.end(),
                     [](const PsdColorStop& a, const PsdColorStop& b) { return a.location < b.location; });
    std::array<Lut, 3> out{Lut(256), Lut(256), Lut(256)};
    if (stops.empty()) return out;
    auto set = [&](std::size_t i, const PsdColorStop& s) {
        out[0][i] = s.red;
        out[1][i] = s.green;
        out[2][i] = s.blue;
    };
    for (std::size_t i = 0; i < 256; ++i) {
        // Entry 255 samples the gradient's end (4096), where the writer puts
        // the last entry's stop; a scale of 16.0627 would stop at 4095 and
        // blend that entry with the one before.
        const auto g = static_cast<std::uint32_t>(i * 4096 / 255);
        if (g <= stops.front().location) {
            set(i, stops.front());
            continue;
        }
        if (g >= stops.back().location) {
            set(i, stops.back());
            continue;
        }
        // `g` lies strictly between the first and last locations here, so a pair is always found.
        // The first match has its left stop strictly below `g`, even when several stops share a
        // location, so the division for `t` never meets a zero width.
        std::size_t k = 0;
        while (k + 1 < stops.size() && !(stops[k].location <= g && g <= stops[k + 1].location)) ++k;
        const PsdColorStop& p = stops[k];
        const PsdColorStop& q = stops[k + 1];
        const float t = static_cast<float>(g - p.location) / static_cast<float>(q.location - p.location);
        // Midpoints of 0 and 100 would lead to log(0) or a division by log(1), which is 0, in the
        // next step.
        const float m = std::clamp(static_cast<float>(p.midpoint) / 100.0f, 0.01f, 0.99f);
        // The exponent is ln(0.5) / ln(m), which bends the blend so that the two colours mix
        // equally at the midpoint. With midpoint 25 it is 0.5, and t = 0.25 gives u = 0.5.
        const float u = std::fabs(m - 0.5f) < 0.0001f ? t : std::pow(t, -0.6931472f / std::log(m));
        auto mix = [&](std::uint8_t a, std::uint8_t b) {
            return round_clamp(static_cast<float>(a) + u * (static_cast<float>(b) - static_cast<float>(a)));
        };
        out[0][i] = mix(p.red, q.red);
        out[1][i] = mix(p.green, q.green);
        out[2][i] = mix(p.blue, q.blue);
    }
    return out;
}

std::expected<Adjustment, std::string> parse_grdm_block(std::span<const std::uint8_t> payload) {
    PsdReader r(payload);
    auto version = r.read_u16();
    if (!version) return Err(version.error());
    if (*version != 1 && *version != 3) return Err(fmt::format("Unsupported PSD Gradient Map version {}", *version));
    auto flags = r.read_bytes(2);
    if (!flags) return Err(flags.error());
    if ((*flags)[0] != 0)
        return Err(std::string(
            "Reversed PSD Gradient Maps are not representable by the canonical MESK LUT without stop metadata"));
    // The "Perc" marker is optional. When the four bytes are something else they belong to the
    // name length, so the cursor goes back to read them again.
    const std::uint64_t before = r.position();
    auto marker = r.read_bytes(4);
    if (!marker) return Err(marker.error());
    if (std::memcmp(marker->data(), "Perc", 4) != 0) (void)r.seek(before);
    auto name_len = r.read_u32();
    if (!name_len) return Err(name_len.error());
    // The name is skipped at two bytes a unit; the 64-bit product keeps a huge length from
    // wrapping to a small skip.
    if (auto skip = r.read_bytes(2ULL * *name_len); !skip) return Err(skip.error());
    auto count = r.read_u16();
    if (!count) return Err(count.error());
    if (*count < 2) return Err(std::string("Malformed PSD Gradient Map requires at least two color stops"));
    std::vector<PsdColorStop> stops;
    stops.reserve(*count);
    // Scales 16 bits to 8: 257 is 65535 / 255, so 65535 gives exactly 255 and 32768 gives 128.
    auto byte_of = [](std::uint16_t v) {
        return static_cast<std::uint8_t>(std::clamp(std::round(static_cast<double>(v) / 257.0), 0.0, 255.0));
    };
    for (std::uint16_t i = 0; i < *count; ++i) {
        // Each stop is a 20-byte record: location, midpoint, colour model, then three 16-bit
        // components. The last four bytes are not used.
        auto s = r.read_bytes(20);
        if (!s) return Err(s.error());
        const std::uint8_t* d = s->data();
        const std::uint16_t model = be16(d + 8);
        if (model != 0) return Err(fmt::format("Unsupported PSD Gradient Map color mode {}", model));
        PsdColorStop stop{be32(d), be32(d + 4), byte_of(be16(d + 10)), byte_of(be16(d + 12)), byte_of(be16(d + 14))};
        if (stop.location > 4096 || stop.midpoint > 100)
            return Err(std::string("Malformed PSD Gradient Map stop location or midpoint"));
        stops.push_back(stop);
    }
    auto luts = gradient_map_luts(std::move(stops));
    return Adjustment(protocol::adjustment::GradientMap{std::move(luts[0]), std::move(luts[1]), std::move(luts[2])});
}

std::expected<Adjustment, std::string> parse_hue2_block(std::span<const std::uint8_t> p) {
    if (p.size() < 16) return Err(std::string("Malformed PSD hue2 block is shorter than 16 bytes"));
    const std::uint16_t version = be16(p.data());
    if (version != 2) return Err(fmt::format("Unsupported PSD hue2 version {}", version));
    if (p[2] != 0) return Err(std::string("Colorized PSD hue2 settings are not representable by MESK HueSaturation"));
    // Values past the ranges the settings have are taken at their ends.
    auto s16 = [&](std::size_t off, std::int32_t limit) {
        return std::clamp(static_cast<std::int32_t>(static_cast<std::int16_t>(be16(p.data() + off))), -limit, limit);
    };
    return Adjustment(protocol::adjustment::HueSaturation{s16(10, 180), s16(12, 100), s16(14, 100)});
}

// Brightness is the signed big-endian number at byte 0 and contrast the one at byte 2; a stored
// 150 becomes 100. Bytes 4 and 5 are not read, and byte 6 must be 0.
std::expected<Adjustment, std::string> parse_brit_block(std::span<const std::uint8_t> p) {
    if (p.size() < 7) return Err(std::string("Malformed PSD brit block is shorter than 7 bytes"));
    if (p[6] != 0) return Err(std::string("Lab-only PSD brit settings are unsupported in an RGB MESK document"));
    // Values past the ranges the editor draws are taken at their ends.
    auto s16 = [&](std::size_t off) {
        return std::clamp(static_cast<float>(static_cast<std::int16_t>(be16(p.data() + off))), -100.0f, 100.0f);
    };
    return Adjustment(protocol::adjustment::BrightnessContrast{s16(0), s16(2)});
}

}  // namespace mesk::psd
