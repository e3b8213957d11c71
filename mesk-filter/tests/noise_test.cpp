// Noise, clouds and added noise: properties, parameter reading and
// repeatability under a test seed.

#include "filter_test_util.hpp"

#include "mesk/support/rng.hpp"

#include <gtest/gtest.h>

#include <set>

using namespace mesk::filter;
using namespace mesk::filter::testing;

namespace {

// Checks that every pixel is grey and still has src's alpha. Both images must have the same size,
// since src is indexed by img's length.
bool grey_with_alpha_of(const TestImage& img, const TestImage& src) {
    for (std::size_t i = 0; i < img.pixels.size(); i += 4)
        if (img.pixels[i] != img.pixels[i + 1] || img.pixels[i] != img.pixels[i + 2] ||
            img.pixels[i + 3] != src.pixels[i + 3])
            return false;
    return true;
}

// The input is the same seeded noise on each call, so two results of one size differ only through
// the parameters, or through randomness the filter draws itself. Alpha is part of the returned
// bytes.
mesk::PixelBytes pattern(const Json& params, std::uint32_t w = 40, std::uint32_t h = 30) {
    TestImage img = noise(w, h, 1);
    run(img, "noise_pattern", params);
    return img.pixels;
}

}  // namespace

TEST(NoisePattern, EverySettingGivesGreyRepeatableNoise) {
    const char* types[] = {"open_simplex2", "open_simplex2s", "cellular", "perlin", "value_cubic", "value"};
    const char* fractals[] = {"none", "fbm", "ridged", "ping_pong", "domain_warp_progressive", "domain_warp_independent"};
    const char* warps[] = {"none", "open_simplex2", "open_simplex2_reduced", "basic_grid"};
    const char* returns[] = {"cell_value", "nearest", "next_nearest", "average", "difference", "product", "division"};
    const char* distances[] = {"euclidean", "euclidean_sq", "manhattan", "hybrid"};
    for (const char* t : types)
        for (const char* f : fractals)
            for (const char* w : warps) {
                // No test seed is set here, so the repeat below must come from the seed in the
                // parameters.
                const Json p{{"noise_type", t}, {"fractal_type", f}, {"domain_warp_type", w}, {"seed", 7}, {"scale", 6}};
                const TestImage src = noise(24, 16, 1);
                TestImage img = src;
                run(img, "noise_pattern", p);
                ASSERT_TRUE(grey_with_alpha_of(img, src)) << p.dump();
                std::set<std::uint8_t> levels;
                for (std::size_t i = 0; i < img.pixels.size(); i += 4) levels.insert(img.pixels[i]);
                EXPECT_GT(levels.size(), 3u) << p.dump();
                // pattern starts from noise(24, 16, 1) too, so the alpha bytes agree and whole
                // buffers can be compared.
                EXPECT_EQ(img.pixels, pattern(p, 24, 16)) << p.dump();
            }
    for (const char* r : returns)
        for (const char* d : distances) {
            const Json p{{"noise_type", "cellular"}, {"cellular_return_type", r}, {"cellular_distance_function", d}};
            EXPECT_EQ(pattern(p), pattern(p)) << p.dump();
        }
}

TEST(NoisePattern, ParametersReadAsDocumented) {
    const auto base = pattern(Json::object());
    EXPECT_EQ(base, pattern(nullptr));
    EXPECT_EQ(base, pattern({{"seed", 1.5}}));
    EXPECT_EQ(base, pattern({{"seed", 0}, {"scale", 10}, {"noise_type", "perlin"}, {"fractal_octaves", 3.0}}));
    EXPECT_NE(base, pattern({{"seed", -1}}));
    // 4294967297 is 2^32 + 1, so keeping the low 32 bits leaves 1.
    EXPECT_EQ(pattern({{"seed", 4294967297u}}), pattern({{"seed", 1}}));
    // An octave count below one is not raised to one: -2 gives the same picture as 3.
    EXPECT_EQ(pattern({{"fractal_type", "fbm"}, {"fractal_octaves", -2}}),
              pattern({{"fractal_type", "fbm"}, {"fractal_octaves", 3}}));
    EXPECT_EQ(pattern({{"domain_warp_type", "basic_grid"}, {"domain_warp_amplitude", 0}}), base);
    EXPECT_NE(pattern({{"domain_warp_type", "basic_grid"}}), base);
    EXPECT_EQ(pattern({{"scale", 0}}), pattern({{"scale", -3}}));
    // Reverse is the complement.
    const auto rev = pattern({{"reverse", true}});
    // Only red is compared. One level of slack allows for rounding, as the value may be reversed
    // before it becomes a byte.
    for (std::size_t i = 0; i < base.size(); i += 4) EXPECT_NEAR(rev[i], 255 - base[i], 1);
    // Huge octave counts are capped and finish.
    EXPECT_FALSE(pattern({{"fractal_type", "ridged"}, {"fractal_octaves", 2000000000}}).empty());
}

// The Filters panel writes short names; each reads as the setting it names,
// not as white noise or as no setting at all.
TEST(NoisePattern, ThePanelsNamesReadAsTheSettingsTheyName) {
    struct Case {
        const char* key;
        const char* panel;
        const char* same_as;
        // False where the named setting is also what an unrecognised text falls back to, so that
        // comparing with "none" would show nothing.
        bool differs_from_none;  // "distance" is the default return type
    };
    const Case cases[] = {
        {"noise_type", "simplex", "open_simplex2", true},
        {"fractal_type", "domain_warp", "domain_warp_progressive", true},
        {"domain_warp_type", "basic", "basic_grid", true},
        {"domain_warp_type", "general", "open_simplex2", true},
        {"cellular_return_type", "second", "next_nearest", true},
        {"cellular_return_type", "sum", "average", true},
        {"cellular_return_type", "distance", "nearest", false},
    };
    // Cellular noise with a warp gives the return, distance, fractal and warp keys something to
    // act on; each case then replaces one key.
    const Json base{{"noise_type", "cellular"}, {"domain_warp_type", "basic_grid"}, {"seed", 3}, {"scale", 6}};
    auto with = [&](const char* key, const char* value) {
        Json p = base;
        p[key] = value;
        return pattern(p);
    };
    for (const Case& c : cases) {
        const auto panel = with(c.key, c.panel);
        EXPECT_EQ(panel, with(c.key, c.same_as)) << c.panel;
        // Equality alone would also hold if both names were unrecognised and fell to the same
        // default, so the result must differ from "none" too.
        if (c.differs_from_none) EXPECT_NE(panel, with(c.key, "none")) << c.panel;
    }
    // Chebyshev distance is a distance of its own.
    const auto chebyshev = with("cellular_distance_function", "chebyshev");
    // Repeatable first, then unlike the four others, so the name neither gives random output nor
    // falls back to one of them.
    EXPECT_EQ(chebyshev, with("cellular_distance_function", "chebyshev"));
    for (const char* other : {"euclidean", "euclidean_sq", "manhattan", "hybrid"})
        EXPECT_NE(chebyshev, with("cellular_distance_function", other)) << other;
}

TEST(NoisePattern, UnknownTypesGiveWhiteNoise) {
    // One name is only the beginning of a known type, the other a known type with a capital: names
    // must match in full and in case.
    for (const char* t : {"open_simplex", "Perlin"}) {
        const TestImage src = noise(30, 20, 1);
        TestImage a = src, b = src;
        run(a, "noise_pattern", {{"noise_type", t}});
        run(b, "noise_pattern", {{"noise_type", t}});
        EXPECT_TRUE(grey_with_alpha_of(a, src));
        EXPECT_NE(a.pixels, b.pixels) << t;
        mesk::rng::set_test_seed(5);
        // a and b hold different greys by now, so equal results show that the noise depends on the
        // seed and not on the colours it overwrites. The seed is set again before each run because
        // a run uses up random numbers.
        run(a, "noise_pattern", {{"noise_type", t}});
        mesk::rng::set_test_seed(5);
        run(b, "noise_pattern", {{"noise_type", t}});
        // A seed left set would carry over into later tests, such as those expecting two calls to
        // differ.
        mesk::rng::clear_test_seed();
        EXPECT_EQ(a.pixels, b.pixels);
    }
}

TEST(Clouds, OpaqueGreyAndFreshPerCall) {
    TestImage a = noise(32, 24, 2), b = noise(32, 24, 2);
    run(a, "clouds");
    run(b, "clouds");
    EXPECT_NE(a.pixels, b.pixels);
    for (std::size_t i = 0; i < a.pixels.size(); i += 4) {
        ASSERT_EQ(a.pixels[i + 3], 255);
        ASSERT_TRUE(a.pixels[i] == a.pixels[i + 1] && a.pixels[i] == a.pixels[i + 2]);
    }
    for (const Json& p : {Json{{"roughness", 1}}, Json{{"roughness", -1}}, Json{{"roughness", -1e9}}}) {
        mesk::rng::set_test_seed(77);
        run(a, "clouds", p);
        mesk::rng::set_test_seed(77);
        run(b, "clouds", p);
        mesk::rng::clear_test_seed();
        EXPECT_EQ(a.pixels, b.pixels) << p.dump();
    }
    // One octave is plain value noise: bilinear-smooth, so neighbours differ little.
    TestImage smooth = noise(64, 64, 3);
    run(smooth, "clouds", {{"roughness", 1}});
    // No seed is set, so the limit must hold for whatever lattice is drawn. A full swing of 255 at
    // 12 a pixel takes at least 22 pixels.
    for (std::uint32_t x = 1; x < 64; ++x) EXPECT_LE(std::abs(smooth.at(x, 7)[0] - smooth.at(x - 1, 7)[0]), 12);
}

TEST(AddNoise, BoundedPerChannelAndAlphaKept) {
    const TestImage src = noise(40, 30, 4);
    TestImage zero = src;
    EXPECT_FALSE(*run(zero, "add_noise", {{"amount", 0}}));
    // The bounds fit 127.5 times the amount: 0.1 gives 12.75, so at most 13, and 5.0 is held at 1,
    // so at most 128.
    struct Case {
        double amount;
        int bound;
    };
    for (const Case c : {Case{0.1, 13}, Case{5.0, 128}}) {
        TestImage img = src;
        run(img, "add_noise", {{"amount", c.amount}});
        bool r_differs_from_g = false;
        int widest = 0;
        for (std::size_t i = 0; i < img.pixels.size(); i += 4) {
            ASSERT_EQ(img.pixels[i + 3], src.pixels[i + 3]);
            for (int k = 0; k < 3; ++k) {
                const int d = img.pixels[i + k] - src.pixels[i + k];
                ASSERT_LE(std::abs(d), c.bound);
                widest = std::max(widest, std::abs(d));
            }
            if (img.pixels[i] - src.pixels[i] != img.pixels[i + 1] - src.pixels[i + 1]) r_differs_from_g = true;
        }
        EXPECT_TRUE(r_differs_from_g);
        // Integer division makes the floors 9 and 96. Among 3600 samples some must come that near
        // the bound, so a much weaker noise fails.
        EXPECT_GT(widest, c.bound * 3 / 4) << c.amount;
    }
    TestImage a = src, b = src;
    mesk::rng::set_test_seed(8);
    run(a, "add_noise");
    mesk::rng::set_test_seed(8);
    run(b, "add_noise");
    mesk::rng::clear_test_seed();
    EXPECT_EQ(a.pixels, b.pixels);
}
