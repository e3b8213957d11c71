/*
 * Checks the parsers that turn PSD adjustment blocks into lookup tables or plain settings: curves,
 * gradient maps, hue/saturation and brightness/contrast. Small builders write the blocks field by
 * field in big-endian order, and the tests compare table entries or the exact text of an error.
 * Curves come in several layouts, so their tests also fix which layout wins and how the errors of
 * failed attempts are joined.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "mesk/psd/adjustments.hpp"
#include "psd_builder.hpp"

namespace mesk::psd {
namespace {

using namespace test;
using protocol::adjustment::Curves;
using protocol::adjustment::GradientMap;

// Each curve is a point count followed by its points, and a point is (output, input) in that
// order, both here and in the Curve literals below.
Bytes curves_b(std::uint16_t version, std::uint16_t field, const std::vector<Curve>& curves) {
    Bytes b;
    put16(b, version);
    put16(b, field);
    for (const auto& c : curves) {
        put16(b, static_cast<std::uint32_t>(c.size()));
        for (auto [o, i] : c) {
            put16(b, o);
            put16(b, i);
        }
    }
    return b;
}

// The reference points into `r`, so with a temporary result it holds only until the end of the
// full expression.
const Curves& curves_of(const CurvesResult& r) { return std::get<Curves>(r.adjustment); }

TEST(Curv, SplineTables) {
    const Lut identity = curve_lut_from_points({{0, 0}, {255, 255}});
    for (int i = 0; i < 256; ++i) ASSERT_EQ(identity[static_cast<std::size_t>(i)], i);
    const Lut line = curve_lut_from_points({{64, 0}, {192, 255}});
    // Two points give a straight line: entry 127 is 64 + 128 * 127 / 255 = 127.75, rounded to 128.
    EXPECT_EQ(line[0], 64);
    EXPECT_EQ(line[127], 128);
    EXPECT_EQ(line[255], 192);
    // Passes through every point; flat outside; first of equal inputs wins.
    const Lut s = curve_lut_from_points({{10, 40}, {200, 128}, {240, 200}, {99, 128}});
    EXPECT_EQ(s[40], 10);
    EXPECT_EQ(s[128], 200);
    EXPECT_EQ(s[200], 240);
    EXPECT_EQ(s[0], 10);
    EXPECT_EQ(s[255], 240);
    // Both points share input 5, so one remains and its output fills the table.
    const Lut flat = curve_lut_from_points({{30, 5}, {90, 5}});
    for (auto v : flat) ASSERT_EQ(v, 30);
}

TEST(Curv, LayoutsAndChannelOrder) {
    const Curve invert{{255, 0}, {0, 255}};
    const Curve ident{{0, 0}, {255, 255}};
    // Version-1 mask 0x0005: two curves; the second drives red only.
    auto r = parse_curv_block(curves_b(1, 0x0005, {ident, invert}));
    ASSERT_TRUE(r) << r.error();
    // `invert` sends input 0 to 255, so entry 0 alone shows which channel a curve reached. The
    // curves count by position here: the second goes to red although the mask has bit 2 set, not
    // bit 1.
    EXPECT_EQ(curves_of(*r).lut_r[0], 255);
    EXPECT_EQ(curves_of(*r).lut_g[0], 0);
    EXPECT_EQ(r->points, ident);
    // Five curves: the fifth is checked but unused.
    auto five = curves_b(4, 5, {ident, ident, ident, invert, ident});
    ASSERT_TRUE(parse_curv_block(five));
    EXPECT_EQ(curves_of(*parse_curv_block(five)).lut_b[0], 255);
    // A curve of two points takes 2 + 2 * 4 = 10 bytes, so its count begins 10 bytes from the end.
    // Lowering it to one point makes the whole block fail, although the curve drives no channel.
    five[five.size() - 10] = 0;  // point count of the fifth curve: 2 -> 0x0002 high byte kept
    five[five.size() - 9] = 1;
    EXPECT_FALSE(parse_curv_block(five));

    // An embedded "Crv " record wins over a valid big-endian body.
    Bytes embedded = curves_b(1, 1, {ident});
    put_str(embedded, "Crv ");
    put32(embedded, 0);
    put16(embedded, 1);
    put16(embedded, 0);
    put16(embedded, 2);
    for (auto [o, i] : invert) {
        put16(embedded, o);
        put16(embedded, i);
    }
    auto e = parse_curv_block(embedded);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->points, invert);
    // Counting back from the end: 8 bytes of points, 2 of count and 2 of a zero field, so this is
    // the low byte of the field written as 1.
    embedded[embedded.size() - 13] = 3;  // record field must be 1: falls back to layout B
    EXPECT_EQ(parse_curv_block(embedded)->points, ident);

    // Little-endian legacy layout, one trailing byte allowed, two not.
    Bytes le{0, 0, 1, 0, 0, 0, 1, 0, 2, 0, 255, 0, 0, 0, 0, 0, 255, 0};
    // After 8 bytes of header come a count of 2 and the points (255, 0) and (0, 255), low byte
    // first.
    auto c = parse_curv_block(le);
    ASSERT_TRUE(c) << c.error();
    EXPECT_EQ(c->points, invert);
    le.push_back(0);
    EXPECT_TRUE(parse_curv_block(le));
    le.push_back(0);  // the same bytes read in the common layout, which may run on
    // From byte 1 on, read as big-endian, the same bytes give version 1, mask 1, a count of 2 and
    // again the points of `invert`.
    EXPECT_EQ(parse_curv_block(le)->points, invert);
    // When no layout fits, the messages of two attempts are joined into one text.
    EXPECT_EQ(parse_curv_block({}).error(),
              "read(2) at pos 0 exceeds length 0. Legacy LE curves block is shorter than 8 bytes");
    // An output of 256 is one past the range. The second message names version 256 because the
    // bytes 00 01 of version 1 are read low byte first.
    EXPECT_EQ(parse_curv_block(curves_b(1, 1, {{{256, 0}, {0, 1}}})).error(),
              "Malformed PSD Curves point outside 0..=255. Unsupported legacy LE PSD Curves version 256");
}

// The common layout: flag byte, version, a channel mask (version 1) or count
// (version 4), the curves, then a "Crv " record of (channel, curve) pairs.
Bytes curves_common(std::uint16_t version, std::uint32_t field, const std::vector<std::pair<int, Curve>>& curves) {
    Bytes b{0};
    put16(b, version);
    put32(b, field);
    const auto put_curve = [&](const Curve& c) {
        put16(b, static_cast<std::uint32_t>(c.size()));
        for (auto [o, i] : c) {
            put16(b, o);
            put16(b, i);
        }
    };
    // Every curve is written twice: here without a channel number, and after "Crv " with one. The
    // list alone cannot tell which channel a lone curve belongs to.
    for (const auto& [channel, c] : curves) put_curve(c);
    put_str(b, "Crv ");
    put16(b, 4);
    put32(b, static_cast<std::uint32_t>(curves.size()));
    for (const auto& [channel, c] : curves) {
        put16(b, static_cast<std::uint32_t>(channel));
        put_curve(c);
    }
    return b;
}

TEST(Curv, TheCommonLayoutPlacesEachCurveAtItsChannel) {
    const Curve invert{{255, 0}, {0, 255}};
    const Curve lift{{64, 0}, {255, 255}};
    const Curve ident{{0, 0}, {255, 255}};
    struct Case {
        const char* name;
        Bytes bytes;
        std::uint8_t r0, g0, b0;  // each channel's output for input 0
    };
    // In "all four" the composite lifts input 0 to 64; the identity curves keep 64, while green
    // inverts it to 255 - 64 = 191.
    const Case cases[] = {
        // Only red edited: one curve, and one "Crv " record for channel 1.
        {"red only", curves_common(1, 0b0010, {{1, invert}}), 255, 0, 0},
        {"blue only", curves_common(1, 0b1000, {{3, invert}}), 0, 0, 255},
        // A composite under its channels: each channel is its curve over the composite.
        {"all four", curves_common(1, 0b1111, {{0, lift}, {1, ident}, {2, invert}, {3, ident}}), 64, 191, 64},
        {"count of four", curves_common(4, 4, {{0, ident}, {1, invert}, {2, ident}, {3, invert}}), 255, 0, 255},
        {"composite only", curves_common(1, 0b0001, {{0, lift}}), 64, 64, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = parse_curv_block(c.bytes);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(curves_of(*r).lut_r[0], c.r0);
        EXPECT_EQ(curves_of(*r).lut_g[0], c.g0);
        EXPECT_EQ(curves_of(*r).lut_b[0], c.b0);
    }
}

// One grey level fills all three colour values of a stop, so the red, green and blue tables come
// out equal and a test may look at any of them.
Bytes grdm(std::vector<std::array<std::uint32_t, 3>> stops, bool perc = true, std::uint8_t reversed = 0,
           std::uint16_t model = 0) {
    // stops: location, midpoint, grey level (16-bit)
    Bytes b;
    put16(b, 1);
    b.push_back(reversed);
    b.push_back(1);
    if (perc) put_str(b, "Perc");
    // The gradient's name: a length of 2, then two 16-bit characters.
    put32(b, 2);
    put16(b, 'G');
    put16(b, 'M');
    put16(b, static_cast<std::uint32_t>(stops.size()));
    for (auto [loc, mid, grey] : stops) {
        put32(b, loc);
        put32(b, mid);
        put16(b, model);
        put16(b, grey);
        put16(b, grey);
        put16(b, grey);
        put16(b, 0);
        put16(b, 0);
    }
    return b;
}

TEST(Grdm, TablesAndErrors) {
    auto r = parse_grdm_block(grdm({{0, 50, 0}, {4096, 50, 65535}}));
    ASSERT_TRUE(r) << r.error();
    const auto& g = std::get<GradientMap>(*r);
    // Entry i samples the gradient at the whole location floor(i * 4096 / 255). For i = 1 that is
    // 16, and 255 * 16 / 4096 = 0.996 rounds to 1.
    for (int i = 0; i < 255; ++i) {
        const double expect = std::round(255.0 * std::floor(i * 4096.0 / 255.0) / 4096.0);
        ASSERT_EQ(g.lut_r[static_cast<std::size_t>(i)], expect) << i;
    }
    EXPECT_EQ(g.lut_r[255], 255);
    // A midpoint of 25 puts half grey at a quarter of the way. Entry 64 samples location 1028,
    // just past 1024, so it is about 127.7 and rounds to 128.
    EXPECT_EQ(std::get<GradientMap>(*parse_grdm_block(grdm({{0, 25, 0}, {4096, 50, 65535}}))).lut_g[64], 128);
    // Entry 255 samples the end (4096); stops out of order are sorted; no "Perc" marker.
    const auto h = std::get<GradientMap>(*parse_grdm_block(grdm({{4096, 50, 65535}, {0, 50, 0}, {4079, 50, 0}}, false)));
    // Entry 254 samples floor(254 * 4096 / 255) = 4079, exactly the last black stop; the whole
    // rise to white falls between the last two entries.
    EXPECT_EQ(h.lut_b[254], 0);
    EXPECT_EQ(h.lut_b[255], 255);

    // Locations end at 4096, so 4097 is the first one refused.
    EXPECT_EQ(parse_grdm_block(grdm({{4097, 50, 0}, {0, 50, 0}})).error(),
              "Malformed PSD Gradient Map stop location or midpoint");
    // The stops are as bad as in the case above, so this also fixes that the colour mode is judged
    // before the location.
    EXPECT_EQ(parse_grdm_block(grdm({{4097, 50, 0}, {0, 50, 0}}, true, 0, 1)).error(),
              "Unsupported PSD Gradient Map color mode 1");
    EXPECT_EQ(parse_grdm_block(grdm({{0, 50, 0}, {0, 50, 0}}, true, 1)).error(),
              "Reversed PSD Gradient Maps are not representable by the canonical MESK LUT without stop metadata");
    EXPECT_EQ(parse_grdm_block(grdm({{0, 50, 0}})).error(), "Malformed PSD Gradient Map requires at least two color stops");
    Bytes v2 = grdm({{0, 50, 0}, {4096, 50, 0}});
    // The low byte of the big-endian version.
    v2[1] = 2;
    EXPECT_EQ(parse_grdm_block(v2).error(), "Unsupported PSD Gradient Map version 2");
}

TEST(Hue2AndBrit, ValuesWithinTheirRangesAndErrors) {
    // Values past a setting's range are taken at its end.
    struct Case {
        std::int16_t hue, saturation, lightness;
        protocol::adjustment::HueSaturation read;
    };
    const Case cases[] = {
        {-180, 100, -100, {-180, 100, -100}},
        {200, -150, 0, {180, -100, 0}},
        {-32768, 32767, 101, {-180, 100, 100}},
    };
    // Declared outside the loop so that the last round's valid block can be altered for the error
    // cases.
    Bytes hue(16, 0);
    for (const auto& c : cases) {
        hue = Bytes(16, 0);
        hue[1] = 2;
        hue[5] = 0x77;  // not examined
        for (auto [at, v] : {std::pair{10, c.hue}, {12, c.saturation}, {14, c.lightness}}) {
            // Going through an unsigned type gives the two's complement bytes: -180 is 0xFF4C,
            // stored as FF 4C.
            hue[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8);
            hue[static_cast<std::size_t>(at) + 1] = static_cast<std::uint8_t>(v);
        }
        auto h = parse_hue2_block(hue);
        ASSERT_TRUE(h);
        EXPECT_EQ(std::get<protocol::adjustment::HueSaturation>(*h), c.read) << c.hue;
    }
    // Byte 2 is the colorize flag. It stays set for the next check, which shows that the version
    // is judged first.
    hue[2] = 1;
    EXPECT_EQ(parse_hue2_block(hue).error(), "Colorized PSD hue2 settings are not representable by MESK HueSaturation");
    hue[0] = 0;
    hue[1] = 3;
    EXPECT_EQ(parse_hue2_block(hue).error(), "Unsupported PSD hue2 version 3");
    EXPECT_EQ(parse_hue2_block(Bytes(15)).error(), "Malformed PSD hue2 block is shorter than 16 bytes");

    // 0xFFCE is -50 as a signed 16-bit number and 0, 40 is 40. The two 9s do not affect the
    // result, and the last byte is the Lab flag.
    Bytes brit{0xFF, 0xCE, 0, 40, 9, 9, 0};
    auto b = parse_brit_block(brit);
    ASSERT_TRUE(b);
    EXPECT_EQ(std::get<protocol::adjustment::BrightnessContrast>(*b),
              (protocol::adjustment::BrightnessContrast{-50.0f, 40.0f}));
    const Bytes past{0x00, 0x96, 0x80, 0x00, 0, 127, 0};  // 150, -32768
    // Both values lie beyond the range and are taken at its ends, 100 and -100.
    EXPECT_EQ(std::get<protocol::adjustment::BrightnessContrast>(*parse_brit_block(past)),
              (protocol::adjustment::BrightnessContrast{100.0f, -100.0f}));
    brit[6] = 1;
    EXPECT_EQ(parse_brit_block(brit).error(), "Lab-only PSD brit settings are unsupported in an RGB MESK document");
    EXPECT_EQ(parse_brit_block(Bytes(6)).error(), "Malformed PSD brit block is shorter than 7 bytes");
}

}  // namespace
}  // namespace mesk::psd
