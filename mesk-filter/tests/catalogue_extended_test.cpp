// The noise, colour-mode, reduction, stylize, distort, dehaze and texture
// filters through the dispatcher: every id is known, the pool gives the same
// bytes as one thread, unselected pixels stay, and short buffers are safe.

#include "filter_test_util.hpp"

#include "mesk/support/parallel.hpp"
#include "mesk/support/rng.hpp"

#include <gtest/gtest.h>

using namespace mesk::filter;
using namespace mesk::filter::testing;

namespace {

// Feeds a shared table of filter ids and JSON settings to run() on noise pictures and judges the
// outcome by raw RGBA bytes, the dirty flag and the error text. An id may stand in several rows
// with different settings, so a test walks rows rather than ids. Comparisons go through
// seeded_run, which starts both runs of a pair from the same random state. The serial switch is
// shared by the whole process, so the test that sets it puts it back within each pass.
struct Call {
    const char* id;
    Json params;
};

// Built on first use and handed out by reference, so the tests walk the same rows. A new row must
// visibly alter sample() with its settings: the serial test demands that the filter reports a
// change, and a neutral setting would fail there.
const std::vector<Call>& calls() {
    static const std::vector<Call> all = {
        {"noise_pattern", Json::object()},
        {"noise_pattern", {{"noise_type", "cellular"}, {"fractal_type", "fbm"}, {"domain_warp_type", "basic_grid"}}},
        {"clouds", {{"scale", 3}}},
        {"add_noise", {{"amount", 0.3}}},
        {"bitmap", {{"threshold", 100}}},
        {"indexed", {{"colors", 8}}},
        {"indexed", {{"colors", 8}, {"dither", true}, {"palette", "web"}}},
        {"reduce_colors", {{"colors", 5}, {"palette", "perceptual"}}},
        {"mosaic", {{"size", 5}}},
        {"oil_paint", {{"radius", 2}}},
        {"crystallize", {{"size", 6}}},
        {"border", {{"size", 7}, {"color", {255, 0, 0}}}},
        {"emboss", Json::object()},
        {"sharpen", Json::object()},
        {"find_edges", Json::object()},
        {"pinch", {{"amount", 0.7}}},
        {"twirl", {{"angle", 120}}},
        {"dehaze", {{"strength", 80}}},
        {"texture_clouds", Json::object()},
        {"texture_grass", Json::object()},
        {"texture_sand", {{"angle_deg", 30}}},
        {"texture_dirt", {{"darkness", 0.4}}},
        {"texture_water", {{"depth", 0.5}}},
        {"texture_rain", {{"density", 0.9}}},
        {"texture_stone", {{"scale", 4}}},
        {"texture_bricks", Json::object()},
        {"texture_wood_oak", Json::object()},
        {"texture_wood_pine", Json::object()},
        {"texture_wood_dark", Json::object()},
        {"texture_metal_steel", Json::object()},
        {"texture_metal_gold", {{"angle_deg", 90}}},
        {"texture_metal_copper", Json::object()},
        {"texture_linen", Json::object()},
        {"texture_glass", Json::object()},
    };
    return all;
}

// Noise lifted off black, so that dehaze finds haze to remove.
TestImage sample() {
    // Colour bytes are squeezed from 0..255 into 100..255 while every fourth byte, the alpha,
    // keeps its noise. The product is taken in int before the division, so nothing wraps: 0 gives
    // 100, 128 gives 100 + 77 = 177, and 255 gives 255.
    TestImage img = noise(97, 73, 17);
    for (std::size_t i = 0; i < img.pixels.size(); ++i)
        if (i % 4 != 3) img.pixels[i] = static_cast<std::uint8_t>(100 + img.pixels[i] * 155 / 255);
    return img;
}

// Runs with the thread's generator reseeded, so random filters repeat.
std::expected<bool, std::string> seeded_run(TestImage& img, const Call& c, Mask mask = std::nullopt) {
    // The seed is set anew for each run, not once per test. Otherwise the second run of a pair
    // would carry on from where the first left the generator, and a random filter would differ
    // without any fault of threading or masking. The result is held in r so that the seed is
    // cleared before returning.
    mesk::rng::set_test_seed(99);
    auto r = run(img, c.id, c.params, mask);
    mesk::rng::clear_test_seed();
    return r;
}

}  // namespace

TEST(CatalogueExtended, EveryIdOfTheCatalogueIsServed) {
    // This list is kept apart from calls() and holds ids only, so each filter also has to cope
    // with having no settings at all. An id added to the dispatcher must be added here by hand to
    // be covered.
    const char* ids[] = {
        "box_blur", "gaussian_blur", "motion_blur", "median_filter", "box_blur_gamma", "gaussian_blur_gamma",
        "unsharp_mask", "levels", "curves", "exposure", "gamma_correction", "posterize", "threshold",
        "brightness_contrast", "brightness_contrast_ps", "invert", "grayscale", "hue_saturation", "vibrance",
        "auto_tone", "auto_color", "auto_contrast", "channel_mixer", "black_and_white", "extract_channel",
        "selective_color", "gradient_map", "noise_pattern", "clouds", "add_noise", "cmyk", "bitmap", "indexed",
        "reduce_colors", "mosaic", "oil_paint", "crystallize", "border", "emboss", "sharpen", "find_edges",
        "pinch", "twirl", "dehaze", "texture_clouds", "texture_grass", "texture_sand", "texture_dirt",
        "texture_water", "texture_rain", "texture_stone", "texture_bricks", "texture_wood_oak",
        "texture_wood_pine", "texture_wood_dark", "texture_metal_steel", "texture_metal_gold",
        "texture_metal_copper", "texture_linen", "texture_glass", "sky_replacement"};
    for (const char* id : ids) {
        TestImage img = noise(9, 7, 3);
        auto r = run(img, id);
        // The view makes == compare the text; two plain char pointers would be compared by
        // address.
        if (std::string_view(id) == "sky_replacement") {
            // Without a picture it refuses, with its own text.
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error(), "sky_replacement called without sky_path");
        } else {
            // The streamed message is evaluated only when the check fails, which matters because
            // error() may not be read from a result that holds a value.
            EXPECT_TRUE(r) << id << ": " << r.error();
        }
    }
}

TEST(CatalogueExtended, SerialAndParallelRunsGiveTheSameBytes) {
    for (const Call& c : calls()) {
        TestImage parallel = sample(), serial = sample();
        auto a = seeded_run(parallel, c);
        // set_serial returns the former state. It is restored before the assertions, since a
        // failed ASSERT leaves the test at once and would keep later tests on one thread.
        const bool old = mesk::parallel::set_serial(true);
        auto b = seeded_run(serial, c);
        mesk::parallel::set_serial(old);
        ASSERT_TRUE(a && b) << c.id;
        // Without this check a filter that did nothing would pass, because two untouched copies of
        // the sample are equal too. The assertion above guards the dereference.
        EXPECT_TRUE(*a) << c.id << " " << c.params.dump() << " changed nothing";
        EXPECT_EQ(parallel.pixels, serial.pixels) << c.id << " " << c.params.dump();
    }
}

// Unselected pixels stay; a partly selected one (a feathered edge) mixes the
// filtered and the old pixel by the selection's strength, so a mask byte of 1
// changes almost nothing.
TEST(CatalogueExtended, EveryFilterHonoursTheSelectionByItsStrength) {
    const TestImage src = sample();
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(src.width) * src.height);
    const std::uint8_t strengths[] = {0, 1, 90, 255};
    // Runs of five pixels share a strength, and the row number shifts the pattern so that it does
    // not line up in columns. With a width of 97, pixel 7 gives 1 + 0 = 1 and so strength 1; pixel
    // 100, in the second row, gives 20 + 1 = 21, and 21 % 4 = 1 picks strength 1 again.
    for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = strengths[(i / 5 + i / src.width) % 4];
    for (const Call& c : calls()) {
        TestImage whole = src, masked = src;
        // The unmasked run is the reference for the mix below, and it has to use the same seed as
        // the masked one.
        seeded_run(whole, c);
        auto r = seeded_run(masked, c, mask);
        ASSERT_TRUE(r) << c.id;
        EXPECT_TRUE(masked.dirty) << c.id;
        // Its palette comes from the selected pixels alone, so the whole
        // layer's result is no reference for it.
        const bool own_palette = std::string_view(c.id) == "reduce_colors";
        for (std::size_t i = 0; i < mask.size(); ++i) {
            const auto* got = masked.pixels.data() + i * 4;
            const auto* old = src.pixels.data() + i * 4;
            // This comes before the own_palette skip, so reduce_colors is still held to leaving
            // unselected pixels alone, alpha included.
            if (mask[i] == 0) {
                ASSERT_TRUE(std::equal(got, got + 4, old)) << c.id << " pixel " << i;
                continue;
            }
            if (own_palette) continue;
            // The expected value is worked out from the untouched source and the full result; one
            // level of tolerance per channel absorbs different rounding.
            const auto mixed = selection_mix(old, whole.pixels.data() + i * 4, mask[i]);
            for (int k = 0; k < 4; ++k)
                ASSERT_NEAR(got[k], mixed[k], 1.0) << c.id << " pixel " << i << " mask " << int(mask[i]);
        }
    }
}

TEST(CatalogueExtended, BuffersShorterThanTheirSizeAreNotOverrun) {
    for (const Call& c : calls()) {
        TestImage img = noise(3, 1, 62);
        // Ten bytes are two whole pixels and half of a third, while the size claimed below would
        // need 40 * 30 * 4 = 4800. A loop bounded by width and height alone would run far past the
        // end.
        img.pixels.resize(10);
        img.width = 40;
        img.height = 30;
        auto r = run(img, c.id, c.params);
        ASSERT_TRUE(r) << c.id;
        // The call must succeed and must not resize the buffer to fit the claimed size. The pixel
        // values are left open, so no seed is needed.
        EXPECT_EQ(img.pixels.size(), 10u) << c.id;
    }
}

TEST(CatalogueExtended, ConversionErrorsComeBackAsTheirOwnTexts) {
    TestImage img = noise(4, 3, 5);
    // One copy serves both refusals: after two failed calls the pixels must still match it and the
    // dirty flag must be unset, so the palette name has to be rejected before anything is written.
    const TestImage before = img;
    auto r = run(img, "indexed", {{"palette", "greyscale"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "unknown indexed palette: greyscale");
    // The message gives the name in lower case, "Fancy" becoming "fancy", so it does not echo the
    // caller's spelling.
    r = run(img, "reduce_colors", {{"palette", "Fancy"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "unknown reduce_colors palette: fancy");
    EXPECT_EQ(img.pixels, before.pixels);
    EXPECT_FALSE(img.dirty);
}
