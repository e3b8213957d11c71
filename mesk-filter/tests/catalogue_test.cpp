// Properties every filter of the catalogue shares: the same bytes on one
// thread and on the pool, and unselected pixels left exactly as they were.

#include "filter_test_util.hpp"

#include "mesk/support/parallel.hpp"

#include <gtest/gtest.h>

using namespace mesk::filter;
using namespace mesk::filter::testing;

namespace {

// Runs one table of filter settings through three checks: a pooled run against a serial one, a
// masked run against a mix of source and full result, and a run on a buffer too small for its
// stated size. Each pass starts from fresh copies of the same picture, so no filter sees another's
// output. Nothing is reseeded between runs, so a row belongs here only if its filter gives the
// same bytes each time it is called.
struct Call {
    const char* id;
    Json params;
};

const std::vector<Call>& calls() {
    // Some ids are listed more than once to exercise separate settings, such as both signs of
    // vibrance and brightness_contrast with and without use_classic. In the nested braces, pairs
    // headed by a string become object members, while pairs of numbers, as in the points of
    // curves, stay arrays.
    static const std::vector<Call> all = {
        {"box_blur", {{"radius", 4}}},
        {"gaussian_blur", {{"radius", 3.5}}},
        {"motion_blur", {{"angle", 33}, {"distance", 9}}},
        {"median_filter", {{"radius", 1}}},
        {"median_filter", {{"radius", 5}}},
        {"box_blur_gamma", {{"radius", 3}}},
        {"gaussian_blur_gamma", {{"radius", 2.5}}},
        {"unsharp_mask", {{"amount", 2}, {"radius", 1.5}}},
        {"levels", {{"shadows", 10}, {"midtones", 40}, {"highlights", 90}}},
        {"levels", {{"shadows_adjust", 30}, {"midtones_adjust", -20}, {"highlights_adjust", 10}}},
        {"curves", {{"points", {{64, 40}, {192, 220}}}}},
        {"exposure", {{"exposure", 0.7}, {"offset", 0.02}, {"gamma_correction", 1.3}}},
        {"gamma_correction", {{"gamma", 1.8}}},
        {"posterize", {{"levels", 5}}},
        {"threshold", {{"min_luminance", 30}, {"max_luminance", 70}}},
        {"brightness_contrast", {{"brightness", 30}, {"contrast", 20}}},
        {"brightness_contrast_ps", {{"brightness", -30}, {"contrast", 40}}},
        {"brightness_contrast", {{"brightness", 30}, {"contrast", 20}, {"use_classic", true}}},
        {"invert", Json::object()},
        {"grayscale", Json::object()},
        {"hue_saturation", {{"hue", 40}, {"saturation", 1.3}, {"lightness", 0.1}}},
        {"vibrance", {{"vibrance", 60}}},
        {"vibrance", {{"vibrance", -40}}},
        {"auto_tone", Json::object()},
        {"auto_color", Json::object()},
        {"auto_contrast", {{"clip_percent", 2}}},
        {"channel_mixer", {{"red_g", 30}, {"blue_constant", -10}}},
        {"black_and_white", {{"tint_b", 120}}},
        {"extract_channel", {{"channel", "blue"}}},
        {"selective_color", {{"reds_cyan", 30}, {"neutrals_black", 20}, {"whites_yellow", -40}}},
        {"gradient_map", {{"stops", {{{"pos", 0.1}, {"r", 0.2}}, {{"pos", 0.8}, {"g", 1}, {"a", 0.4}}}}}},
    };
    return all;
}

// Large enough that the pool splits it into many pieces.
TestImage sample() { return noise(211, 157, 61); }

}  // namespace

TEST(Catalogue, SerialAndParallelRunsGiveTheSameBytes) {
    for (const Call& c : calls()) {
        TestImage parallel = sample(), serial = sample();
        auto a = run(parallel, c.id, c.params);
        // Only the second run is serial. The old state is put back before the checks, so that an
        // early exit cannot leave the switch on and the next row's first run uses the pool again.
        const bool old = mesk::parallel::set_serial(true);
        auto b = run(serial, c.id, c.params);
        mesk::parallel::set_serial(old);
        ASSERT_TRUE(a && b) << c.id;
        // Equal buffers prove something only if the filter did work, hence the demand for a
        // reported change.
        EXPECT_TRUE(*a) << c.id << " " << c.params.dump() << " changed nothing";
        EXPECT_EQ(parallel.pixels, serial.pixels) << c.id << " " << c.params.dump();
    }
}

TEST(Catalogue, EveryFilterHonoursTheSelection) {
    const TestImage src = sample();
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(src.width) * src.height);
    // Stretches of seven pixels, shifted by the row number, are unselected one time in three; of
    // the others, each index divisible by five gets strength 1 and the rest 200. Pixel 3 gives 0
    // and stays out, pixel 8 gives 1 with 8 % 5 = 3 and so 200, and pixel 10 gives 1 with 10 % 5 =
    // 0 and so strength 1.
    for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = (i / 7 + i / src.width) % 3 == 0 ? 0 : (i % 5 == 0 ? 1 : 200);
    for (const Call& c : calls()) {
        TestImage whole = src, masked = src;
        run(whole, c.id, c.params);
        auto r = run(masked, c.id, c.params, mask);
        ASSERT_TRUE(r) << c.id;
        // Both signals are required: the returned flag and the image's own dirty mark.
        EXPECT_TRUE(*r && masked.dirty) << c.id;
        // Filters whose id begins with auto_ are checked only for leaving unselected pixels alone;
        // their unmasked result is not used as a reference. The test goes by prefix, so a new id
        // of that form is exempted as well.
        const bool self_masking = std::string_view(c.id).starts_with("auto_");
        for (std::size_t i = 0; i < mask.size(); ++i) {
            const auto* got = masked.pixels.data() + i * 4;
            if (mask[i] == 0) {
                ASSERT_TRUE(std::equal(got, got + 4, src.pixels.data() + i * 4)) << c.id << " pixel " << i;
            } else if (!self_masking) {
                // Selected pixels take the filter's own result by the
                // selection's strength: mask 1 nearly none of it, 200 most.
                const auto mixed = selection_mix(src.pixels.data() + i * 4, whole.pixels.data() + i * 4, mask[i]);
                // Alpha is compared along with the colours, with one level allowed for rounding.
                for (int k = 0; k < 4; ++k) ASSERT_NEAR(got[k], mixed[k], 1.0) << c.id << " pixel " << i;
            }
        }
    }
}

TEST(Catalogue, BuffersShorterThanTheirSizeAreNotOverrun) {
    // Outside the layer model, but a wrong record must not corrupt memory:
    // the filters that address rows leave it alone, the per-pixel ones work on
    // the whole pixels it has.
    for (const Call& c : calls()) {
        // The picture starts with 12 bytes and is cut to 10, so even its last pixel is incomplete,
        // and only then is it declared 40 by 30. Success is expected from filters that leave it
        // alone too.
        TestImage img = noise(3, 1, 62);
        img.pixels.resize(10);
        img.width = 40;
        img.height = 30;
        auto r = run(img, c.id, c.params);
        ASSERT_TRUE(r) << c.id;
        EXPECT_EQ(img.pixels.size(), 10u) << c.id;
    }
}
