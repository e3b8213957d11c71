/*
 * Turns one adjustment into the key and bytes of its PSD block, or into an error text when the
 * block cannot hold its values. A visitor picks the builder for the adjustment's type, and each
 * builder checks its input before it writes big-endian fields. Curves need the most work, since
 * tables of 256 entries must become short point lists: a fitting loop adds points and evaluates
 * the spline again after each one. That evaluation is the importer's own, so an exact fit means
 * the importer computes the same table from those points. The companion settings for brightness
 * and contrast are built separately but round their values with the same helper.
 */
#include "mesk/psd_saver/adjustments.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "mesk/fx/descriptor_writer.hpp"
#include "mesk/psd/adjustments.hpp"
#include "mesk/psd_saver/bytes.hpp"

namespace mesk::psd_saver {

using fx::write_descriptor_header;
using fx::write_id;

using protocol::CurvePoint;

namespace {

constexpr std::size_t kMaxCurvePoints = 19;

// All three sizes are reported, so the message shows which table has the wrong length.
std::string lut_length_error(const char* kind, std::size_t r, std::size_t g, std::size_t b) {
    return fmt::format("{} adjustment requires exactly 256 entries in every LUT (got {}, {}, {})", kind, r, g, b);
}

// A CurvePoint holds the output first and the input second, and is written in that order. A point
// that maps input 64 to output 80 is {80, 64} and becomes the bytes 00 50 00 40.
void put_curve(Bytes& out, std::span<const CurvePoint> points) {
    put_u16(out, static_cast<std::uint16_t>(points.size()));
    for (const auto& [output, input] : points) {
        put_u16(out, output);
        put_u16(out, input);
    }
}

// Decides whether the caller's own points may be written instead of fitted ones: 2 to 19 of them,
// values within 0 to 255, no input used twice, and a spline equal to the table in all 256 entries.
// An empty list is refused here, so even an identity table goes through the fitting.
bool stored_points_match(std::span<const CurvePoint> points, std::span<const std::uint8_t> lut) {
    if (points.size() < 2 || points.size() > kMaxCurvePoints) return false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (points[i].first > 255 || points[i].second > 255) return false;
        for (std::size_t j = 0; j < i; ++j)
            if (points[j].second == points[i].second) return false;
    }
    const auto table = evaluate_curve(points);
    // The form with both end iterators also compares lengths, so tables of different sizes count
    // as unequal instead of being read past the end.
    return std::equal(table.begin(), table.end(), lut.begin(), lut.end());
}

struct Reduction {
    std::vector<CurvePoint> points;
    bool exact = false;
};

// Greedy: the point the spline misses most is added, up to 19. When no list
// reproduces the table, the one whose largest miss was smallest is kept.
Reduction reduce_curve(std::span<const std::uint8_t> lut) {
    // The first and last inputs are pinned to the table's own values, and the loop adds points
    // between them. The table must have 256 entries, which both callers check first.
    std::vector<CurvePoint> points{{lut[0], 0}, {lut[255], 255}};
    Reduction closest;
    // One more than the largest possible difference of 255, so the first round is always recorded
    // and closest cannot be returned empty.
    int closest_miss = 256;
    for (;;) {
        const auto table = evaluate_curve(points);
        int miss = 0;
        int best = -1;
        int best_diff = -1;
        for (int i = 0; i <= 255; ++i) {
            const int diff = std::abs(static_cast<int>(table[i]) - static_cast<int>(lut[i]));
            // The miss is taken over all 256 entries, while the candidate for a new point skips
            // inputs that already have one, since a second point there would repeat an input.
            miss = std::max(miss, diff);
            if (i == 0 || i == 255 ||
                std::any_of(points.begin(), points.end(), [&](const CurvePoint& p) { return p.second == i; }))
                continue;
            // On a tie the higher input wins: equal misses at 40 and 90 select 90.
            if (diff >= best_diff) {
                best_diff = diff;
                best = i;
            }
        }
        // Tested before the size limit, so a list that becomes exact with its 19th point is still
        // returned as exact.
        if (miss == 0) return {std::move(points), true};
        // The strict comparison keeps the shorter list when a later one is no better, so the
        // result may have fewer than 19 points.
        if (miss < closest_miss) {
            closest_miss = miss;
            closest.points = points;
        }
        if (points.size() >= kMaxCurvePoints || best < 0) return closest;
        points.emplace_back(lut[best], static_cast<std::uint16_t>(best));
        // The new point was appended after input 255, so the list is put back in input order
        // before the next evaluation.
        std::stable_sort(points.begin(), points.end(),
                         [](const CurvePoint& a, const CurvePoint& b) { return a.second < b.second; });
    }
}

std::expected<AdjustmentPayload, std::string> curves_payload(const protocol::adjustment::Curves& c,
                                                             std::span<const CurvePoint> curve_points) {
    // Also guards the fitting, which reads entries 0 and 255 directly.
    if (c.lut_r.size() != 256 || c.lut_g.size() != 256 || c.lut_b.size() != 256)
        return std::unexpected(lut_length_error("Curves", c.lut_r.size(), c.lut_g.size(), c.lut_b.size()));
    AdjustmentPayload p{{'c', 'u', 'r', 'v'}, {}};
    // The common layout: a flag byte (0, point lists), version 1 and a bit
    // mask of the curves that follow (bit 0 the composite, then red, green and
    // blue), then the same curves in a "Crv " extra record (version 4), each
    // with its channel index. One curve drives all channels when the three
    // tables agree; otherwise the composite is straight and each channel has
    // its own.
    std::vector<std::pair<std::uint16_t, std::vector<CurvePoint>>> curves;
    if (c.lut_r == c.lut_g && c.lut_r == c.lut_b) {
        // The caller's points are kept when they still give this table, which preserves the curve
        // as it was set; otherwise a fitted list replaces them.
        curves.emplace_back(0, stored_points_match(curve_points, c.lut_r)
                                   ? std::vector<CurvePoint>(curve_points.begin(), curve_points.end())
                                   : reduce_curve(c.lut_r).points);
    } else {
        curves.emplace_back(0, std::vector<CurvePoint>{{0, 0}, {255, 255}});
        const std::array<const std::vector<std::uint8_t>*, 3> luts{&c.lut_r, &c.lut_g, &c.lut_b};
        for (std::uint16_t i = 0; i < 3; ++i) curves.emplace_back(i + 1, reduce_curve(*luts[i]).points);
    }
    std::uint32_t mask = 0;
    // A single shared curve gives mask 1; the composite with three channel curves gives 1 + 2 + 4
    // + 8 = 15.
    for (const auto& [channel, points] : curves) mask |= 1u << channel;
    put_u8(p.bytes, 0);
    put_u16(p.bytes, 1);
    put_u32(p.bytes, mask);
    // These lists carry no channel number, so they must follow the mask's bits from lowest to
    // highest; curves was filled in that order.
    for (const auto& [channel, points] : curves) put_curve(p.bytes, points);
    put_chars(p.bytes, "Crv ");
    put_u16(p.bytes, 4);
    put_u32(p.bytes, static_cast<std::uint32_t>(curves.size()));
    for (const auto& [channel, points] : curves) {
        put_u16(p.bytes, channel);
        put_curve(p.bytes, points);
    }
    return p;
}

std::expected<AdjustmentPayload, std::string> gradient_map_payload(const protocol::adjustment::GradientMap& g) {
    if (g.lut_r.size() != 256 || g.lut_g.size() != 256 || g.lut_b.size() != 256)
        return std::unexpected(lut_length_error("Gradient Map", g.lut_r.size(), g.lut_g.size(), g.lut_b.size()));
    AdjustmentPayload p{{'g', 'r', 'd', 'm'}, {}};
    Bytes& out = p.bytes;
    // The exact final size: 18 bytes up to the stop count, 256 stops of 20 bytes, 22 for the two
    // closing stops and their count, and 54 for the rest.
    out.reserve(5214);
    put_u16(out, 1);
    put_u8(out, 0);
    put_u8(out, 0);
    // The number of characters in the name below, each written as 16 bits; the two must change
    // together.
    put_u32(out, 4);
    for (char ch : std::string_view("MESK")) put_u16(out, static_cast<std::uint16_t>(ch));
    put_u16(out, 256);
    for (std::uint32_t i = 0; i < 256; ++i) {
        // Spreads the 256 entries over 0 to 4096 in whole numbers: entry 128 lands on 2056 and
        // entry 255 exactly on 4096.
        put_u32(out, i * 4096 / 255);
        put_u32(out, 50);
        put_u16(out, 0);
        // Multiplying by 257 repeats the byte in both halves, so 128 becomes 0x8080 and 255
        // reaches the full 65535.
        put_u16(out, static_cast<std::uint16_t>(g.lut_r[i] * 257));
        put_u16(out, static_cast<std::uint16_t>(g.lut_g[i] * 257));
        put_u16(out, static_cast<std::uint16_t>(g.lut_b[i] * 257));
        put_u16(out, 0);
        put_u16(out, 0);
    }
    put_u16(out, 2);
    for (std::uint32_t location : {0u, 4096u}) {
        put_u32(out, location);
        put_u32(out, 50);
        put_u16(out, 100);
    }
    put_u16(out, 2);     // expansion count
    put_u16(out, 4096);  // interpolation
    put_u16(out, 32);    // length
    put_u16(out, 0);     // mode
    put_u32(out, 0);     // random seed
    put_u16(out, 1);     // showing transparency
    put_u16(out, 1);     // using vector colour
    put_u32(out, 0);     // roughness
    put_u16(out, 3);     // colour model
    out.insert(out.end(), 32, 0);
    return p;
}

std::expected<AdjustmentPayload, std::string> hue_saturation_payload(const protocol::adjustment::HueSaturation& h) {
    // Checked on the 32-bit value, because the narrowing in put_at would otherwise wrap silently.
    const auto in_range = [](std::int32_t v) { return v >= -32768 && v <= 32767; };
    if (!in_range(h.hue)) return std::unexpected(std::string("PSD hue2 hue is outside the signed 16-bit range"));
    if (!in_range(h.saturation))
        return std::unexpected(std::string("PSD hue2 saturation is outside the signed 16-bit range"));
    if (!in_range(h.lightness))
        return std::unexpected(std::string("PSD hue2 lightness is outside the signed 16-bit range"));
    AdjustmentPayload p{{'h', 'u', 'e', '2'}, {}};
    // The block has a fixed length and starts as zeros; only the bytes set below differ.
    p.bytes.assign(100, 0);
    p.bytes[1] = 2;
    const auto put_at = [&](std::size_t off, std::int32_t v) {
        // Negative values are stored as two's complement, high byte first: -30 becomes 0xFFE2,
        // written as FF E2.
        const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
        p.bytes[off] = static_cast<std::uint8_t>(u >> 8);
        p.bytes[off + 1] = static_cast<std::uint8_t>(u);
    };
    put_at(10, h.hue);
    put_at(12, h.saturation);
    put_at(14, h.lightness);
    return p;
}

// The block holds whole numbers: a fraction (a value read back from another
// program's curve) is rounded, half away from zero.
std::optional<std::int16_t> brit_i16(float v) {
    // NaN must be caught here, since both range comparisons below are false for it and the cast
    // would then be undefined. The range is tested after rounding, so 32767.4 is accepted and
    // 32767.5 is refused.
    if (!std::isfinite(v)) return std::nullopt;
    v = std::round(v);
    if (v < -32768.0f || v > 32767.0f) return std::nullopt;
    return static_cast<std::int16_t>(v);
}

std::expected<AdjustmentPayload, std::string> brightness_contrast_payload(
    const protocol::adjustment::BrightnessContrast& b) {
    const auto brightness = brit_i16(b.brightness);
    if (!brightness)
        return std::unexpected(
            std::string("PSD brit brightness must be a finite integral signed 16-bit value for lossless export"));
    const auto contrast = brit_i16(b.contrast);
    if (!contrast)
        return std::unexpected(
            std::string("PSD brit contrast must be a finite integral signed 16-bit value for lossless export"));
    AdjustmentPayload p{{'b', 'r', 'i', 't'}, {}};
    put_i16(p.bytes, *brightness);
    put_i16(p.bytes, *contrast);
    put_u16(p.bytes, 127);
    put_u8(p.bytes, 0);
    return p;
}

}  // namespace

std::vector<std::uint8_t> brightness_contrast_settings(const protocol::adjustment::BrightnessContrast& b) {
    Bytes out;
    const auto long_item = [&](std::string_view key, std::int32_t v) {
        write_id(out, key);
        put_chars(out, "long");
        put_i32(out, v);
    };
    const auto bool_item = [&](std::string_view key, bool v) {
        write_id(out, key);
        put_chars(out, "bool");
        put_u8(out, v ? 1 : 0);
    };
    put_u32(out, 16);
    // The 7 is the number of items that follow, four long and three bool; adding or removing an
    // item means changing it.
    write_descriptor_header(out, "null", 7);
    long_item("Vrsn", 1);
    // There is no way to report an error from here, so a value the block cannot hold is written as
    // 0. The same value makes write_adjustment_payload fail.
    long_item("Brgh", brit_i16(b.brightness).value_or(0));
    long_item("Cntr", brit_i16(b.contrast).value_or(0));
    long_item("means", 127);
    bool_item("Lab ", false);
    bool_item("useLegacy", false);
    bool_item("Auto", false);
    return out;
}

std::vector<std::uint8_t> evaluate_curve(std::span<const CurvePoint> points) {
    if (points.empty()) {
        std::vector<std::uint8_t> identity(256);
        for (int i = 0; i < 256; ++i) identity[i] = static_cast<std::uint8_t>(i);
        return identity;
    }
    return psd::curve_lut_from_points(psd::Curve(points.begin(), points.end()));
}

std::optional<std::vector<CurvePoint>> curve_points_from_lut(std::span<const std::uint8_t> lut) {
    // The fitting reads entry 255, so any other length is turned away first.
    if (lut.size() != 256) return std::nullopt;
    Reduction r = reduce_curve(lut);
    if (!r.exact) return std::nullopt;
    return std::move(r.points);
}

std::expected<AdjustmentPayload, std::string> write_adjustment_payload(const protocol::Adjustment& adjustment,
                                                                       std::span<const CurvePoint> curve_points) {
    return std::visit(
        [&](const auto& a) -> std::expected<AdjustmentPayload, std::string> {
            using T = std::decay_t<decltype(a)>;
            // The stored points matter to curves alone. The last branch takes whatever type is not
            // named above it, so a new kind of adjustment needs a branch of its own.
            if constexpr (std::is_same_v<T, protocol::adjustment::Curves>)
                return curves_payload(a, curve_points);
            else if constexpr (std::is_same_v<T, protocol::adjustment::GradientMap>)
                return gradient_map_payload(a);
            else if constexpr (std::is_same_v<T, protocol::adjustment::HueSaturation>)
                return hue_saturation_payload(a);
            else
                return brightness_contrast_payload(a);
        },
        static_cast<const protocol::Adjustment::variant&>(adjustment));
}

}  // namespace mesk::psd_saver
