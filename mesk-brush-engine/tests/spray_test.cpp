#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mesk/brush_engine/spray.hpp"
#include "mesk/support/rng.hpp"

using namespace mesk::brush_engine;

namespace {

float centre_weight(const SprayStamp& s) {
    for (const auto& e : s)
        if (e.dx == 0 && e.dy == 0) return e.weight;
    return -1.0f;
}

}  // namespace

TEST(SprayKey, QuantisesSizeAndHardness) {
    struct Case {
        float size, hardness;
        unsigned q, h;
    };
    const Case cases[] = {{0.75f, 0.5f, 3, 10}, {1.0f, 0.0f, 4, 0},   {1000.0f, 2.0f, 2048, 20},
                          {512.0f, 1.0f, 2048, 20}, {-3.0f, -1.0f, 0, 0}, {3.25f, 0.26f, 13, 5}};
    for (const Case& c : cases) {
        const SprayKey k = spray_key(c.size, c.hardness);
        EXPECT_EQ(k.size_quarters, c.q) << c.size;
        EXPECT_EQ(k.hardness_twentieths, c.h) << c.hardness;
    }
}

TEST(SprayStampShape, SmallParticlesArePixelsOrCrosses) {
    // 0.75 and 1.0 px: a single pixel at 0.3 + 0.7 g.
    for (float size : {0.75f, 1.0f}) {
        const SprayStamp s = build_spray_stamp(spray_key(size, 0.5f));
        ASSERT_EQ(s.size(), 1u);
        EXPECT_FLOAT_EQ(s[0].weight, 0.3f + 0.7f * 0.5f);
    }
    // 1.25 px adds the eight neighbours at 30 percent, in row order.
    const SprayStamp s = build_spray_stamp(spray_key(1.25f, 1.0f));
    ASSERT_EQ(s.size(), 9u);
    EXPECT_FLOAT_EQ(s[0].weight, 1.0f);
    EXPECT_EQ(s[1].dx, -1);
    EXPECT_EQ(s[1].dy, -1);
    EXPECT_EQ(s[8].dx, 1);
    EXPECT_EQ(s[8].dy, 1);
    for (std::size_t i = 1; i < s.size(); ++i) EXPECT_FLOAT_EQ(s[i].weight, 0.3f);
}

TEST(SprayStampShape, DiscsFadeBySoftness) {
    // 3.25 px: a disc of radius 1.625 (offsets up to 2 on each axis).
    const SprayStamp disc = build_spray_stamp(spray_key(3.25f, 1.0f));
    for (const auto& e : disc) {
        EXPECT_LE(e.dx * e.dx + e.dy * e.dy, 1.625f * 1.625f);
        EXPECT_FLOAT_EQ(e.weight, 1.0f);  // hard: flat
    }
    EXPECT_EQ(disc.size(), 9u);  // (0,0), 4 at 1, 4 at sqrt 2; 2 is beyond 1.625

    // Soft 20 px: full weight inside radius 5, linear fade to the edge at 10.
    const SprayStamp soft = build_spray_stamp(spray_key(20.0f, 0.0f));
    for (const auto& e : soft) {
        const float d = std::sqrt(static_cast<float>(e.dx * e.dx + e.dy * e.dy));
        ASSERT_LE(d, 10.0f);
        if (d <= 5.0f) EXPECT_FLOAT_EQ(e.weight, 1.0f);
        else EXPECT_NEAR(e.weight, 1.0f - (d - 5.0f) / 5.0f, 1e-5f);
    }
    // 1000 px uses the largest key: a disc of diameter 512.
    const SprayStamp huge = build_spray_stamp(spray_key(1000.0f, 1.0f));
    int max_dx = 0;
    for (const auto& e : huge) max_dx = std::max(max_dx, e.dx);
    EXPECT_EQ(max_dx, 256);
    EXPECT_FLOAT_EQ(centre_weight(huge), 1.0f);
}

TEST(SprayStampCache, SharesFootprintsAndKeepsWorkingWhenFull) {
    const auto a = spray_stamp(spray_key(6.0f, 0.5f));
    const auto b = spray_stamp(spray_key(6.0f, 0.5f));
    EXPECT_EQ(a.get(), b.get());
    // Fill the cache past its limit; later keys are still built correctly.
    for (unsigned q = 1; q < 200; ++q) spray_stamp(SprayKey{static_cast<std::uint16_t>(q), 7});
    EXPECT_EQ(spray_stamp_cache_size(), 128u);
    const SprayKey late{static_cast<std::uint16_t>(300), 20};
    const auto x = spray_stamp(late);
    const auto y = spray_stamp(late);
    EXPECT_NE(x.get(), y.get());  // not cached
    EXPECT_EQ(x->size(), build_spray_stamp(late).size());
    EXPECT_EQ(spray_stamp_cache_size(), 128u);

    std::vector<std::uint8_t> px(64 * 64 * 4, 0);
    stamp_spray(Canvas{px, 64, 64, nullptr}, 32, 32, 20, 75.0f, 200, 1.0f, 0xFF0000FFu, 1.0f, 1.0f, false);
    int painted = 0;
    for (std::size_t i = 3; i < px.size(); i += 4) painted += px[i] != 0;
    EXPECT_GT(painted, 0);
}

TEST(StampSpray, ParticlesStayInTheDiscAndCapAtAThousand) {
    mesk::rng::set_test_seed(11);
    const std::uint32_t w = 200, h = 200;
    std::vector<std::uint8_t> px(w * h * 4, 0);
    // Pixel-sized particles at full strength: every particle lands one full pixel.
    stamp_spray(Canvas{px, w, h, nullptr}, 100, 100, 60, 1.0f, 5000, 1.0f, 0xFF00FF00u, 1.0f, 1.0f, false);
    int painted = 0, left = 0;
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint8_t* p = &px[(y * w + x) * 4];
            if (p[3] == 0) continue;
            ++painted;
            left += x < 100;
            const float dx = static_cast<float>(x) - 100.0f, dy = static_cast<float>(y) - 100.0f;
            EXPECT_LE(std::sqrt(dx * dx + dy * dy), 60.5f);
            EXPECT_EQ(p[3], 255);
            EXPECT_EQ(p[1], 255);
        }
    }
    // At most 1000 particles; overlaps make a few fewer pixels.
    EXPECT_LE(painted, 1000);
    EXPECT_GT(painted, 850);
    EXPECT_NEAR(static_cast<double>(left) / painted, 0.5, 0.08);
    mesk::rng::clear_test_seed();
}

TEST(StampSpray, AlphaIsTruncatedAndEraseRemoves) {
    mesk::rng::set_test_seed(3);
    std::vector<std::uint8_t> px(4 * 4 * 4, 0);
    // Weight 0.3 + 0.7 x 0 = 0.3 at half opacity: 255 x 0.15 = 38.25 -> 38.
    stamp_spray(Canvas{px, 4, 4, nullptr}, 1.5f, 1.5f, 0.01f, 1.0f, 1, 1.0f, 0xFFFFFFFFu, 0.5f, 0.0f, false);
    int hit = 0;
    for (std::size_t i = 3; i < px.size(); i += 4)
        if (px[i]) {
            EXPECT_EQ(px[i], 38);
            ++hit;
        }
    EXPECT_EQ(hit, 1);
    std::vector<std::uint8_t> full(4 * 4 * 4, 200);
    stamp_spray(Canvas{full, 4, 4, nullptr}, 1.5f, 1.5f, 0.01f, 1.0f, 1, 1.0f, 0xFFFFFFFFu, 1.0f, 1.0f, true);
    int erased = 0;
    for (std::size_t i = 3; i < full.size(); i += 4) erased += full[i] == 0;
    EXPECT_EQ(erased, 1);
    mesk::rng::clear_test_seed();
}

TEST(StampSpray, ParticleCentreOutsideSelectionPaintsNothing) {
    mesk::rng::set_test_seed(5);
    const std::uint32_t w = 40, h = 40;
    // Only column 20 selected; big particles centred anywhere else must not reach it.
    Bytes sel(w * h, 0);
    for (std::uint32_t y = 0; y < h; ++y) sel[y * w + 20] = 255;
    std::vector<std::uint8_t> px(w * h * 4, 0);
    stamp_spray(Canvas{px, w, h, &sel}, 20, 20, 15, 9.0f, 1000, 1.0f, 0xFF0000FFu, 1.0f, 1.0f, false);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            if (x != 20) EXPECT_EQ(px[(y * w + x) * 4 + 3], 0);
    // A selection shorter than the layer blocks particle centres beyond its end.
    Bytes short_sel(w * 10, 255);
    std::vector<std::uint8_t> px2(w * h * 4, 0);
    stamp_spray(Canvas{px2, w, h, &short_sel}, 20, 30, 5, 1.0f, 500, 1.0f, 0xFF0000FFu, 1.0f, 1.0f, false);
    for (std::size_t i = 3; i < px2.size(); i += 4) EXPECT_EQ(px2[i], 0);
    mesk::rng::clear_test_seed();
}
