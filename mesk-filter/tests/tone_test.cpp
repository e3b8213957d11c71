/*
 * Pins the tone filters to exact 8-bit results. The tables pass through `check`, which runs a
 * filter on one pixel and compares all four channels, while `expect_identity` and a few tests run
 * a noise picture and compare whole buffers. Odd parameters (wrong types, reversed ranges,
 * overflow) sit beside ordinary ones, so a change in how parameters are read fails here as readily
 * as a change in the arithmetic. The spline test calls its functions directly and allows a small
 * float tolerance at the knots.
 */
#include "filter_test_util.hpp"

#include "mesk/filter/cubic_spline.hpp"

#include <gtest/gtest.h>

using namespace mesk::filter;
using namespace mesk::filter::testing;

namespace {

// One pixel before and after a filter. Alpha is compared too, so rows with an unusual alpha such
// as 7 or 42 also prove that it passes through unchanged.
struct Case {
    const char* id;
    Json params;
    Rgba in;
    Rgba out;
};

Rgba grey(std::uint8_t v, std::uint8_t a = 255) { return {v, v, v, a}; }

void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(one(c.id, c.params, c.in), c.out) << c.id << " " << c.params.dump() << " "
                                                                             << int(c.in[0]) << "," << int(c.in[1])
                                                                             << "," << int(c.in[2]);
}

// Uses a whole noise picture rather than one pixel, so a parameter set that shifts just some
// values is still caught.
void expect_identity(const char* id, const Json& params) {
    TestImage img = noise(16, 16, 31);
    const auto before = img.pixels;
    run(img, id, params);
    EXPECT_EQ(img.pixels, before) << id << " " << params.dump();
}

}  // namespace

TEST(Levels, StandardMode) {
    // Null and an array carry no named keys and must act like an empty object.
    for (const Json& p : {Json::object(), Json(nullptr), Json::array()}) expect_identity("levels", p);
    // Percentages scale to 255: output limits 20 and 80 give 51 and 204. With shadows 20 and
    // highlights 80, 102 is 0.4 of the range, (0.4 - 0.2) / 0.6 = 1/3, hence 85.
    check({
        {"levels", {{"midtones", 25}}, grey(128), grey(225)},
        {"levels", {{"midtones", 25}}, grey(0), grey(0)},
        {"levels", {{"midtones", 25}}, grey(255), grey(255)},
        {"levels", {{"output_min", 20}, {"output_max", 80}}, grey(0), grey(51)},
        {"levels", {{"output_min", 20}, {"output_max", 80}}, grey(255), grey(204)},
        {"levels", {{"output_min", 100}, {"output_max", 0}}, {0, 100, 255, 7}, {255, 155, 0, 7}},
        {"levels", {{"shadows", 20}, {"highlights", 80}}, {51, 102, 204, 9}, {0, 85, 255, 9}},
        // Highlights below shadows: a hard step at the black point.
        {"levels", {{"shadows", 60}, {"highlights", 40}}, {153, 154, 10, 255}, {0, 255, 0, 255}},
    });
}

TEST(Levels, AdjustModeIsChosenByThePresenceOfItsKeys) {
    // The key alone switches the mode; its null value then counts as no adjustment.
    expect_identity("levels", {{"shadows_adjust", nullptr}});
    expect_identity("levels", {{"midtones_adjust", "x"}, {"shadows", 50}});  // standard keys are ignored
    // Output limits apply after the adjustment: shadows_adjust 50 lifts 0 to 45, and limits of 100
    // and 0 turn that into 255 - 45 = 210.
    check({
        {"levels", {{"shadows_adjust", 50}}, grey(0), grey(45)},
        {"levels", {{"shadows_adjust", 50}}, grey(128), grey(139)},
        {"levels", {{"shadows_adjust", 50}}, grey(255), grey(255)},
        // Output limits given upside down invert the range instead of flattening it.
        {"levels",
         {{"highlights_adjust", 0}, {"output_min", 100}, {"output_max", 0}},
         {0, 128, 255, 3},
         {255, 127, 0, 3}},
        {"levels",
         {{"highlights_adjust", 0}, {"output_min", 80}, {"output_max", 20}},
         {0, 128, 255, 3},
         {204, 127, 51, 3}},
        {"levels", {{"shadows_adjust", 50}, {"output_min", 100}, {"output_max", 0}}, grey(0), grey(210)},
    });
}

TEST(Curves, PointsEndsAndMerging) {
    // Malformed points are dropped one by one, and a list left empty changes nothing.
    for (const Json& p : {Json::object(), Json{{"points", Json::array()}}, Json{{"points", {1, "a", {5}, {"x", 3}}}}})
        expect_identity("curves", p);
    // Without points at the ends the curve runs from (0, 0) to (255, 255) in straight pieces: 64
    // lies halfway to (128, 200) and gives 100. Of two points at the same x the later wins, and
    // (-10, 300) is clamped to (0, 255).
    check({
        {"curves", {{"points", {{128, 200}}}}, grey(64), grey(100)},
        {"curves", {{"points", {{128, 200}}}}, grey(128), grey(200)},
        {"curves", {{"points", {{0, 10}, {0, 20}}}}, grey(0), grey(20)},
        {"curves", {{"points", {{-10, 300}}}}, {0, 77, 255, 1}, {255, 255, 255, 1}},
        // Order of the list does not matter; extra entries of an element are ignored.
        {"curves", {{"points", {{200, 100, 9}, {50, 150}}}}, {50, 125, 200, 0}, {150, 125, 100, 0}},
        {"curves", {{"points", {{1e39, 5}, {128, 0}}}}, grey(128), grey(0)},  // x overflows f32: skipped
    });
}

TEST(Exposure, StopsOffsetAndGamma) {
    expect_identity("exposure", Json::object());
    // Works in linear light: 128 is about 0.216, one stop doubles it to 0.432, which encodes to
    // 176. The gamma enters as the exponent 1/gamma: -0.5 with gamma 0.5 is squared to 0.25 and
    // gives 137, whereas gamma 2 asks for the root of a negative number.
    check({
        {"exposure", {{"exposure", 1}}, grey(128), grey(176)},
        {"exposure", {{"offset", -0.5}}, grey(0), grey(0)},
        {"exposure", {{"offset", -0.5}, {"gamma_correction", 2}}, grey(0), grey(0)},  // not a number: 0
        {"exposure", {{"offset", -0.5}, {"gamma_correction", 0.5}}, grey(0), grey(137)},
        {"exposure", {{"exposure", -100}}, {255, 10, 200, 42}, {0, 0, 0, 42}},
    });
}

TEST(GammaCorrection, ForwardAndInverse) {
    expect_identity("gamma_correction", {{"gamma", 1}});
    // The number 1 does not count as true, so that row matches the forward result. Gamma 0 sends
    // even black to 255.
    check({
        {"gamma_correction", Json::object(), grey(128), grey(52)},
        {"gamma_correction", {{"inverse", true}}, grey(128), grey(187)},
        {"gamma_correction", {{"inverse", 1}}, grey(128), grey(52)},
        {"gamma_correction", {{"gamma", 0}}, {0, 9, 200, 3}, {255, 255, 255, 3}},
    });
}

TEST(Posterize, LevelsAndTheirReader) {
    // Input is cut into equal bands and the band number is spread over 0 to 255. With the default,
    // 60 x 4 / 255 = 0.94 falls in band 0, 100 in band 1 (85) and 200 in band 3 (255). An input of
    // 255 must stay in the top band, not open one more.
    check({
        {"posterize", {{"levels", 2}}, {0, 127, 128, 5}, {0, 0, 255, 5}},
        {"posterize", {{"levels", 2}}, grey(255), grey(255)},
        {"posterize", Json::object(), {60, 100, 200, 5}, {0, 85, 255, 5}},
    });
    auto result = [](const Json& p) {
        TestImage img = noise(16, 16, 32);
        run(img, "posterize", p);
        return img.pixels;
    };
    // 0 and 1 are raised to 2, as one band would leave nothing to spread; a negative count gives
    // the result of 4 instead.
    EXPECT_EQ(result({{"levels", 0}}), result({{"levels", 2}}));
    EXPECT_EQ(result({{"levels", 1}}), result({{"levels", 2}}));
    EXPECT_EQ(result({{"levels", 4.0}}), result({{"levels", 4}}));
    EXPECT_EQ(result({{"levels", -3}}), result({{"levels", 4}}));
}

TEST(Threshold, BandOfLinearLuminance) {
    // Values above the band turn black as well as those below. Reversed limits are not swapped:
    // 128 lies between 20 and 80 yet comes out black.
    check({
        {"threshold", Json::object(), grey(127, 9), grey(0, 9)},
        {"threshold", Json::object(), grey(128, 9), grey(255, 9)},
        {"threshold", {{"min_luminance", 0}, {"max_luminance", 40}}, grey(200), grey(0)},
        {"threshold", {{"min_luminance", 80}, {"max_luminance", 20}}, grey(128), grey(0)},
    });
}

TEST(InvertAndGrayscale, ColourOnlyAlphaKept) {
    TestImage img = noise(10, 10, 33);
    const auto before = img.pixels;
    run(img, "invert");
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(img.pixels[i], i % 4 == 3 ? before[i] : 255 - before[i]);
    run(img, "invert");
    EXPECT_EQ(img.pixels, before);
    // Weights of 0.299, 0.587 and 0.114: pure red gives 76.2, so 76. Colour is converted even
    // where alpha is 0.
    check({
        {"grayscale", Json::object(), {255, 0, 0, 255}, grey(76)},
        {"grayscale", Json::object(), {255, 0, 0, 0}, grey(76, 0)},
        {"grayscale", Json::object(), {10, 200, 90, 3}, grey(131, 3)},
    });
}

TEST(BrightnessContrast, CurveMode) {
    expect_identity("brightness_contrast", Json::object());
    auto channels = [](const Json& p, std::vector<std::pair<int, int>> map) {
        for (auto [in, out] : map)
            EXPECT_EQ(one("brightness_contrast", p, grey(in))[0], out) << p.dump() << " " << in;
    };
    channels({{"brightness", 50}}, {{96, 130}, {224, 245}, {0, 0}, {255, 255}});
    channels({{"brightness", -50}}, {{64, 46}, {192, 150}, {224, 186}, {255, 254}});
    channels({{"contrast", 50}}, {{64, 49}, {192, 207}, {224, 234}, {0, 0}, {255, 255}});
    // Beyond the cap brightness acts as the cap.
    EXPECT_EQ(one("brightness_contrast", {{"brightness", 5000}}, grey(90)),
              one("brightness_contrast", {{"brightness", 1000}}, grey(90)));
    // Only JSON true selects the classic mode.
    for (const Json& flag : {Json(1), Json("true")})
        EXPECT_EQ(one("brightness_contrast", {{"brightness", 50}, {"use_classic", flag}}, grey(96))[0], 130);
}

TEST(BrightnessContrast, ClassicMode) {
    // Takes `p` by value because it adds the mode key to its own copy.
    auto classic = [](Json p, int in) {
        p["use_classic"] = true;
        return one("brightness_contrast", p, grey(in, 17));
    };
    EXPECT_EQ(classic({{"brightness", 50}}, 128), grey(178, 17));
    EXPECT_EQ(classic({{"brightness", 50}}, 250), grey(255, 17));
    EXPECT_EQ(classic({{"contrast", 50}}, 64), grey(2, 17));
    EXPECT_EQ(classic({{"contrast", 50}}, 192), grey(255, 17));
    // Contrast -50 halves the distance from the middle: 0 moves to 63.75 and 255 to 191.25,
    // rounded to 64 and 191.
    EXPECT_EQ(classic({{"contrast", -50}}, 0), grey(64, 17));
    EXPECT_EQ(classic({{"contrast", -50}}, 255), grey(191, 17));
    EXPECT_EQ(classic({{"contrast", 0}}, 255), grey(255, 17));
    EXPECT_EQ(classic({{"contrast", 0.001}}, 255), grey(254, 17));  // tan(-0.00998): a slight flattening
}

TEST(CubicSpline, InterpolatesKnotsWithNaturalEnds) {
    SplineKnots k;
    k.x = {0.0f, 0.25f, 0.75f, 1.0f};
    k.y = {0.0f, 0.25f, 0.75f, 1.0f};
    auto s = cubic_spline_slopes(k);
    for (float v : s) EXPECT_NEAR(v, 1.0f, 1e-5f);  // collinear knots: a straight line
    k.y = {0.0f, 0.4f, 0.6f, 1.0f};
    // Slopes belong to one set of knots and must be computed again once `k.y` changes.
    s = cubic_spline_slopes(k);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(cubic_spline(k, k.x[i], s), k.y[i], 1e-6f);
    // Outside the knots the curve holds the end values instead of extrapolating.
    EXPECT_EQ(cubic_spline(k, -1.0f, s), 0.0f);
    EXPECT_EQ(cubic_spline(k, 2.0f, s), 1.0f);
    // Coinciding knots have no solution: flat slopes, not a crash.
    k.x = {0.0f, 0.5f, 0.5f, 1.0f};
    EXPECT_EQ(cubic_spline_slopes(k), (std::array<float, 4>{0, 0, 0, 0}));
}
