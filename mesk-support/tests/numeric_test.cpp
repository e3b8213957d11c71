/*
 * Checks conversions and size products at the edges of their types, where plain C++ casts are
 * undefined or products wrap.
 */
#include "mesk/support/numeric.hpp"

#include <gtest/gtest.h>

#include <limits>

TEST(Numeric, SaturatingFloatToInt) {
    struct Case { float in; int32_t i32; uint8_t u8; uint32_t u32; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Fractions are cut towards zero, values past a type's range stop at its nearest end, and NaN
    // gives 0: -1.9 becomes -1 signed but 0 unsigned.
    const Case cases[] = {
        {0.0f, 0, 0, 0},       {1.9f, 1, 1, 1},       {-1.9f, -1, 0, 0},
        {255.5f, 255, 255, 255}, {300.0f, 300, 255, 300}, {nan, 0, 0, 0},
        {inf, std::numeric_limits<int32_t>::max(), 255, std::numeric_limits<uint32_t>::max()},
        {-inf, std::numeric_limits<int32_t>::min(), 0, 0},
        {3e9f, std::numeric_limits<int32_t>::max(), 255, 3000000000u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mesk::saturating_cast<int32_t>(c.in), c.i32) << c.in;
        EXPECT_EQ(mesk::saturating_cast<uint8_t>(c.in), c.u8) << c.in;
        EXPECT_EQ(mesk::saturating_cast<uint32_t>(c.in), c.u32) << c.in;
    }
}

TEST(Numeric, CheckedBufferSizeRefusesOverflowAndLimit) {
    EXPECT_EQ(mesk::checked_buffer_size(800, 600, 4), 800u * 600u * 4u);
    EXPECT_FALSE(mesk::checked_buffer_size(0xFFFFFFFFu, 0xFFFFFFFFu, 4).has_value());
    // The product is 2^82, which wraps to 0 in 64 bits, so a limit test on the wrapped number
    // would let it through.
    EXPECT_FALSE(mesk::checked_buffer_size(1ULL << 40, 1ULL << 40, 4).has_value());
    EXPECT_FALSE(mesk::checked_buffer_size(65536, 65536, 4).has_value());  // 16 GiB > limit
    EXPECT_TRUE(mesk::checked_buffer_size(16384, 16384, 4).has_value());
    // An empty buffer is a valid size of 0, distinct from a refusal.
    EXPECT_EQ(mesk::checked_buffer_size(0, 100, 4), 0u);
}
