/*
 * Checks the adjustment mappings at three levels: single table lookups, whole colours through the
 * precomputed tables, and pixel rows where opacity, blend mode, mask and alpha come in. The
 * expected values are exact bytes, so a change in rounding shows up as well as a wrong formula.
 */
#include "mesk/composite/adjustment.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "fixtures.hpp"
#include "mesk/protocol/layer.hpp"

namespace mesk::composite {
namespace {

using namespace protocol::adjustment;
using protocol::Adjustment;
using testing::rgba;

std::uint32_t map(const Adjustment& a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return precompute_adjustment_luts(a).map_pixel(r, g, b);
}
// Packs red into the lowest byte and leaves the top byte 0, so a comparison with `map` also
// requires the mapped colour to carry no alpha.
constexpr std::uint32_t rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r | g << 8 | b << 16; }

std::vector<std::uint8_t> identity() {
    std::vector<std::uint8_t> t(256);
    std::iota(t.begin(), t.end(), 0);
    return t;
}

// A value v is read at position p = (n - 1) * v / 255 in a table of n entries, mixing the two
// neighbours. An empty table returns the value itself and a single entry answers for every input.
// With {0, 255}, 128 gives p = 0.502 and comes back as 128.
TEST(LookupTable, InterpolationRule) {
    const std::vector<std::uint8_t> two = {0, 255};
    const std::vector<std::uint8_t> three = {0, 100, 200};
    const std::vector<std::uint8_t> one = {42};
    EXPECT_EQ(lookup_table_value({}, 77), 77);
    EXPECT_EQ(lookup_table_value(one, 200), 42);
    EXPECT_EQ(lookup_table_value(two, 128), 128);
    EXPECT_EQ(lookup_table_value(two, 0), 0);
    EXPECT_EQ(lookup_table_value(two, 255), 255);
    // p = 2 * 51 / 255 = 0.4: 100 * 0.4 = 40.
    EXPECT_EQ(lookup_table_value(three, 51), 40);
    EXPECT_EQ(lookup_table_value(three, 255), 200);
}

// One table of each kind: the full red table maps 10 to 99, the empty green one keeps 20, and the
// single blue entry turns 30 into 7.
TEST(AdjustmentMapping, Curves) {
    auto lut_r = identity();
    lut_r[10] = 99;
    EXPECT_EQ(map(Curves{lut_r, {}, {7}}, 10, 20, 30), rgb(99, 20, 7));
}

// The luma, 77 for pure red, is the index into all three tables. Without tables the result is that
// grey; with them red reads 255 - 77 = 178, the empty green table passes 77 through, and blue is
// the constant 0.
TEST(AdjustmentMapping, GradientMapByLuma) {
    EXPECT_EQ(map(GradientMap{}, 255, 0, 0), rgb(77, 77, 77));
    std::vector<std::uint8_t> inverted(256);
    for (int i = 0; i < 256; ++i) inverted[i] = static_cast<std::uint8_t>(255 - i);
    EXPECT_EQ(map(GradientMap{inverted, {}, {0}}, 255, 0, 0), rgb(178, 77, 0));
}

TEST(AdjustmentMapping, HueSaturation) {
    struct Case {
        HueSaturation hs;
        std::uint32_t in, out;
    };
    // Hue is in degrees and wraps, so -180 and 540 act like 180. The last case combines all three
    // settings: (163, 24, 24) has its middle at 93.5 and reaches 69.5 to either side, which -30
    // shrinks to 48.65. Turning the hue by 60 makes that about (142, 142, 45), and a lightness of
    // 20 moves each channel a fifth of the way to 255, giving (165, 165, 87).
    const Case cases[] = {
        {{180, 0, 0}, rgb(255, 0, 0), rgb(0, 255, 255)},
        {{-180, 0, 0}, rgb(255, 0, 0), rgb(0, 255, 255)},
        {{540, 0, 0}, rgb(255, 0, 0), rgb(0, 255, 255)},
        {{0, 0, 0}, rgb(12, 200, 99), rgb(12, 200, 99)},
        {{120, 0, 0}, rgb(255, 0, 0), rgb(0, 255, 0)},
        // Raising the saturation keeps greys, white and black neutral and
        // scales a colour's own saturation: (200, 100, 100) has S 0.48 at L
        // 0.59; +50 takes it to S 0.71, +100 to 0.95.
        {{0, 50, 0}, rgb(128, 128, 128), rgb(128, 128, 128)},
        {{0, 100, 0}, rgb(128, 128, 128), rgb(128, 128, 128)},
        {{0, 100, 0}, rgb(255, 255, 255), rgb(255, 255, 255)},
        {{30, 100, 0}, rgb(0, 0, 0), rgb(0, 0, 0)},
        {{0, 50, 0}, rgb(200, 100, 100), rgb(225, 75, 75)},
        {{0, 100, 0}, rgb(200, 100, 100), rgb(250, 50, 50)},
        {{0, -50, 0}, rgb(200, 100, 100), rgb(175, 125, 125)},
        {{0, 0, 100}, rgb(12, 200, 99), rgb(255, 255, 255)},
        {{0, 0, -100}, rgb(12, 200, 99), rgb(0, 0, 0)},
        {{0, -100, 0}, rgb(255, 0, 0), rgb(128, 128, 128)},
        // Lightness fades the colour towards black or white and keeps its
        // hue and the balance of its channels: a pale pink darkens to a
        // dusky pink, not a vivid red whose red stays full; a dark red lit
        // up pales rather than glowing. (Krita's Hue/Saturation gives these
        // same colours.)
        {{0, 0, -30}, rgb(255, 200, 200), rgb(179, 140, 140)},
        {{0, 0, -30}, rgb(255, 38, 38), rgb(179, 27, 27)},
        {{0, 0, 60}, rgb(100, 20, 20), rgb(193, 161, 161)},
        {{60, -30, 20}, rgb(163, 24, 24), rgb(165, 165, 87)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(map(c.hs, c.in & 0xFF, (c.in >> 8) & 0xFF, c.in >> 16), c.out)
            << c.hs.hue << "/" << c.hs.saturation << "/" << c.hs.lightness;
    }
}

// An infinite setting counts as neutral instead of being clamped to the end of the range, as the
// finite 250 in the next test is. Neutral settings still produce a table, so `has_table` stays
// true.
TEST(BrightnessContrast, NeutralAndNonFiniteValuesGiveTheIdentity) {
    std::array<std::uint8_t, 256> id;
    std::iota(id.begin(), id.end(), 0);
    EXPECT_EQ(brightness_contrast_table(0.0f, 0.0f), id);
    EXPECT_EQ(brightness_contrast_table(std::nanf(""), 0.0f), id);
    EXPECT_EQ(brightness_contrast_table(INFINITY, -INFINITY), id);
    const auto ev = precompute_adjustment_luts(BrightnessContrast{0.0f, 0.0f});
    EXPECT_TRUE(ev.has_table);
    EXPECT_EQ(ev.map_pixel(1, 128, 254), rgb(1, 128, 254));
}

TEST(BrightnessContrast, TablesFollowTheSplineCurves) {
    // Reference entries from an independent single-precision evaluation.
    struct Case {
        float brightness, contrast;
        std::array<std::uint8_t, 6> at_0_32_64_128_192_255;
    };
    // Each row gives brightness, contrast and the table entries at the six inputs named in the
    // field. A negative contrast pulls values towards the middle: at -60, 32 rises to 44 and 192
    // falls to 174 while 128 stays. The ends are not always fixed, as brightness -40 takes 255 to
    // 254.
    const Case cases[] = {
        {50.0f, 30.0f, {0, 37, 82, 176, 233, 255}},
        {-40.0f, 0.0f, {0, 24, 49, 100, 157, 254}},
        {0.0f, -60.0f, {0, 44, 82, 128, 174, 255}},
        {100.0f, 100.0f, {0, 33, 117, 235, 252, 255}},
        {250.0f, 100.0f, {0, 33, 117, 235, 252, 255}},  // clamped to 100
    };
    for (const auto& c : cases) {
        const auto t = brightness_contrast_table(c.brightness, c.contrast);
        const std::array<std::uint8_t, 6> got = {t[0], t[32], t[64], t[128], t[192], t[255]};
        EXPECT_EQ(got, c.at_0_32_64_128_192_255) << c.brightness << "/" << c.contrast;
    }
}

// A 4-pixel row through apply_adjustment_row.
struct RowCase {
    std::vector<std::uint8_t> row;
    protocol::Layer layer;
};

TEST(AdjustmentRow, BlendsTheMappedColourByModeOpacityAndMask) {
    auto inverted = identity();
    for (int i = 0; i < 256; ++i) inverted[i] = static_cast<std::uint8_t>(255 - i);
    protocol::Layer layer;
    layer.adjustment = Adjustment{Curves{inverted, inverted, inverted}};
    // Evaluated once for all three runs below. The mask is set on the layer only later and still
    // takes effect, because the row function reads it from the layer it is given.
    const auto ev = precompute_adjustment_luts(*layer.adjustment);

    std::vector<std::uint8_t> row(16);
    testing::put(row, 4, 0, 0, rgba(200, 100, 0, 255));
    testing::put(row, 4, 1, 0, rgba(10, 20, 30, 0));  // transparent: kept whole
    testing::put(row, 4, 2, 0, rgba(200, 100, 0, 77));
    testing::put(row, 4, 3, 0, rgba(200, 100, 0, 255));

    // Each run starts from its own copy, so no run sees the pixels another has changed. The column
    // range excludes its end: 0 to 3 leaves the fourth pixel alone.
    auto normal = row;
    apply_adjustment_row(normal, 0, 0, 3, layer, ev, 0.5f, 0);
    // Halfway between (200, 100, 0) and (55, 155, 255): 127.5, 127.5, 127.5.
    EXPECT_EQ(testing::get(normal, 4, 0, 0), rgba(128, 128, 128, 255));
    EXPECT_EQ(testing::get(normal, 4, 1, 0), rgba(10, 20, 30, 0));
    // Alpha 77 is kept and does not weaken the adjustment: the colour is the same as in the opaque
    // pixel.
    EXPECT_EQ(testing::get(normal, 4, 2, 0), rgba(128, 128, 128, 77));
    EXPECT_EQ(testing::get(normal, 4, 3, 0), rgba(200, 100, 0, 255));  // outside the columns

    auto multiply = row;
    apply_adjustment_row(multiply, 0, 0, 1, layer, ev, 0.5f, static_cast<std::uint32_t>(blend::BlendMode::Multiply));
    // Multiply: 200*55/255 = 43.1 -> 43, 100*155/255 = 60.8 -> 61, 0; then halfway.
    EXPECT_EQ(testing::get(multiply, 4, 0, 0), rgba(122, 81, 0, 255));

    // A mask of 0 at column 0 leaves that pixel alone, 255 at column 2 applies.
    layer.mask = mesk::PixelBytes{0, 255, 255};
    layer.mask_bounds = protocol::MaskBounds{0, 0, 1, 3};
    auto masked = row;
    apply_adjustment_row(masked, 0, 0, 3, layer, ev, 1.0f, 0);
    EXPECT_EQ(testing::get(masked, 4, 0, 0), rgba(200, 100, 0, 255));
    // At full opacity and a mask of 255 the mapped colour replaces the old one completely: 255 -
    // 200 = 55, 255 - 100 = 155 and 255 - 0 = 255.
    EXPECT_EQ(testing::get(masked, 4, 2, 0), rgba(55, 155, 255, 77));
}

TEST(AdjustmentRow, DirectLookupPath) {
    std::vector<std::uint8_t> row(8);
    testing::put(row, 2, 0, 0, rgba(1, 2, 3, 255));
    testing::put(row, 2, 1, 0, rgba(1, 2, 3, 0));
    const std::vector<std::uint8_t> one = {9};
    // The tables go in directly, without a layer, mask, opacity or mode. They follow the same
    // length rules as single lookups: one entry sets red to 9, the empty table keeps green, and
    // {0, 255} maps blue 3 to itself. The pixel with alpha 0 is skipped, so its red stays 1.
    apply_lookup_tables_row(row, 0, 0, 2, one, {}, std::vector<std::uint8_t>{0, 255});
    EXPECT_EQ(testing::get(row, 2, 0, 0), rgba(9, 2, 3, 255));
    EXPECT_EQ(testing::get(row, 2, 1, 0), rgba(1, 2, 3, 0));
}

}  // namespace
}  // namespace mesk::composite
