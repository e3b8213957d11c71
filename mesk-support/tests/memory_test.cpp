#include "mesk/support/memory.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace mesk::memory {
namespace {

TEST(MemoryBudget, SizesReadAsPeopleWriteThem) {
    const struct {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {{100, "100 bytes"}, {12 << 10, "12 KiB"}, {512ULL << 20, "512 MiB"},
                 {32000ULL * 32000 * 4, "3.8 GiB"}, {25274499072ULL / 8, "2.9 GiB"}};
    for (const auto& c : cases) EXPECT_EQ(size_text(c.bytes), c.text) << c.bytes;
}

TEST(MemoryBudget, RefusalNamesThePictureItsSizeAndTheAllowance) {
    Budget budget(25274499072ULL / 8);
    const auto huge = budget.charge_pixels(32000, 32000);
    ASSERT_FALSE(huge);
    EXPECT_EQ(huge.error(), "32000 × 32000 pixels need 3.8 GiB; this machine allows 2.9 GiB for one picture");
    EXPECT_EQ(budget.used(), 0u);

    // What was booked before counts in.
    ASSERT_TRUE(budget.charge_layers(10, 8192, 8192));
    const auto more = budget.charge_layers(2, 8192, 8192);
    ASSERT_FALSE(more);
    EXPECT_EQ(more.error(),
              "2 layers of 8192 × 8192 pixels need 512 MiB more, 3.0 GiB in all; this machine allows 2.9 GiB for one "
              "picture");
    EXPECT_EQ(budget.used(), 10ULL * 8192 * 8192 * 4);
    budget.refund(8192ULL * 8192 * 4);
    EXPECT_TRUE(budget.charge_pixels(8192, 8192));
}

TEST(MemoryBudget, SizesBeyondSixtyFourBitsAreRefusedNotWrapped) {
    Budget budget(1ULL << 40);
    EXPECT_FALSE(budget.charge_layers(1ULL << 40, 1ULL << 20, 1ULL << 20));
    EXPECT_FALSE(budget.charge_pixels(~0ULL, ~0ULL, 4));
    EXPECT_EQ(budget.used(), 0u);
    EXPECT_TRUE(budget.charge(1ULL << 40, "the whole allowance"));
    EXPECT_FALSE(budget.charge(1, "one byte more"));
}

TEST(MemoryBudget, OnePictureMayTakeAnEighthOfTheMachine) {
    EXPECT_EQ(picture_budget_bytes(), machine_memory_bytes() / 8);
}

}  // namespace
}  // namespace mesk::memory
