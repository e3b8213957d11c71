// The storage of canvas-sized masks: given back, prepared ahead, and taken
// again by new_mask, always as a mask of zeros.
#include "mesk/selection/mask_pool.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace mesk::selection;

namespace {

constexpr std::uint32_t kSide = 2048;  // a 4 MiB mask
constexpr std::size_t kBytes = std::size_t{kSide} * kSide;

bool all_zero(const SelectionMask& m) {
    return std::all_of(m.begin(), m.end(), [](std::uint8_t v) { return v == 0; });
}

class MaskPool : public ::testing::Test {
protected:
    void SetUp() override { release_pooled_masks(); }
    void TearDown() override { release_pooled_masks(); }
};

}  // namespace

TEST_F(MaskPool, AGivenBackMaskIsTheNextMaskOfItsSizeClearedToZeros) {
    auto used = new_mask(kSide, kSide);
    ASSERT_TRUE(used);
    std::fill(used->begin(), used->end(), 255);
    const std::uint8_t* storage = used->data();
    recycle_mask(std::move(*used));
    EXPECT_TRUE(used->empty());
    EXPECT_EQ(pooled_mask_bytes(), kBytes);

    auto next = new_mask(kSide, kSide);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->data(), storage);
    EXPECT_EQ(next->size(), kBytes);
    EXPECT_TRUE(all_zero(*next));
    EXPECT_EQ(pooled_mask_bytes(), 0u);
}

TEST_F(MaskPool, KeptBuffersAreBoundedAndOnlyFitWhereLittleIsWasted) {
    // Small masks are not kept; of three large ones the two newest stay.
    recycle_mask(SelectionMask(4096, 1));
    EXPECT_EQ(pooled_mask_bytes(), 0u);
    for (int i = 0; i < 3; ++i) recycle_mask(SelectionMask(kBytes, 7));
    EXPECT_EQ(pooled_mask_bytes(), 2 * kBytes);
    // A mask of less than half a kept buffer is made fresh, leaving it kept.
    auto small = new_mask(kSide / 2, kSide / 2);
    ASSERT_TRUE(small);
    EXPECT_EQ(pooled_mask_bytes(), 2 * kBytes);
    EXPECT_TRUE(all_zero(*small));
    // A mask a little smaller than a kept buffer takes it.
    auto near = new_mask(kSide, kSide - 16);
    ASSERT_TRUE(near);
    EXPECT_EQ(near->size(), std::size_t{kSide} * (kSide - 16));
    EXPECT_TRUE(all_zero(*near));
    EXPECT_EQ(pooled_mask_bytes(), kBytes);
    // A buffer larger than the whole bound is never held.
    SelectionMask huge;
    huge.reserve(std::size_t{65} << 20);
    recycle_mask(std::move(huge));
    EXPECT_EQ(pooled_mask_bytes(), kBytes);
}

TEST_F(MaskPool, APreparedMaskIsReadyForTheNextMaskOfThatCanvas) {
    prepare_mask(kSide, kSide);
    // The buffer is made on a thread of its own; the pool holds it once made.
    for (int i = 0; i < 2000 && pooled_mask_bytes() < kBytes; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(pooled_mask_bytes(), kBytes);
    // Already there: asking again makes nothing more, at once.
    prepare_mask(kSide, kSide);
    EXPECT_EQ(pooled_mask_bytes(), kBytes);
    auto mask = new_mask(kSide, kSide);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->size(), kBytes);
    EXPECT_TRUE(all_zero(*mask));
    EXPECT_EQ(pooled_mask_bytes(), 0u);
}
