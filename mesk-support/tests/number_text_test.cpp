/*
 * Checks number reading and writing through tables of exact results. Reading takes the whole text
 * or gives nothing, so stray spaces and half-written exponents fail, while writing gives the
 * shortest digits without an exponent.
 */
#include "mesk/support/number_text.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace mesk::number_text;

TEST(NumberText, StrictDecimalParsing) {
    struct Case { const char* in; std::optional<double> out; };
    const Case cases[] = {
        {"1", 1.0}, {"-2.5", -2.5}, {"+3", 3.0}, {".5", 0.5}, {"5.", 5.0}, {"1e3", 1000.0}, {"1E-2", 0.01},
        {"", std::nullopt}, {".", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt},
        {"0x10", std::nullopt}, {"1e", std::nullopt}, {"--1", std::nullopt}, {"1.2.3", std::nullopt},
    };
    // Comparing optionals checks both the value and the refusal in one step.
    for (const auto& c : cases) EXPECT_EQ(parse_f64(c.in), c.out) << c.in;
    EXPECT_TRUE(std::isinf(*parse_f64("-Infinity")));
    EXPECT_TRUE(std::isnan(*parse_f32("NAN")));
    // A number too large for a float is still well formed, so it reads as infinity instead of
    // nothing.
    EXPECT_TRUE(std::isinf(*parse_f32("1e60")));
}

TEST(NumberText, ShortestPlainFloats) {
    EXPECT_EQ(format_f32_plain(10.0f), "10");
    EXPECT_EQ(format_f32_plain(-12.5f), "-12.5");
    EXPECT_EQ(format_f32_plain(0.1f), "0.1");
    // The sign of negative zero is kept in the text.
    EXPECT_EQ(format_f32_plain(-0.0f), "-0");
    EXPECT_EQ(format_f32_plain(1e10f), "10000000000");
    EXPECT_EQ(format_f32_plain(1.5e-7f), "0.00000015");
    EXPECT_EQ(format_f32_plain(1e30f), "1000000000000000000000000000000");
    EXPECT_EQ(format_f32_plain(100.0f), "100");
    EXPECT_EQ(format_f32_plain(0.0f), "0");
    EXPECT_EQ(format_f32_plain(123.456f), "123.456");
}
