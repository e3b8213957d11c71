/*
 * Checks the bytes and error texts that write_adjustment_payload yields for curves, gradient maps,
 * hue/saturation and brightness/contrast. Many tests feed the bytes back through the matching psd
 * parser and compare the result with the input, so writer and reader are held to the same layout.
 * Lookup tables of 256 entries are the common currency for the curve tests: evaluate_curve makes a
 * table from points, and curve_points_from_lut goes the other way when an exact curve exists.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "mesk/psd/adjustments.hpp"
#include "mesk/psd_saver/adjustments.hpp"

namespace mesk::psd_saver {
namespace {

using protocol::Adjustment;
using protocol::CurvePoint;
namespace adj = protocol::adjustment;
using Lut = std::vector<std::uint8_t>;

Lut identity() {
    Lut t(256);
    for (int i = 0; i < 256; ++i) t[i] = static_cast<std::uint8_t>(i);
    return t;
}

std::string key(const AdjustmentPayload& p) { return std::string(p.key.begin(), p.key.end()); }

std::vector<std::vector<CurvePoint>> curves_of(const std::vector<std::uint8_t>& b) {
    std::vector<std::vector<CurvePoint>> out;
    const auto u16 = [&](std::size_t at) { return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]); };
    EXPECT_EQ(u16(0), 4);
    std::size_t at = 4;
    for (int c = 0; c < u16(2); ++c) {
        std::vector<CurvePoint> pts;
        const int n = u16(at);
        at += 2;
        for (int i = 0; i < n; ++i, at += 4) pts.emplace_back(u16(at), u16(at + 2));
        out.push_back(pts);
    }
    EXPECT_EQ(at, b.size());
    return out;
}

TEST(CurvesPayload, OneCurveForEqualTablesInTheCommonLayout) {
    auto p = write_adjustment_payload(Adjustment{adj::Curves{identity(), identity(), identity()}}, {});
    ASSERT_TRUE(p);
    EXPECT_EQ(key(*p), "curv");
    // Three equal tables share one curve. Its two points, 0,0 and 255,255, appear twice as
    // big-endian 16-bit values, once before the 'Crv ' tag and once after it.
    EXPECT_EQ(p->bytes, (std::vector<std::uint8_t>{0, 0, 1, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 255, 0, 255,
                                                   'C', 'r', 'v', ' ', 0, 4, 0, 0, 0, 1, 0, 0,
                                                   0, 2, 0, 0, 0, 0, 0, 255, 0, 255}));

    Lut inverted(256);
    for (int i = 0; i < 256; ++i) inverted[i] = static_cast<std::uint8_t>(255 - i);
    // A point holds the output first and the input second, so the inverted table starts with
    // output 255 at input 0.
    EXPECT_EQ(*curve_points_from_lut(inverted), (std::vector<CurvePoint>{{255, 0}, {0, 255}}));
}

TEST(CurvesPayload, StoredPointsAreKeptInStoredOrderWhenTheyReproduceTheTables) {
    // The points run from the highest input to the lowest, so a writer that sorted them would fail
    // the comparison below.
    const std::vector<CurvePoint> stored{{255, 255}, {40, 100}, {0, 0}};
    const Lut t = evaluate_curve(stored);
    auto p = write_adjustment_payload(Adjustment{adj::Curves{t, t, t}}, stored);
    ASSERT_TRUE(p);
    auto back = psd::parse_curv_block(p->bytes);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->points, stored);
    EXPECT_EQ(back->adjustment, (Adjustment{adj::Curves{t, t, t}}));

    // Two points on one input: reduced from the tables instead.
    const std::vector<CurvePoint> clashing{{0, 0}, {100, 100}, {101, 100}, {255, 255}};
    const Lut id = identity();
    // Outputs 100 and 101 both sit on input 100, yet the curve still evaluates to the identity.
    // This check shows that the points are given up because of the clash and not because they
    // disagree with the tables.
    ASSERT_EQ(evaluate_curve(clashing), id);
    auto reduced = write_adjustment_payload(Adjustment{adj::Curves{id, id, id}}, clashing);
    ASSERT_TRUE(reduced);
    EXPECT_EQ(psd::parse_curv_block(reduced->bytes)->points, (std::vector<CurvePoint>{{0, 0}, {255, 255}}));
}

TEST(CurvesPayload, ReadsBackAsTheSameTables) {
    // Per-channel shapes the greedy search has to work for.
    const Lut line = evaluate_curve(std::vector<CurvePoint>{{50, 0}, {200, 255}});
    const Lut flat = evaluate_curve(std::vector<CurvePoint>{{90, 0}, {90, 255}});
    // A table whose greedy reduction needs a third point at input 128.
    Lut lifted = identity();
    lifted[128] = 160;
    const Lut* tables[] = {&line, &flat, &lifted};
    for (int i = 0; i < 3; ++i) {
        auto points = curve_points_from_lut(*tables[i]);
        ASSERT_TRUE(points) << i;
        EXPECT_EQ(evaluate_curve(*points), *tables[i]);
    }
    // A straight ramp must reduce to its two end points, not merely to some set that reproduces
    // it.
    EXPECT_EQ(curve_points_from_lut(line)->size(), 2u);
    // Three different tables and no stored points, so the writer has to derive a separate curve
    // for each channel.
    const adj::Curves curves{line, flat, lifted};
    auto p = write_adjustment_payload(Adjustment{curves}, {});
    ASSERT_TRUE(p) << p.error();
    auto back = psd::parse_curv_block(p->bytes);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->adjustment, Adjustment{curves});
}

// A curve drawn with straight segments, as the adjustment editor builds it,
// rarely has an exact spline of 19 points: the file then holds the closest
// curve instead of the whole save failing.
TEST(CurvesPayload, TablesNoSplineReproducesAreWrittenAsTheirClosestCurve) {
    Lut kinked = identity();  // the editor's curve with its middle point lifted from 127 to 187
    // The two segments join the identity at both ends: input 112 gives 116, 127 gives 187, 142
    // gives 146, and the untouched entry 143 continues the line.
    for (int i = 112; i <= 142; ++i)
        kinked[i] = static_cast<std::uint8_t>(std::lround(i < 127 ? 111 + (i - 111) * 76.0 / 16 : 187 - (i - 127) * 44.0 / 16));
    Lut alternating(256);
    // Plateaus of eight entries switch between 0 and 255, which makes 31 full jumps, far more than
    // 19 points can follow.
    for (int i = 0; i < 256; ++i) alternating[i] = (i / 8) % 2 ? 255 : 0;
    // Largest absolute difference over all entries. The bytes are promoted to int before the
    // subtraction, so a negative difference is handled correctly.
    const auto most_off = [](const Lut& a, const Lut& b) {
        int off = 0;
        for (int i = 0; i < 256; ++i) off = std::max(off, std::abs(a[i] - b[i]));
        return off;
    };
    struct Case {
        const char* name;
        adj::Curves curves;
        int red_off;    // red and blue: exact when a spline reproduces them
        int green_off;  // the largest difference the closest curve may leave
    };
    // A green limit of 255 accepts any table, so the second case tests that saving succeeds and
    // that red and blue stay exact beside a channel that cannot be matched.
    for (const Case& c : {Case{"kinked, one curve", {kinked, kinked, kinked}, 8, 8},
                          Case{"alternating green", {identity(), alternating, identity()}, 0, 255}}) {
        SCOPED_TRACE(c.name);
        // Confirms that green has no exact point set, so the write below has to fall back to an
        // approximation.
        ASSERT_FALSE(curve_points_from_lut(c.curves.lut_g));
        auto p = write_adjustment_payload(Adjustment{c.curves}, {});
        ASSERT_TRUE(p) << p.error();
        auto back = psd::parse_curv_block(p->bytes);
        ASSERT_TRUE(back) << back.error();
        const auto& got = std::get<adj::Curves>(back->adjustment);
        EXPECT_LE(most_off(got.lut_r, c.curves.lut_r), c.red_off);
        EXPECT_LE(most_off(got.lut_b, c.curves.lut_b), c.red_off);
        // Green must differ somewhere, in line with the failed exact reduction above.
        EXPECT_GT(most_off(got.lut_g, c.curves.lut_g), 0);
        EXPECT_LE(most_off(got.lut_g, c.curves.lut_g), c.green_off);
    }
}

TEST(CurvesPayload, RefusesTablesOfAnotherLength) {
    // One wrong table is enough for refusal, and the message lists the lengths of all three in
    // red, green, blue order, including the valid 256.
    auto short_lut = write_adjustment_payload(Adjustment{adj::Curves{identity(), Lut(255), Lut{}}}, {});
    EXPECT_EQ(short_lut.error(), "Curves adjustment requires exactly 256 entries in every LUT (got 256, 255, 0)");
    auto short_map = write_adjustment_payload(Adjustment{adj::GradientMap{Lut(3), identity(), identity()}}, {});
    EXPECT_EQ(short_map.error(), "Gradient Map adjustment requires exactly 256 entries in every LUT (got 3, 256, 256)");
}

TEST(GradientMapPayload, HasFixedSizeStopsAndReadsBack) {
    Lut r(256), g(256), b(256);
    for (int i = 0; i < 256; ++i) {
        r[i] = static_cast<std::uint8_t>(i);
        g[i] = static_cast<std::uint8_t>(255 - i);
        // Blue wraps round, for example from 252 at entry 36 to 3 at entry 37, so the map also has
        // to survive sudden drops.
        b[i] = static_cast<std::uint8_t>((i * 7) % 256);
    }
    auto p = write_adjustment_payload(Adjustment{adj::GradientMap{r, g, b}}, {});
    ASSERT_TRUE(p);
    EXPECT_EQ(key(*p), "grdm");
    ASSERT_EQ(p->bytes.size(), 5214u);
    const auto u32 = [&](std::size_t at) {
        // Each byte is widened to 32 bits before its shift, so a top byte of 0x80 or more does not
        // land in the sign bit of an int.
        return std::uint32_t{p->bytes[at]} << 24 | std::uint32_t{p->bytes[at + 1]} << 16 |
               std::uint32_t{p->bytes[at + 2]} << 8 | p->bytes[at + 3];
    };
    // The stops begin at byte 18 and take 20 bytes each, so the 256 stops end at byte 5138 of
    // 5214.
    const std::size_t stops = 2 + 2 + 4 + 8 + 2;
    // Locations scale the index from 0..255 to 0..4096 and round down: entry 254 gives 254 * 4096
    // / 255 = 4079.9, stored as 4079, while entry 255 lands exactly on 4096.
    for (auto [i, loc] : {std::pair{0, 0u}, {1, 16u}, {16, 257u}, {254, 4079u}, {255, 4096u}})
        EXPECT_EQ(u32(stops + static_cast<std::size_t>(i) * 20), loc);
    auto back = psd::parse_grdm_block(p->bytes);
    ASSERT_TRUE(back) << back.error();
    const auto& map = std::get<adj::GradientMap>(*back);
    // Every entry comes back, the last one (a jump from 242 to 249) included.
    EXPECT_EQ(map.lut_r, r);
    EXPECT_EQ(map.lut_g, g);
    EXPECT_EQ(map.lut_b, b);
}

TEST(HueSaturationPayload, WritesSigned16BitValuesOrRefuses) {
    auto p = write_adjustment_payload(Adjustment{adj::HueSaturation{180, -100, 100}}, {});
    ASSERT_TRUE(p);
    EXPECT_EQ(key(*p), "hue2");
    ASSERT_EQ(p->bytes.size(), 100u);
    EXPECT_EQ(p->bytes[1], 2);
    // Hue, saturation and lightness follow each other from byte 10 in big-endian two's complement:
    // 180 is 00 B4, -100 is FF 9C and 100 is 00 64.
    EXPECT_EQ((std::vector<std::uint8_t>(p->bytes.begin() + 10, p->bytes.begin() + 16)),
              (std::vector<std::uint8_t>{0x00, 0xB4, 0xFF, 0x9C, 0x00, 0x64}));
    EXPECT_EQ(std::get<adj::HueSaturation>(*psd::parse_hue2_block(p->bytes)), (adj::HueSaturation{180, -100, 100}));

    // Hue and saturation are both out of range here, and the error names hue, which fixes which of
    // the two is reported first.
    EXPECT_EQ(write_adjustment_payload(Adjustment{adj::HueSaturation{40000, 99999, 0}}, {}).error(),
              "PSD hue2 hue is outside the signed 16-bit range");
    // This value and the lightness below lie one step outside the range, at -32769 and 32768, so
    // they pin both ends of the limit.
    EXPECT_EQ(write_adjustment_payload(Adjustment{adj::HueSaturation{0, -32769, 0}}, {}).error(),
              "PSD hue2 saturation is outside the signed 16-bit range");
    EXPECT_EQ(write_adjustment_payload(Adjustment{adj::HueSaturation{0, 0, 32768}}, {}).error(),
              "PSD hue2 lightness is outside the signed 16-bit range");
}

TEST(BrightnessContrastPayload, RoundsToSigned16BitValuesAndRefusesOthers) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::string bad_b = "PSD brit brightness must be a finite integral signed 16-bit value for lossless export";
    const std::string bad_c = "PSD brit contrast must be a finite integral signed 16-bit value for lossless export";
    struct Case {
        float brightness, contrast;
        std::vector<std::uint8_t> bytes;
        // An empty error marks a case that must succeed, and bytes is compared just for those.
        std::string error;
    };
    // Rounding comes before the range check: 32767.4 becomes 32767 and is accepted, while 32768 is
    // refused. Halves go up here, so 12.5 is stored as 13 (00 0D) and 99.5 as 100 (00 64); -7.6
    // becomes -8 (FF F8), and -0.4 and -0.0 both become plain zero. Infinities and NaN are refused
    // with the name of the field that holds them. The accepted cases all end in the same three
    // bytes, 00 7F 00, whatever the two values are.
    const Case cases[] = {
        {12.0f, -5.0f, {0x00, 0x0C, 0xFF, 0xFB, 0x00, 0x7F, 0x00}, ""},
        {-32768.0f, 32767.0f, {0x80, 0x00, 0x7F, 0xFF, 0x00, 0x7F, 0x00}, ""},
        {-0.0f, 0.0f, {0, 0, 0, 0, 0x00, 0x7F, 0x00}, ""},
        {12.5f, -0.4f, {0x00, 0x0D, 0x00, 0x00, 0x00, 0x7F, 0x00}, ""},
        {-7.6f, 99.5f, {0xFF, 0xF8, 0x00, 0x64, 0x00, 0x7F, 0x00}, ""},
        {32767.4f, 0.0f, {0x7F, 0xFF, 0x00, 0x00, 0x00, 0x7F, 0x00}, ""},
        {12.0f, nan, {}, bad_c},
        {inf, 0.0f, {}, bad_b},
        {nan, 0.0f, {}, bad_b},
        {-32769.0f, 0.0f, {}, bad_b},
        {32768.0f, 0.0f, {}, bad_b},
        {0.0f, -inf, {}, bad_c},
    };
    for (const auto& c : cases) {
        auto p = write_adjustment_payload(Adjustment{adj::BrightnessContrast{c.brightness, c.contrast}}, {});
        if (c.error.empty()) {
            ASSERT_TRUE(p) << c.brightness;
            EXPECT_EQ(key(*p), "brit");
            EXPECT_EQ(p->bytes, c.bytes);
        } else {
            ASSERT_FALSE(p) << c.brightness;
            EXPECT_EQ(p.error(), c.error);
        }
    }
}

}  // namespace
}  // namespace mesk::psd_saver
