#include "filter_test_util.hpp"

#include "../src/watched_for.hpp"

#include "mesk/protocol/layer.hpp"
#include "mesk/support/log.hpp"
#include "mesk/support/progress.hpp"

#include <gtest/gtest.h>

#include <atomic>

using namespace mesk::filter;
using namespace mesk::filter::testing;

TEST(Dispatch, IdsOutsideTheCatalogueAreRefusedWithTheTextPassed) {
    for (std::string id : {"Box_Blur", "box_blur ", "box_blu", "gaussian", "", "Clouds", "dehaze ", "texture_brick"}) {
        TestImage img = noise(4, 3, 1);
        const auto before = img.pixels;
        auto r = run(img, id, {{"radius", 1}});
        ASSERT_FALSE(r) << id;
        EXPECT_EQ(r.error(), "Unknown filter: " + id);
        EXPECT_EQ(img.pixels, before);
        EXPECT_FALSE(img.dirty);
    }
}

TEST(Dispatch, MaskOfTheWrongLengthIsRefusedBeforeTheIdIsLookedAt) {
    for (std::string id : {"box_blur", "no_such_filter", "auto_tone"}) {
        TestImage img = noise(4, 3, 2);
        const auto before = img.pixels;
        std::vector<std::uint8_t> mask(11, 255);
        auto r = run(img, id, Json::object(), mask);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), "malformed filter mask: expected 12 bytes, got 11");
        EXPECT_EQ(img.pixels, before);
        EXPECT_FALSE(img.dirty);
    }
    TestImage img = noise(4, 3, 2);
    std::vector<std::uint8_t> mask(13, 255);
    EXPECT_EQ(run(img, "invert", Json::object(), mask).error(), "malformed filter mask: expected 12 bytes, got 13");
}

// Unselected pixels come back whole, fully selected ones are the filter's,
// and a partly selected one mixes the two by the mask byte.
TEST(Dispatch, UnselectedPixelsComeBackAndPartlySelectedOnesMix) {
    TestImage plain = noise(4, 3, 3);
    TestImage masked = plain;
    const auto before = plain.pixels;
    ASSERT_TRUE(run(plain, "invert").value());
    std::vector<std::uint8_t> mask = {0, 1, 255, 0, 7, 0, 0, 128, 0, 0, 0, 1};
    auto r = run(masked, "invert", Json::object(), mask);
    ASSERT_TRUE(r.value());
    EXPECT_TRUE(masked.dirty);
    for (std::size_t i = 0; i < 12 * 4; ++i) {
        const unsigned m = mask[i / 4];
        EXPECT_NEAR(masked.pixels[i], (before[i] * (255.0 - m) + plain.pixels[i] * double(m)) / 255.0, 0.5)
            << "byte " << i;
    }
}

TEST(Dispatch, NothingChangedLeavesTheDirtyFlagAlone) {
    TestImage img = noise(4, 3, 4);
    std::vector<std::uint8_t> none(12, 0);
    auto r = run(img, "invert", Json::object(), none);
    ASSERT_TRUE(r);
    EXPECT_FALSE(*r);
    EXPECT_FALSE(img.dirty);

    auto z = run(img, "box_blur", {{"radius", 0}});
    ASSERT_TRUE(z);
    EXPECT_FALSE(*z);
    EXPECT_FALSE(img.dirty);

    img.dirty = true;  // a flag set earlier is not cleared
    EXPECT_FALSE(run(img, "box_blur", {{"radius", 0}}).value());
    EXPECT_TRUE(img.dirty);
}

TEST(Dispatch, AliasAndNonObjectParameters) {
    const Json p = {{"brightness", 40}, {"contrast", -20}};
    TestImage a = noise(9, 7, 5), b = a;
    run(a, "brightness_contrast", p);
    run(b, "brightness_contrast_ps", p);
    EXPECT_EQ(a.pixels, b.pixels);

    // A list, null, a number or a text as the parameter value: every key takes its default.
    TestImage ref = noise(9, 7, 6);
    run(ref, "gaussian_blur", Json::object());
    for (const Json& params : {Json::array({1, 2}), Json(nullptr), Json(5), Json("radius")}) {
        TestImage img = noise(9, 7, 6);
        run(img, "gaussian_blur", params);
        EXPECT_EQ(img.pixels, ref.pixels) << params.dump();
    }
}

TEST(Dispatch, SelfMaskingFiltersReportThroughTheDispatcher) {
    TestImage img = row({{50, 50, 50, 255}, {100, 100, 100, 255}, {200, 200, 200, 255}});
    std::vector<std::uint8_t> mask = {255, 0, 255};
    auto r = run(img, "auto_contrast", Json::object(), mask);
    ASSERT_TRUE(r.value());
    EXPECT_TRUE(img.dirty);
    EXPECT_EQ(img.at(0, 0), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(img.at(1, 0), (Rgba{100, 100, 100, 255}));
    EXPECT_EQ(img.at(2, 0), (Rgba{255, 255, 255, 255}));

    TestImage flat = row({{50, 50, 50, 255}});
    EXPECT_FALSE(run(flat, "auto_tone").value());
    EXPECT_FALSE(flat.dirty);
}

TEST(Dispatch, OrLogWarnsOnceAndMarksTheLayerDirty) {
    mesk::log::Capture capture;
    TestImage img = noise(4, 3, 7);
    const auto before = img.pixels;
    apply_filter_or_log(img.view(), img.dirty, "Invert", Json::object());
    EXPECT_EQ(img.pixels, before);
    EXPECT_TRUE(img.dirty);
    auto records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, mesk::log::Level::Warn);
    EXPECT_EQ(records[0].target, "mesk_filter");
    EXPECT_EQ(records[0].message, "Unknown filter: Invert");

    TestImage ok = noise(4, 3, 7);
    apply_filter_or_log(ok.view(), ok.dirty, "invert", Json::object());
    EXPECT_NE(ok.pixels, before);
    EXPECT_TRUE(ok.dirty);
    EXPECT_EQ(capture.records().size(), 1u);
}

TEST(Dispatch, LayerRecordsAreFilteredInPlace) {
    mesk::protocol::Layer layer;
    TestImage src = noise(5, 4, 8);
    layer.pixels = src.pixels;
    layer.width = 5;
    layer.height = 4;
    layer.dirty = false;
    std::vector<std::uint8_t> mask(20, 0);
    EXPECT_FALSE(apply_filter(layer, "invert", Json::object(), mask).value());
    EXPECT_FALSE(layer.dirty);
    mask[3] = 255;
    EXPECT_TRUE(apply_filter(layer, "invert", Json::object(), mask).value());
    EXPECT_TRUE(layer.dirty);
    EXPECT_EQ(layer.pixels[12], 255 - src.pixels[12]);
    EXPECT_EQ(layer.pixels[16], src.pixels[16]);

    layer.dirty = false;
    apply_filter_or_log(layer, "nope", Json::object());
    EXPECT_TRUE(layer.dirty);
}

// A stop asked for while a filter runs is seen between bands of its loops:
// the bands not yet begun are skipped, so the work ends unfinished, and the
// dispatcher answers that it stopped with the pixels as they were. Work that
// nobody watches runs whole.
TEST(Dispatch, AStopSkipsTheRestOfTheLoopAndLeavesThePixelsAsTheyWere) {
    constexpr std::size_t kRows = 4096;
    for (const bool watched : {false, true}) {
        SCOPED_TRACE(watched);
        mesk::progress::Control control;
        std::optional<mesk::progress::Scope> scope;
        if (watched) scope.emplace(control);
        std::atomic<std::size_t> rows{0};
        detail::watched_for(0, kRows, [&](std::size_t b, std::size_t e) {
            control.request_stop();  // Cancel, pressed once the first band runs
            rows += e - b;
        });
        if (watched) EXPECT_LT(rows.load(), kRows);
        else EXPECT_EQ(rows.load(), kRows);
    }

    // A plain filter, one that masks itself and a conversion.
    for (const char* id : {"gaussian_blur", "auto_contrast", "reduce_colors", "cmyk"}) {
        SCOPED_TRACE(id);
        TestImage img = noise(64, 48, 3);
        const auto before = img.pixels;
        mesk::progress::Control control;
        mesk::progress::Scope scope(control);
        control.request_stop();
        auto r = run(img, id, {{"radius", 4}, {"colors", 4}});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), mesk::progress::kStoppedText);
        EXPECT_EQ(img.pixels, before);
        EXPECT_FALSE(img.dirty);
    }
}

// Watched work reports the bands it has done, so the bar moves while a filter
// runs: within a loop the fraction only grows, a loop given a stage fills just
// that stage, and every filter, of one pass or several, ends at the whole.
TEST(Dispatch, FiltersReportTheirBandsAsTheyGo) {
    mesk::progress::Control control;
    const mesk::progress::Scope scope(control);
    std::vector<double> seen;
    std::mutex lock;
    {
        const mesk::progress::Stage first(0.0, 0.5);
        detail::watched_for(0, 64, [&](std::size_t, std::size_t) {
            const std::lock_guard guard(lock);
            seen.push_back(control.fraction());
        });
    }
    EXPECT_DOUBLE_EQ(control.fraction(), 0.5);
    ASSERT_FALSE(seen.empty());
    EXPECT_LT(*std::ranges::min_element(seen), 0.5);

    for (const bool opaque : {true, false})
        for (const char* id : {"gaussian_blur", "gaussian_blur_gamma", "unsharp_mask", "invert", "auto_contrast"}) {
            SCOPED_TRACE(std::string(id) + (opaque ? " opaque" : " transparent"));
            TestImage img = noise(96, 64, 5);
            if (opaque)
                for (std::size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
            mesk::progress::Control filter_control;
            const mesk::progress::Scope filter_scope(filter_control);
            ASSERT_TRUE(run(img, id, {{"radius", 3}}));
            EXPECT_DOUBLE_EQ(filter_control.fraction(), 1.0);
        }
}
