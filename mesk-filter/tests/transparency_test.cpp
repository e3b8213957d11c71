// Every filter on a layer with transparent areas: a stroke on a transparent
// layer comes out the same whatever colour its transparent pixels hide. The
// hidden colour is no part of the picture, so it must never show, neither
// mixed into the stroke's edge nor made visible.

#include "filter_test_util.hpp"

#include "mesk/io/codec.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

using namespace mesk::filter;
using namespace mesk::filter::testing;

namespace {

constexpr std::uint32_t W = 40, H = 30;

// A diagonal stroke of one colour with a soft edge, a half-transparent patch
// of another, and transparent pixels around them that hide `hidden`.
TestImage stroke_layer(Rgba hidden) {
    TestImage img = solid(W, H, hidden);
    for (std::uint32_t y = 0; y < H; ++y)
        for (std::uint32_t x = 0; x < W; ++x) {
            const int d = std::abs(static_cast<int>(x) - static_cast<int>(y) - 5);
            if (d <= 4) img.set(x, y, {200, 60, 40, 255});
            else if (d == 5) img.set(x, y, {200, 60, 40, 120});
            else if (d == 6) img.set(x, y, {200, 60, 40, 30});
            if (x >= 30 && y >= 4 && y < 12) img.set(x, y, {40, 90, 210, 128});
        }
    return img;
}

// A sky picture for "sky_replacement", written once.
std::string sky_picture() {
    static const std::string path = [] {
        const auto file = std::filesystem::temp_directory_path() / "mesk-filter-transparency-sky.png";
        std::vector<std::uint8_t> px(16 * 16 * 4);
        for (std::size_t i = 0; i < px.size(); i += 4) px[i] = 90, px[i + 1] = 160, px[i + 2] = 240, px[i + 3] = 255;
        auto bytes = mesk::io::encode_picture(px.data(), 16, 16, mesk::io::ImageFormat::Png);
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        return file.string();
    }();
    return path;
}

struct Call {
    const char* id;
    Json params;
};

// Every id of the catalogue, with parameters that make it act.
std::vector<Call> calls() {
    return {
        {"box_blur", {{"radius", 3}}},
        {"gaussian_blur", {{"radius", 2.5}}},
        {"motion_blur", {{"angle", 30}, {"distance", 8}}},
        {"median_filter", {{"radius", 1}}},
        {"median_filter", {{"radius", 5}}},
        {"box_blur_gamma", {{"radius", 3}}},
        {"gaussian_blur_gamma", {{"radius", 2.5}}},
        {"unsharp_mask", {{"amount", 2}, {"radius", 2}}},
        {"levels", {{"shadows", 10}, {"midtones", 40}, {"highlights", 90}}},
        {"curves", {{"points", {{64, 40}, {192, 220}}}}},
        {"exposure", {{"exposure", 0.7}}},
        {"gamma_correction", {{"gamma", 1.8}}},
        {"posterize", {{"levels", 5}}},
        {"threshold", {{"min_luminance", 30}, {"max_luminance", 70}}},
        {"brightness_contrast", {{"brightness", 30}, {"contrast", 20}}},
        {"brightness_contrast_ps", {{"brightness", -30}, {"contrast", 40}}},
        {"invert", Json::object()},
        {"grayscale", Json::object()},
        {"hue_saturation", {{"hue", 40}, {"saturation", 1.3}, {"lightness", 0.1}}},
        {"vibrance", {{"vibrance", 60}}},
        {"auto_tone", Json::object()},
        {"auto_color", Json::object()},
        {"auto_contrast", {{"clip_percent", 2}}},
        {"channel_mixer", {{"red_g", 30}, {"blue_constant", -10}}},
        {"black_and_white", {{"tint_b", 120}}},
        {"extract_channel", {{"channel", "red"}}},
        {"extract_channel", {{"channel", "alpha"}}},
        {"selective_color", {{"reds_cyan", 30}, {"neutrals_black", 20}}},
        {"gradient_map", Json::object()},
        {"gradient_map", {{"stops", {{{"pos", 0.1}, {"r", 0.2}}, {{"pos", 0.8}, {"g", 1}, {"a", 0.4}}}}}},
        {"noise_pattern", Json::object()},
        {"clouds", Json::object()},
        {"add_noise", {{"amount", 0.3}}},
        {"cmyk", Json::object()},
        {"bitmap", Json::object()},
        {"indexed", Json::object()},
        {"reduce_colors", {{"colors", 4}}},
        {"mosaic", {{"size", 6}}},
        {"oil_paint", {{"radius", 3}}},
        {"crystallize", {{"size", 6}}},
        {"border", {{"size", 3}}},
        {"emboss", Json::object()},
        {"sharpen", Json::object()},
        {"find_edges", Json::object()},
        {"pinch", {{"amount", 0.8}}},
        {"twirl", {{"angle", 90}}},
        {"dehaze", {{"strength", 80}}},
        {"texture_clouds", Json::object()},
        {"texture_rain", Json::object()},
        {"texture_glass", Json::object()},
        {"texture_bricks", Json::object()},
        {"sky_replacement", {{"sky_path", sky_picture()}, {"light_match", true}, {"feather", 2}}},
    };
}

// The run with the thread's generator reseeded, so random filters repeat.
void seeded(TestImage& img, const Call& c, Mask mask = std::nullopt) {
    mesk::rng::set_test_seed(7);
    auto r = run(img, c.id, c.params, mask);
    mesk::rng::clear_test_seed();
    ASSERT_TRUE(r) << c.id << ": " << r.error();
}

// The pixels as they show: alpha, and the colour only where alpha is not 0.
void expect_same_picture(const TestImage& a, const TestImage& b, const std::string& what) {
    for (std::uint32_t y = 0; y < H; ++y)
        for (std::uint32_t x = 0; x < W; ++x) {
            const Rgba p = a.at(x, y), q = b.at(x, y);
            ASSERT_EQ(p[3], q[3]) << what << ": alpha at " << x << "," << y;
            if (p[3] == 0) continue;
            ASSERT_EQ(p, q) << what << ": colour at " << x << "," << y << " (alpha " << int(p[3]) << ")";
        }
}

}  // namespace

TEST(TransparentLayers, NoFilterBringsInTheColourHiddenUnderTransparency) {
    std::vector<std::uint8_t> feather(std::size_t{W} * H);
    for (std::size_t i = 0; i < feather.size(); ++i) feather[i] = static_cast<std::uint8_t>((i % W) * 255 / (W - 1));
    for (const Call& c : calls()) {
        const std::string what = std::string(c.id) + " " + c.params.dump();
        TestImage black = stroke_layer({0, 0, 0, 0}), cyan = stroke_layer({0, 255, 255, 0});
        seeded(black, c);
        seeded(cyan, c);
        expect_same_picture(black, cyan, what);
        // Under a feathered selection the filtered pixels mix with the
        // unfiltered ones: the hidden colour stays out there too.
        TestImage black_sel = stroke_layer({0, 0, 0, 0}), cyan_sel = stroke_layer({0, 255, 255, 0});
        seeded(black_sel, c, feather);
        seeded(cyan_sel, c, feather);
        expect_same_picture(black_sel, cyan_sel, what + " under a feathered selection");
    }
}

// The stroke's own colour stays inside it: blurring and sharpening a flat
// stroke on a transparent layer give no rim of another colour along its edge.
TEST(TransparentLayers, AFlatStrokeKeepsItsColourUpToItsEdge) {
    for (const Call& c : {Call{"box_blur", {{"radius", 3}}}, Call{"gaussian_blur", {{"radius", 2.5}}},
                          Call{"motion_blur", {{"distance", 8}}}, Call{"unsharp_mask", {{"amount", 2}, {"radius", 2}}},
                          Call{"median_filter", {{"radius", 2}}}, Call{"mosaic", {{"size", 6}}},
                          Call{"oil_paint", {{"radius", 3}}}, Call{"sharpen", Json::object()},
                          Call{"emboss", Json::object()}, Call{"pinch", {{"amount", 0.8}}},
                          Call{"twirl", {{"angle", 90}}}}) {
        TestImage img = solid(W, H, {255, 255, 255, 0});
        for (std::uint32_t y = 8; y < 22; ++y)
            for (std::uint32_t x = 10; x < 30; ++x) img.set(x, y, {200, 60, 40, 255});
        seeded(img, c);
        for (std::uint32_t y = 0; y < H; ++y)
            for (std::uint32_t x = 0; x < W; ++x) {
                const Rgba p = img.at(x, y);
                if (p[3] == 0) continue;
                ASSERT_NEAR(p[0], 200, 1) << c.id << " at " << x << "," << y;
                ASSERT_NEAR(p[1], 60, 1) << c.id << " at " << x << "," << y;
                ASSERT_NEAR(p[2], 40, 1) << c.id << " at " << x << "," << y;
            }
    }
}

// What is transparent stays so: a filter reworks the picture where the layer
// shows (and may spread it a little, as a blur does), but no colour filter
// makes the empty part of a layer opaque. Only the filters that render new
// content over the whole layer (noise, clouds, textures) and the frame that
// "border" paints cover it.
TEST(TransparentLayers, NoFilterMakesTheEmptyPartOfALayerShow) {
    const std::set<std::string> painting = {"noise_pattern", "clouds",        "texture_clouds",
                                            "texture_rain",  "texture_glass", "texture_bricks"};
    for (const Call& c : calls()) {
        if (painting.contains(c.id)) continue;
        const std::string what = std::string(c.id) + " " + c.params.dump();
        TestImage img = stroke_layer({0, 0, 0, 0});
        seeded(img, c);
        // The empty corner, well away from the stroke and from the layer's edges.
        for (std::uint32_t y = 21; y < 27; ++y)
            for (std::uint32_t x = 4; x < 9; ++x)
                ASSERT_EQ(img.at(x, y)[3], 0) << what << ": alpha at " << x << "," << y;
    }
}

// Sharpening reworks the colour where the layer shows and leaves its outline
// alone: a soft edge stays soft, a faint speck stays faint, and a
// half-transparent patch gets no opaque rim nor a lighter or darker one.
TEST(TransparentLayers, SharpeningKeepsEachPixelsAlpha) {
    for (const Call& c : {Call{"sharpen", Json::object()}, Call{"unsharp_mask", {{"amount", 2}, {"radius", 2}}}}) {
        TestImage img = stroke_layer({0, 0, 0, 0});
        img.set(14, 28, {90, 90, 90, 50});
        for (std::uint32_t y = 18; y < 27; ++y)
            for (std::uint32_t x = 1; x < 9; ++x) img.set(x, y, {40, 90, 210, 128});
        const TestImage before = img;
        seeded(img, c);
        for (std::uint32_t y = 0; y < H; ++y)
            for (std::uint32_t x = 0; x < W; ++x)
                ASSERT_EQ(img.at(x, y)[3], before.at(x, y)[3]) << c.id << ": alpha at " << x << "," << y;
        for (std::uint32_t y = 18; y < 27; ++y)
            for (std::uint32_t x = 1; x < 9; ++x)
                ASSERT_EQ(img.at(x, y), (Rgba{40, 90, 210, 128})) << c.id << ": the patch at " << x << "," << y;
    }
}
