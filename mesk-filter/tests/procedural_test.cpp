// Generated textures and sky replacement.

#include "filter_test_util.hpp"

#include "mesk/filter/procedural.hpp"
#include "mesk/io/layer_io.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/support/rng.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace mesk::filter;
using namespace mesk::filter::testing;

namespace {

// The seed is set only around the filter run, so equal arguments give equal pixels and no seed
// stays behind for the next test. The input is the same noise for a given size, so differences
// between two textures come from the id, the parameters or the seed.
TestImage texture(const char* id, const Json& params, std::uint64_t seed, std::uint32_t w = 48, std::uint32_t h = 36) {
    TestImage img = noise(w, h, 3);
    mesk::rng::set_test_seed(seed);
    run(img, id, params);
    mesk::rng::clear_test_seed();
    return img;
}

}  // namespace

TEST(Textures, OpaqueExceptRainAndGlassAndFreshPerCall) {
    const char* ids[] = {"texture_clouds", "texture_grass", "texture_sand", "texture_dirt", "texture_water",
                         "texture_rain", "texture_stone", "texture_bricks", "texture_wood_oak", "texture_wood_pine",
                         "texture_wood_dark", "texture_metal_steel", "texture_metal_gold", "texture_metal_copper",
                         "texture_linen", "texture_glass"};
    for (const char* id : ids) {
        const TestImage a = texture(id, Json::object(), 1), b = texture(id, Json::object(), 2);
        EXPECT_EQ(a.pixels, texture(id, Json::object(), 1).pixels) << id;
        EXPECT_EQ(a.pixels, texture(id, nullptr, 1).pixels) << id;
        EXPECT_EQ(a.pixels, texture(id, Json{{"scale", "big"}, {"unknown", 3}}, 1).pixels) << id;
        if (std::string_view(id) != "texture_rain") EXPECT_NE(a.pixels, b.pixels) << id;
        const bool translucent = std::string_view(id) == "texture_rain" || std::string_view(id) == "texture_glass";
        // The input's alpha is random noise, so 255 has to be written by the texture itself. The
        // loop does not run for rain and glass, whose alpha may vary.
        for (std::size_t i = 3; i < a.pixels.size() && !translucent; i += 4) ASSERT_EQ(a.pixels[i], 255) << id;
    }
    const TestImage clouds = texture("texture_clouds", Json::object(), 4);
    for (std::size_t i = 0; i < clouds.pixels.size(); i += 4)
        ASSERT_TRUE(clouds.pixels[i] == clouds.pixels[i + 1] && clouds.pixels[i] == clouds.pixels[i + 2]);
}

TEST(Textures, PresetsGiveTheDefaults) {
    // A preset run gives exactly what the defaults give.
    for (const char* id : {"texture_rain", "texture_bricks", "texture_wood_dark", "texture_glass", "texture_sand"}) {
        const Json preset = texture_preset_params(id);
        // Null parameters also give the defaults, so without this check an id with no preset would
        // pass the comparison below.
        ASSERT_TRUE(preset.is_object()) << id;
        EXPECT_EQ(texture(id, preset, 4).pixels, texture(id, Json::object(), 4).pixels) << id;
    }
    const Json sky = texture_preset_params("sky_replacement");
    // feather has to be a whole number here: the sky test below shows that 3.0 is read as no
    // feather at all.
    EXPECT_TRUE(sky["feather"].is_number_unsigned());
    EXPECT_EQ(sky["sky_path"], "");
    EXPECT_TRUE(texture_preset_params("texture_marble").is_null());
}

TEST(Textures, ValueNoiseMachinery) {
    const ValueNoiseTable t = value_noise_table(9);
    ASSERT_EQ(t.size(), 65536u);
    EXPECT_EQ(t, value_noise_table(9));
    EXPECT_NE(t, value_noise_table(10));
    EXPECT_FLOAT_EQ(value_noise(t, 3, 5), t[5 * 256 + 3]);
    EXPECT_FLOAT_EQ(value_noise(t, 259, 261), t[5 * 256 + 3]);   // the lattice wraps
    EXPECT_FLOAT_EQ(value_noise(t, -1, 0), t[255]);              // -1 is column 255
    // The coordinate is cut towards zero, giving column 0 and fraction -0.5. Smoothing by f * f *
    // (3 - 2f) then gives 0.25 * 4 = 1, so the result is t[1]; rounding down instead would give
    // column 255 and fraction 0.5.
    EXPECT_FLOAT_EQ(value_noise(t, -0.5f, 0), t[0] + (t[1] - t[0]) * (0.25f * 4.0f));  // fraction -0.5 kept
    EXPECT_FLOAT_EQ(fractal_value_noise(t, 3, 5, 1), 0.5f * t[5 * 256 + 3]);
    // The second octave doubles the coordinates and halves the weight: 0.5 at (1, 1), then 0.25 at
    // (2, 2). The sum is not divided by the total weight, which is why one octave alone yields
    // half the table value.
    EXPECT_FLOAT_EQ(fractal_value_noise(t, 1, 1, 2), 0.5f * t[257] + 0.25f * t[2 * 256 + 2]);
    EXPECT_EQ(fractal_value_noise(t, 1.3f, 2.7f, 4000000000u), fractal_value_noise(t, 1.3f, 2.7f, kMaxTextureOctaves));
    // Cells of 10 pixels, 4 across and 3 down, give 12 points, stored row by row as offsets inside
    // their own cell.
    const FeaturePointGrid g = feature_point_grid(10, 4, 3, 5);
    ASSERT_EQ(g.offsets.size(), 12u);
    for (auto [ox, oy] : g.offsets) EXPECT_TRUE(ox >= 0 && ox < 10 && oy >= 0 && oy < 10);
    const auto [f1, f2] = cellular_distances(13, 7, 10, g);
    EXPECT_LE(f1, f2);
    const auto [ox, oy] = g.offsets[0 * 4 + 1];
    // Cell 1 of row 0 starts at x = 10, so this is the position of its point itself and the
    // nearest distance is 0.
    EXPECT_FLOAT_EQ(cellular_distances(10 + ox, oy, 10, g).first, 0.0f);
}

TEST(Textures, WorkedDetails) {
    // Default bricks: one-pixel mortar in the first column and row of each brick.
    const TestImage bricks = texture("texture_bricks", Json::object(), 3, 100, 45);
    auto mortar = [](Rgba c) { return c[0] >= 133 && c[0] <= 145 && c[1] >= 128 && c[2] >= 119; };
    EXPECT_TRUE(mortar(bricks.at(0, 5)));
    EXPECT_TRUE(mortar(bricks.at(40, 5)));
    EXPECT_TRUE(mortar(bricks.at(7, 20)));
    EXPECT_TRUE(mortar(bricks.at(20, 25)));   // odd course shifted by 20
    // Column 40 is a joint in the course above but brick here, as the shift moves the joints to 20
    // and 60.
    EXPECT_FALSE(mortar(bricks.at(40, 25)));
    EXPECT_FALSE(mortar(bricks.at(5, 5)));

    // Linen never drops below 0.7 of its colour.
    const TestImage linen = texture("texture_linen", {{"roughness", 3}}, 5);
    for (std::size_t i = 0; i < linen.pixels.size(); i += 4)
        ASSERT_TRUE(linen.pixels[i] >= 162 && linen.pixels[i + 1] >= 152 && linen.pixels[i + 2] >= 134);

    // Glass alpha between 18 and 213; the tint is clamped.
    const TestImage glass = texture("texture_glass", {{"tint_blue", 7}, {"cell_size", 2}}, 6);
    EXPECT_EQ(glass.pixels, texture("texture_glass", {{"tint_blue", 1}, {"cell_size", 10}}, 6).pixels);
    for (std::size_t i = 3; i < glass.pixels.size(); i += 4) ASSERT_TRUE(glass.pixels[i] >= 18 && glass.pixels[i] <= 213);

    // Woods share their shade: sorting pixels by oak red sorts them by pine red.
    const TestImage oak = texture("texture_wood_oak", Json::object(), 8), pine = texture("texture_wood_pine", Json::object(), 8);
    // Each pixel is compared with the one before it in the buffer. A fall of one level in oak is
    // skipped, as so small a step may be due to rounding; when oak falls from 120 to 118, pine
    // must not rise.
    for (std::size_t i = 4; i < oak.pixels.size(); i += 4)
        if (oak.pixels[i] + 1 < oak.pixels[i - 4]) ASSERT_LE(pine.pixels[i], pine.pixels[i - 4]) << i;

    // Rain: density at or below 0.1 is 0.1; drop length at or below 0.05 is 0.05.
    EXPECT_EQ(texture("texture_rain", {{"density", -4}}, 9).pixels, texture("texture_rain", {{"density", 0.1}}, 9).pixels);
    EXPECT_EQ(texture("texture_rain", {{"drop_len", -1}}, 9).pixels, texture("texture_rain", {{"drop_len", 0.05}}, 9).pixels);
    // Stone: a scale of 0 or below is 0.1; a huge scale is bounded and finishes.
    EXPECT_EQ(texture("texture_stone", {{"scale", 0}}, 9).pixels, texture("texture_stone", {{"scale", 0.1}}, 9).pixels);
    EXPECT_EQ(texture("texture_stone", {{"scale", 1e30}}, 9).pixels.size(), 48u * 36u * 4u);
    // Clouds and grass: roughness -1 gives the base octave count; huge roughness is capped.
    EXPECT_EQ(texture("texture_clouds", {{"roughness", -1}}, 9).pixels, texture("texture_clouds", {{"roughness", 0}}, 9).pixels);
    EXPECT_EQ(texture("texture_grass", {{"roughness", 1e12}}, 9).pixels.size(), 48u * 36u * 4u);
}

// Gives each test a fresh directory with a small sky picture, made in SetUp and deleted in
// TearDown, and a photo in which sky, ground and an isolated blue patch are known pixel by pixel.
class SkyReplacement : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("mesk-sky-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        // A 2 x 1 sky picture: orange on the left, green on the right.
        mesk::protocol::Layer sky;
        sky.width = 2;
        sky.height = 1;
        sky.pixels = {250, 120, 10, 255, 0, 200, 0, 255};
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs without
        // its picture. TearDown still runs.
        ASSERT_TRUE(mesk::io::save_image(sky, dir_ / "sky.png", "png"));
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Sky-blue top rows, a dark ground, and a blue patch inside the ground.
    static TestImage photo() {
        // Alpha is 200 while the sky picture is opaque, so a result shows whether the photo's
        // alpha was kept.
        TestImage img = solid(8, 6, {30, 40, 20, 200});
        for (std::uint32_t y = 0; y < 2; ++y)
            for (std::uint32_t x = 0; x < 8; ++x) img.set(x, y, {90, 150, 230, 200});
        // The patch has exactly the sky's colour, so only its position, with the dark rows 2 and 3
        // in between, can spare it.
        img.set(3, 4, {90, 150, 230, 200});
        return img;
    }

    std::filesystem::path dir_;
};

TEST_F(SkyReplacement, ReplacesTheSkyConnectedToTheTop) {
    TestImage img = photo();
    auto r = run(img, "sky_replacement", {{"sky_path", (dir_ / "sky.png").string()}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_TRUE(*r);
    EXPECT_EQ(img.at(0, 0), (Rgba{250, 120, 10, 200}));
    EXPECT_EQ(img.at(7, 1), (Rgba{0, 200, 0, 200}));
    EXPECT_EQ(img.at(3, 4), (Rgba{90, 150, 230, 200}));  // not connected to the sky
    EXPECT_EQ(img.at(0, 5), (Rgba{30, 40, 20, 200}));

    // Light matching shifts the ground towards the sky's mean colour.
    TestImage lit = photo();
    run(lit, "sky_replacement", {{"sky_path", (dir_ / "sky.png").string()}, {"light_match", true}});
    EXPECT_EQ(lit.at(0, 0), (Rgba{250, 120, 10, 200}));
    EXPECT_NE(lit.at(0, 5), (Rgba{30, 40, 20, 200}));

    // Feathering softens the edge but keeps alpha.
    TestImage soft = photo();
    run(soft, "sky_replacement", {{"sky_path", (dir_ / "sky.png").string()}, {"feather", 1}});
    EXPECT_NE(soft.at(0, 2), (Rgba{30, 40, 20, 200}));
    for (std::size_t i = 3; i < soft.pixels.size(); i += 4) EXPECT_EQ(soft.pixels[i], 200);
    TestImage hard = photo();
    // 3.0 is a floating-point number in JSON and is not taken for a feather width, so the result
    // equals the unfeathered run.
    run(hard, "sky_replacement", {{"sky_path", (dir_ / "sky.png").string()}, {"feather", 3.0}});
    EXPECT_EQ(hard.pixels, img.pixels);
}

TEST_F(SkyReplacement, NoSkyInTheTopRowChangesNothing) {
    TestImage img = solid(5, 4, {0, 0, 0, 255});
    img.set(2, 2, {90, 150, 230, 255});
    // Light matching is on so that a shift of the ground would show up even though no sky is
    // found.
    auto r = run(img, "sky_replacement", {{"sky_path", (dir_ / "sky.png").string()}, {"light_match", true}});
    ASSERT_TRUE(r);
    EXPECT_FALSE(*r);
}

TEST_F(SkyReplacement, UnusablePicturesAreReportedAndChangeNothing) {
    // The temporary stream closes at the end of the statement, so the text is written out before
    // the filter opens the file.
    std::ofstream(dir_ / "junk.png") << "not a picture";
    // Beyond missing and undecodable files there are a directory, which exists but holds no
    // picture data, and a device that never reaches its end, so reading until end of file would
    // not return.
    const std::string cases[] = {"", (dir_ / "missing.png").string(), dir_.string(), (dir_ / "junk.png").string(),
                                 "/dev/zero"};
    for (const std::string& path : cases) {
        TestImage img = photo();
        const auto before = img.pixels;
        auto r = run(img, "sky_replacement", {{"sky_path", path}});
        ASSERT_FALSE(r) << path;
        EXPECT_FALSE(r.error().empty());
        EXPECT_EQ(img.pixels, before);
    }
    TestImage img = photo();
    EXPECT_EQ(run(img, "sky_replacement", {{"sky_path", 5}}).error(), "sky_replacement called without sky_path");
    EXPECT_EQ(run(img, "sky_replacement", nullptr).error(), "sky_replacement called without sky_path");
}
