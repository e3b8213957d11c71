/*
 * Checks that auto_tone, auto_contrast and auto_color stretch a layer to the full 0 to 255 range
 * and report whether they changed it. The tests build a tiny row or a noise picture, run the
 * filter on its view, which edits the pixels in place, and look at the flag or the bytes. The
 * functions share one signature, so a loop over AutoFn puts several through the same cases. A
 * refused input comes back as an error, not as false.
 */
#include "filter_test_util.hpp"

#include "mesk/filter/auto_adjust.hpp"

#include <gtest/gtest.h>

using namespace mesk::filter;
using namespace mesk::filter::testing;

namespace {

Rgba rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) { return {r, g, b, a}; }

using AutoFn = std::expected<bool, std::string> (*)(Image, const Json&, Mask);

}  // namespace

// The range 50 to 200 maps to 0 to 255, so 100 becomes (100 - 50) * 255 / 150 = 85. Greys have
// equal channels, so the per-channel and the luminance stretch must agree here.
TEST(AutoAdjust, StretchesThreeGreys) {
    for (AutoFn f : {AutoFn{auto_tone}, AutoFn{auto_contrast}}) {
        TestImage img = row({rgb(50, 50, 50), rgb(100, 100, 100), rgb(200, 200, 200)});
        EXPECT_TRUE(f(img.view(), Json::object(), std::nullopt).value());
        EXPECT_EQ(img.pixels, row({rgb(0, 0, 0), rgb(85, 85, 85), rgb(255, 255, 255)}).pixels);
    }
}

TEST(AutoAdjust, NothingToCountOrNothingToStretch) {
    for (AutoFn f : {AutoFn{auto_tone}, AutoFn{auto_contrast}, AutoFn{auto_color}}) {
        TestImage single = row({rgb(90, 90, 90)});
        EXPECT_FALSE(f(single.view(), Json::object(), std::nullopt).value());
        TestImage clear = noise(6, 5, 51);
        for (std::size_t i = 3; i < clear.pixels.size(); i += 4) clear.pixels[i] = 0;
        const auto before = clear.pixels;
        EXPECT_FALSE(f(clear.view(), Json::object(), std::nullopt).value());
        EXPECT_EQ(clear.pixels, before);
        TestImage unselected = noise(6, 5, 52);
        const auto before2 = unselected.pixels;
        std::vector<std::uint8_t> none(30, 0);
        EXPECT_FALSE(f(unselected.view(), Json::object(), none).value());
        EXPECT_EQ(unselected.pixels, before2);
    }
    // auto_tone finds a single value in each channel and has nothing to stretch. auto_color still
    // pulls the channels to their common mean, (200 + 100 + 100) / 3 = 133.
    TestImage one_colour = row({rgb(200, 100, 100)});
    EXPECT_FALSE(auto_tone(one_colour.view(), Json::object(), std::nullopt).value());
    EXPECT_TRUE(auto_color(one_colour.view(), Json::object(), std::nullopt).value());
    EXPECT_EQ(one_colour.at(0, 0), rgb(133, 133, 133));
}

TEST(AutoAdjust, OnlyCountedPixelsAreReadAndWritten) {
    // Pixels 0, 2 and 3 count. Pixel 0 holds the lowest value of each channel and pixel 3 the
    // highest, so they must land on 0 and 255; had pixel 1 or 4 counted, pixel 0 would stay above
    // black.
    TestImage img = row({rgb(50, 60, 70), rgb(10, 10, 10, 0), rgb(100, 100, 100), rgb(200, 190, 180), rgb(0, 0, 0)});
    std::vector<std::uint8_t> mask = {1, 255, 255, 9, 0};
    EXPECT_TRUE(auto_tone(img.view(), Json::object(), mask).value());
    EXPECT_EQ(img.at(1, 0), rgb(10, 10, 10, 0));  // transparent: kept whole
    EXPECT_EQ(img.at(4, 0), rgb(0, 0, 0));        // unselected: kept, and did not count
    EXPECT_EQ(img.at(0, 0), rgb(0, 0, 0));        // mask byte 1 counts like 255
    EXPECT_EQ(img.at(3, 0), rgb(255, 255, 255));

    TestImage bad = noise(3, 2, 53);
    std::vector<std::uint8_t> long_mask(7, 255);
    auto r = auto_color(bad.view(), Json::object(), long_mask);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "malformed filter mask: expected 6 bytes, got 7");
}

TEST(AutoAdjust, ColourBalanceThenLuminanceStretch) {
    // The channel means are 150, 75 and 75, so gains of 2/3, 4/3 and 4/3 bring them to 100. The
    // pixels become greys of about 67 and 133, which the stretch moves to 0 and 255.
    TestImage img = row({rgb(100, 50, 50), rgb(200, 100, 100)});
    EXPECT_TRUE(auto_color(img.view(), Json::object(), std::nullopt).value());
    EXPECT_EQ(img.pixels, row({rgb(0, 0, 0), rgb(255, 255, 255)}).pixels);

    TestImage greys = row({rgb(30, 30, 30), rgb(90, 90, 90)});
    EXPECT_FALSE(auto_color(greys.view(), Json::object(), std::nullopt).value());

    auto result = [](const Json& p) {
        TestImage t = noise(20, 20, 54);
        auto_color(t.view(), p, std::nullopt);
        return t.pixels;
    };
    // The gain limit is itself held between 1 and 4.
    EXPECT_EQ(result({{"max_gain", 10}}), result({{"max_gain", 4}}));
    EXPECT_EQ(result({{"max_gain", 0}}), result({{"max_gain", 1}}));
    // With gains fixed at 1 only the luminance stretch remains.
    TestImage stretched = noise(20, 20, 54), contrast = noise(20, 20, 54);
    auto_color(stretched.view(), {{"max_gain", 1}}, std::nullopt);
    auto_contrast(contrast.view(), Json::object(), std::nullopt);
    EXPECT_EQ(stretched.pixels, contrast.pixels);
}

TEST(AutoAdjust, ClipPercentIsBounded) {
    auto result = [](AutoFn f, const Json& p) {
        TestImage t = noise(20, 20, 55);
        f(t.view(), p, std::nullopt);
        return t.pixels;
    };
    for (AutoFn f : {AutoFn{auto_tone}, AutoFn{auto_contrast}, AutoFn{auto_color}}) {
        EXPECT_EQ(result(f, {{"clip_percent", 90}}), result(f, {{"clip_percent", 49}}));
        EXPECT_EQ(result(f, {{"clip_percent", -5}}), result(f, {{"clip_percent", 0}}));
        // Without this the two equalities would also pass for a filter that ignores clip_percent.
        EXPECT_NE(result(f, {{"clip_percent", 10}}), result(f, {{"clip_percent", 0}}));
    }
    // No clipping: the darkest and lightest values become 0 and 255.
    TestImage t = row({rgb(20, 30, 40), rgb(21, 31, 41), rgb(220, 230, 240), rgb(100, 110, 120)});
    auto_tone(t.view(), {{"clip_percent", 0}}, std::nullopt);
    EXPECT_EQ(t.at(0, 0), rgb(0, 0, 0));
    EXPECT_EQ(t.at(2, 0), rgb(255, 255, 255));
}
