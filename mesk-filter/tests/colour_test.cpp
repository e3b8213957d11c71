/*
 * Pins the colour filters to exact results, mostly by pushing a single pixel through one() and
 * comparing all four channels. Neutral settings go through expect_identity on a noise image
 * instead, which covers many colours at once. Two tests look beyond the dispatcher: hue_saturation
 * is held against the adjustment layer's own mapping, and the colour ranges of selective_color are
 * asked for directly. Many inputs carry an odd alpha such as 7 or 9, so that a filter that resets
 * opacity is caught.
 */
#include "filter_test_util.hpp"

#include "mesk/composite/adjustment.hpp"
#include "mesk/filter/color_adj.hpp"
#include "mesk/protocol/adjustment.hpp"

#include <gtest/gtest.h>

using namespace mesk::filter;
using namespace mesk::filter::testing;

namespace {

// For settings that must change nothing. All bytes are compared, alpha included, and the seed is
// fixed so that a failure can be repeated.
void expect_identity(const char* id, const Json& params, std::uint64_t seed = 41) {
    TestImage img = noise(32, 32, seed);
    const auto before = img.pixels;
    run(img, id, params);
    EXPECT_EQ(img.pixels, before) << id << " " << params.dump();
}

Rgba rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) { return {r, g, b, a}; }

}  // namespace

TEST(HueSaturation, WorkedValues) {
    expect_identity("hue_saturation", Json::object());
    EXPECT_EQ(one("hue_saturation", Json::object(), rgb(255, 128, 128)), rgb(255, 128, 128));
    const Rgba c = rgb(200, 100, 50, 9);
    // Hue is in degrees and wraps, so 540 equals 180. Saturation is a factor with 1 as neutral,
    // and its result is capped: c has an HSL saturation of 150 / 250 = 0.6, doubling gives 1.2,
    // held at 1, and the channels spread to 250, 83 and 0 around the same lightness. Lightness 0.2
    // moves each channel a fifth of the way to 255, so 200 becomes 211.
    const std::vector<std::tuple<Json, Rgba, Rgba>> cases = {
        {{{"hue", 120}}, rgb(255, 0, 0), rgb(0, 255, 0)}, {{{"hue", -120}}, rgb(255, 0, 0), rgb(0, 0, 255)},
        {{{"hue", 180}}, c, rgb(50, 150, 200, 9)},        {{{"hue", 360}}, c, c},
        {{{"hue", 540}}, c, rgb(50, 150, 200, 9)},        {{{"saturation", 0}}, c, rgb(125, 125, 125, 9)},
        {{{"saturation", 2}}, c, rgb(250, 83, 0, 9)},     {{{"lightness", 0.2}}, c, rgb(211, 131, 91, 9)},
        {{{"lightness", -1}}, c, rgb(0, 0, 0, 9)},
    };
    for (const auto& [p, in, out] : cases) EXPECT_EQ(one("hue_saturation", p, in), out) << p.dump();
    // A grey has no saturation to multiply and no hue to turn, so it must come back exactly,
    // including the extremes 0 and 255.
    for (const Json& p : {Json{{"hue", 77}}, Json{{"saturation", 3}}, Json{{"hue", -33}, {"saturation", 0.2}}})
        for (int v : {0, 1, 77, 128, 254, 255}) {
            const Rgba g = rgb(v, v, v, 3);
            EXPECT_EQ(one("hue_saturation", p, g), g) << p.dump() << v;
        }
}

TEST(HueSaturation, LightnessFadesTowardsBlackOrWhiteAsTheAdjustmentLayerDoes) {
    // Lightness fades a colour towards black or white and keeps its hue and
    // the balance of its channels: a pale pink darkened becomes a dusky
    // pink, not a vivid red whose red channel stays full.
    const Rgba pale = rgb(255, 200, 200, 200), vivid = rgb(255, 38, 38), grey = rgb(128, 128, 128);
    // Negative values scale the channels and positive ones close part of the gap to 255: 200 * 0.7
    // = 140, and 20 + 235 * 0.6 = 161. The last row fixes the order, with lightness applied last:
    // hue turns the colour into 163, 163, 24, saturation narrows it to about 142, 142, 45, and a
    // fifth of the way to white gives 165, 165, 87.
    const std::vector<std::tuple<Json, Rgba, Rgba>> cases = {
        {{{"lightness", -0.3}}, pale, rgb(179, 140, 140, 200)},
        {{{"lightness", -0.3}}, vivid, rgb(179, 27, 27)},
        {{{"lightness", 0.6}}, rgb(100, 20, 20), rgb(193, 161, 161)},
        {{{"lightness", 0.5}}, grey, rgb(192, 192, 192)},
        {{{"lightness", -0.5}}, grey, rgb(64, 64, 64)},
        {{{"lightness", 1}}, pale, rgb(255, 255, 255, 200)},
        {{{"lightness", -1}}, pale, rgb(0, 0, 0, 200)},
        {{{"lightness", 1}}, vivid, rgb(255, 255, 255)},
        {{{"lightness", -1}}, vivid, rgb(0, 0, 0)},
        {{{"hue", 60}, {"saturation", 0.7}, {"lightness", 0.2}}, rgb(163, 24, 24), rgb(165, 165, 87)},
    };
    for (const auto& [p, in, out] : cases) EXPECT_EQ(one("hue_saturation", p, in), out) << p.dump();
    // The filter of the Image menu and the adjustment layer are one
    // operation: the same settings give the same colour.
    namespace adj = mesk::protocol::adjustment;
    // These are in the layer's units, where saturation and lightness are percentages with 0 as
    // neutral. The rows include the ends, -100 and 100, where clamping would differ first.
    const adj::HueSaturation settings[] = {{0, 0, -30},  {0, 0, 45},     {0, 0, 100},     {0, 0, -100},
                                           {120, 40, 0}, {-75, -60, 25}, {180, 100, -70}, {33, -100, 100}};
    for (const auto& hs : settings) {
        const mesk::protocol::Adjustment a{hs};
        const auto layer = mesk::composite::precompute_adjustment_luts(a);
        // The filter takes saturation as a factor and lightness as a fraction, so the layer's 40
        // becomes 1.4, -100 becomes 0, and a lightness of -30 becomes -0.3. Hue needs no
        // conversion.
        const Json p = {
            {"hue", hs.hue}, {"saturation", hs.saturation / 100.0 + 1.0}, {"lightness", hs.lightness / 100.0}};
        for (const Rgba& c :
             {pale, vivid, grey, rgb(12, 200, 99), rgb(0, 0, 0), rgb(255, 255, 255), rgb(40, 60, 250)}) {
            // The layer returns a packed colour with red in the lowest byte, then green, then
            // blue. Alpha is taken from the input, as the mapping is given only three channels.
            const std::uint32_t want = layer.map_pixel(c[0], c[1], c[2]);
            EXPECT_EQ(one("hue_saturation", p, c), rgb(want & 0xFF, (want >> 8) & 0xFF, (want >> 16) & 0xFF, c[3]))
                << p.dump() << " on " << int(c[0]) << "," << int(c[1]) << "," << int(c[2]);
        }
    }
}

TEST(Vibrance, WorkedValues) {
    expect_identity("vibrance", Json::object());
    for (const Json& p : {Json{{"vibrance", 80}}, Json{{"vibrance", -60}}})
        for (int v : {0, 40, 200, 255}) EXPECT_EQ(one("vibrance", p, rgb(v, v, v, 5)), rgb(v, v, v, 5));
    // A colour that is already fully saturated has nothing to gain from a positive setting. The
    // muted one below spreads instead, 100 falling to 72 and 200 rising to 227 while the middle
    // channel holds at 150. A negative setting pulls red towards grey, 255 to 210 and 0 to 19.
    EXPECT_EQ(one("vibrance", {{"vibrance", 70}}, rgb(255, 0, 0)), rgb(255, 0, 0));
    EXPECT_EQ(one("vibrance", {{"vibrance", 50}}, rgb(100, 150, 200)), rgb(72, 150, 227));
    EXPECT_EQ(one("vibrance", {{"vibrance", 50}}, rgb(200, 150, 140)), rgb(216, 143, 129));
    EXPECT_EQ(one("vibrance", {{"vibrance", -50}}, rgb(255, 0, 0)), rgb(210, 19, 19));
}

TEST(ChannelMixer, WeightsConstantsAndMonochrome) {
    expect_identity("channel_mixer", Json::object());
    // Only a JSON true switches monochrome on; the number 1 and the text "true" are ignored and
    // leave the mixer neutral.
    expect_identity("channel_mixer", {{"monochrome", 1}});
    expect_identity("channel_mixer", {{"monochrome", "true"}});
    EXPECT_EQ(one("channel_mixer", {{"monochrome", true}}, rgb(200, 100, 50, 7)), rgb(130, 130, 130, 7));
    // A constant of 100 adds the whole range, so 3 + 255 is clamped to 255.
    EXPECT_EQ(one("channel_mixer", {{"red_constant", 100}}, rgb(3, 100, 50, 7)), rgb(255, 100, 50, 7));
    // Weights that are not given keep their neutral value, so green stays 20 while red and blue
    // trade places.
    EXPECT_EQ(one("channel_mixer", {{"red_r", 0}, {"red_b", 100}, {"blue_r", 100}, {"blue_b", 0}}, rgb(10, 20, 30)),
              rgb(30, 20, 10));
    // A weight of -100 gives -20, which is clamped to 0 rather than wrapping.
    EXPECT_EQ(one("channel_mixer", {{"green_g", -100}}, rgb(10, 20, 30)), rgb(10, 0, 30));
}

TEST(BlackAndWhite, FamiliesAndTint) {
    // Each pure hue shows its family's default share of 255: red 102 is 40 percent, yellow 153 is
    // 60, blue 51 is 20 and magenta 204 is 80. White and black belong to no hue family and keep
    // their value.
    const std::vector<std::pair<Rgba, Rgba>> cases = {
        {rgb(255, 0, 0, 9), rgb(102, 102, 102, 9)},
        {rgb(255, 255, 0, 9), rgb(153, 153, 153, 9)},
        {rgb(255, 255, 255, 0), rgb(255, 255, 255, 0)},
        {rgb(0, 0, 0, 1), rgb(0, 0, 0, 1)},
        {rgb(0, 0, 255), rgb(51, 51, 51)},
        {rgb(255, 0, 255), rgb(204, 204, 204)},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(one("black_and_white", Json::object(), in), out);
    EXPECT_EQ(one("black_and_white", {{"tint_r", 255}, {"tint_g", 0}, {"tint_b", 0}}, rgb(128, 128, 128)),
              rgb(255, 52, 52));
    // The family setting is a percentage, so 100 for reds turns pure red white.
    EXPECT_EQ(one("black_and_white", {{"reds", 100}}, rgb(255, 0, 0)), rgb(255, 255, 255));
}

TEST(ExtractChannel, ChoosesByNameOrLetter) {
    const Rgba c = rgb(10, 20, 30, 40);
    // Names are matched exactly and in lower case, and whatever is not recognised falls back to
    // red. "G" therefore gives 10, not 20, and the number 5 and a missing setting do the same.
    const std::vector<std::pair<Json, Rgba>> cases = {
        // Alpha stays: a transparent pixel's channels are not shown.
        {{{"channel", "g"}}, rgb(20, 20, 20, 40)},      {{{"channel", "green"}}, rgb(20, 20, 20, 40)},
        {{{"channel", "blue"}}, rgb(30, 30, 30, 40)},   {{{"channel", "b"}}, rgb(30, 30, 30, 40)},
        {{{"channel", "alpha"}}, rgb(40, 40, 40, 40)},  {{{"channel", "a"}}, rgb(40, 40, 40, 40)},
        {{{"channel", "Red"}}, rgb(10, 10, 10, 40)},    {{{"channel", 5}}, rgb(10, 10, 10, 40)},
        {Json::object(), rgb(10, 10, 10, 40)},          {{{"channel", "G"}}, rgb(10, 10, 10, 40)},
    };
    for (const auto& [p, out] : cases) EXPECT_EQ(one("extract_channel", p, c), out) << p.dump();
}

TEST(SelectiveColor, RangesAndMembership) {
    using R = ColorRange;
    // The comparison is order-sensitive: the range of the largest channel comes first, then the
    // one opposite the smallest, then whites, neutrals or blacks. For 0.2, 0.9, 0.6 green is
    // largest and red smallest, which gives Greens and Cyans. A grey has no such order and counts
    // as Reds and Yellows. Ranges may overlap: at 0.6, 0.7, 0.8 all channels lie above one half,
    // so Whites joins Neutrals.
    EXPECT_EQ(selective_color_ranges(0.5f, 0.5f, 0.5f), (std::vector<R>{R::Reds, R::Yellows, R::Neutrals}));
    EXPECT_EQ(selective_color_ranges(0, 0, 0), (std::vector<R>{R::Reds, R::Yellows, R::Blacks}));
    EXPECT_EQ(selective_color_ranges(1, 1, 1), (std::vector<R>{R::Reds, R::Yellows, R::Whites}));
    EXPECT_EQ(selective_color_ranges(0.2f, 0.9f, 0.6f), (std::vector<R>{R::Greens, R::Cyans, R::Neutrals}));
    EXPECT_EQ(selective_color_ranges(0.6f, 0.7f, 0.8f), (std::vector<R>{R::Blues, R::Cyans, R::Whites, R::Neutrals}));
    EXPECT_EQ(selective_color_ranges(0.9f, 0.1f, 0.4f), (std::vector<R>{R::Reds, R::Magentas, R::Neutrals}));
}

TEST(SelectiveColor, AdjustsOnlyTheRangesAPixelBelongsTo) {
    expect_identity("selective_color", Json::object());
    expect_identity("selective_color", {{"mode", "absolute"}});
    // A grey pixel has weight 0 in its hue ranges.
    EXPECT_EQ(one("selective_color", {{"reds_cyan", 100}, {"yellows_black", 50}}, rgb(128, 128, 128)),
              rgb(128, 128, 128));
    // Neutrals never touch a pixel with a channel at 0 or 255.
    EXPECT_EQ(one("selective_color", {{"neutrals_cyan", 100}}, rgb(0, 128, 200)), rgb(0, 128, 200));
    // Shows that the case above is unchanged because of its channel at 0, not because
    // neutrals_cyan has no effect.
    EXPECT_NE(one("selective_color", {{"neutrals_cyan", 100}}, rgb(60, 128, 200)), rgb(60, 128, 200));

    // More cyan takes red away, less cyan adds it; absolute by the full weight,
    // relative in proportion to the red that is missing.
    EXPECT_EQ(one("selective_color", {{"mode", "absolute"}, {"reds_cyan", 100}}, rgb(255, 0, 0)), rgb(0, 0, 0));
    // Relative mode scales with the cyan already present, and pure red has none, so even 100
    // percent changes nothing.
    EXPECT_EQ(one("selective_color", {{"reds_cyan", 100}}, rgb(255, 0, 0)), rgb(255, 0, 0));
    // The weight of reds here is the gap between the largest and the middle channel, 150 of 255.
    // Red lacks 55 of being full, so the step is 55 * 150 / 255, about 32, and 200 becomes 168.
    EXPECT_EQ(one("selective_color", {{"reds_cyan", 100}}, rgb(200, 50, 50)), rgb(168, 50, 50));
    // The same step of 32 in the other direction. In absolute mode, below, half of the 150 would
    // add 75, but red has only 55 left and stops at 255.
    EXPECT_EQ(one("selective_color", {{"reds_cyan", -100}}, rgb(200, 50, 50)), rgb(232, 50, 50));
    // A change never takes a channel beyond its room.
    EXPECT_EQ(one("selective_color", {{"mode", "absolute"}, {"reds_cyan", -50}}, rgb(200, 50, 50)),
              rgb(255, 50, 50));
    // Black adds to every ink.
    EXPECT_EQ(one("selective_color", {{"mode", "absolute"}, {"reds_black", 100}}, rgb(200, 50, 50)), rgb(50, 0, 0));
    // Blacks: the dark pixel gets darker, never below 0.
    EXPECT_EQ(one("selective_color", {{"mode", "absolute"}, {"blacks_black", 100}}, rgb(20, 10, 5)), rgb(0, 0, 0));

    // Only the exact text "absolute" selects absolute mode.
    auto result = [](const Json& p) {
        // The fixed seed gives each call the same picture, so any difference in the returned bytes
        // comes from the settings.
        TestImage img = noise(16, 16, 42);
        run(img, "selective_color", p);
        return img.pixels;
    };
    const Json base = {{"reds_cyan", 40}, {"blues_yellow", -30}, {"neutrals_magenta", 20}};
    Json absolute = base, capital = base, relative = base;
    absolute["mode"] = "absolute";
    capital["mode"] = "Absolute";
    relative["mode"] = "relative";
    // A misspelt or missing mode must act as relative; the last check shows that the two modes do
    // differ on this picture, so the equalities mean something.
    EXPECT_EQ(result(capital), result(relative));
    EXPECT_EQ(result(base), result(relative));
    EXPECT_NE(result(absolute), result(relative));
}

TEST(GradientMap, DefaultStopsGiveEncodedLuminance) {
    // Luminance is weighed in linear light and then encoded. Pure red has a linear luminance of
    // 0.2126, which encodes to about 0.498, or 127; green and blue come to 220 and 76 in the same
    // way.
    const std::vector<std::pair<Rgba, Rgba>> cases = {
        {rgb(255, 0, 0), rgb(127, 127, 127)}, {rgb(0, 255, 0), rgb(220, 220, 220)},
        {rgb(0, 0, 255), rgb(76, 76, 76)},
        // The gradient's opacity rides on the pixel's own: what is transparent
        // stays so, and no colour it hides comes to light.
        {rgb(77, 77, 77, 0), rgb(77, 77, 77, 0)}, {rgb(0, 0, 0, 3), rgb(0, 0, 0, 3)},
        {rgb(255, 255, 255, 100), rgb(255, 255, 255, 100)},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(one("gradient_map", Json::object(), in), out);
    // Each of the 256 greys has to survive the trip to linear light and back without slipping by a
    // level.
    for (int v = 0; v < 256; ++v) ASSERT_EQ(one("gradient_map", Json::object(), rgb(v, v, v)), rgb(v, v, v)) << v;
    EXPECT_EQ(one("gradient_map", {{"reverse", true}}, rgb(255, 255, 255)), rgb(0, 0, 0));
}

TEST(GradientMap, StopLists) {
    auto result = [](const Json& p) {
        TestImage img = noise(16, 16, 43);
        run(img, "gradient_map", p);
        return img.pixels;
    };
    // An empty list and a value that is not a list both fall back to the default black to white
    // gradient. The third list names its stops in reverse order, so they must be sorted by
    // position; its second stop also shows that missing colours count as 0 and missing opacity as
    // full.
    const auto defaults = result(Json::object());
    EXPECT_EQ(result({{"stops", Json::array()}}), defaults);
    EXPECT_EQ(result({{"stops", "x"}}), defaults);
    EXPECT_EQ(result({{"stops", {{{"pos", 1}, {"r", 1}, {"g", 1}, {"b", 1}}, {{"pos", 0}}}}}), defaults);

    // The gradient's opacity is combined with the pixel's own, so alpha is set to 255 to let the
    // stop's opacity show by itself.
    auto opaque_noise = [](std::uint64_t seed) {
        TestImage img = noise(4, 4, seed);
        for (std::size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
        return img;
    };
    TestImage black = opaque_noise(44);
    // An entry that is not an object does not bring back the defaults: the list still paints, in
    // opaque black.
    run(black, "gradient_map", {{"stops", {1}}});
    EXPECT_EQ(black.pixels, solid(4, 4, rgb(0, 0, 0)).pixels);

    // A lone stop colours the whole image wherever it lies, even at position 5. Its colours are
    // linear and get encoded, so 0.5 becomes 188, while opacity is scaled directly and becomes
    // 128.
    const Json single = {{"stops", {{{"pos", 5}, {"r", 1}, {"g", 0.5}, {"b", 0}, {"a", 0.5}}}}};
    TestImage painted = opaque_noise(45);
    run(painted, "gradient_map", single);
    EXPECT_EQ(painted.pixels, solid(4, 4, rgb(255, 188, 0, 128)).pixels);

    const Json three = {{"stops",
                         {{{"pos", 0}},
                          {{"pos", 0.5}, {"r", 1}, {"g", 0}, {"b", 0}, {"a", 0.5}},
                          {{"pos", 1}, {"r", 1}, {"g", 1}, {"b", 1}}}}};
    // Grey 128 is about 0.216 in linear light, 43 percent of the way to the stop at 0.5. Red is
    // then 0.43 linear, which encodes to 176, and opacity falls from 1 to about 0.78, which is
    // 200.
    EXPECT_EQ(one("gradient_map", three, rgb(128, 128, 128)), rgb(176, 0, 0, 200));

    // Two stops at one position make a hard edge.
    const Json edge = {{"stops",
                        {{{"pos", 0}},
                         {{"pos", 0.5}},
                         {{"pos", 0.5}, {"r", 1}, {"g", 1}, {"b", 1}},
                         {{"pos", 1}, {"r", 1}, {"g", 1}, {"b", 1}}}}};
    // The edge lies at 0.5 in linear light, not at byte 128: 180 is about 0.46 and stays black,
    // while 200 is about 0.58 and turns white.
    EXPECT_EQ(one("gradient_map", edge, rgb(180, 180, 180)), rgb(0, 0, 0));
    EXPECT_EQ(one("gradient_map", edge, rgb(200, 200, 200)), rgb(255, 255, 255));
}
