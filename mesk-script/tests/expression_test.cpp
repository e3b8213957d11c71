/*
 * Checks the expression layer under the script parser: evaluation of a text, the coordinate and
 * point helpers that use it, and the conversion of a float to a count. Tables pair a text with its
 * exact value or exact error, so a change of wording fails as surely as a change of arithmetic.
 * Points come out as fractions of an 800 by 600 canvas.
 */
#include "mesk/script/expression.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mesk::script;
using namespace mesk::script::parser;

namespace {

Variables vars_x5() { return Variables{{"x", 5.0f}}; }

}  // namespace

// A text that is one plain number may carry a sign and an exponent, so 1e3 and +5 pass here while
// 1e3+1 and 2*+5 fail below. Inner spaces do not separate numbers: 1 0 is 10. 16777217 is 2^24 +
// 1, which a 32-bit float cannot hold, so it rounds to 16777216.
TEST(Expression, ValuesFollowF32ArithmeticAndPrecedence) {
    const struct {
        const char* text;
        float value;
    } cases[] = {
        {"42", 42}, {"+5", 5}, {"-5", -5}, {".5", 0.5f}, {"5.", 5}, {"1e3", 1000}, {"2.5E-1", 0.25f},
        {"2+3*4", 14}, {"(2+3)*4", 20}, {"10/4", 2.5f}, {"10-2-3", 5}, {"2--3", 5}, {"-(2+3)", -5},
        {"--2", 2}, {"-2*3", -6}, {"1/0.001", 1.0f / 0.001f}, {"$x", 5}, {"$[x]", 5}, {"2*$x", 10}, {"1+$[x]", 6},
        {"$x*2", 10}, {"$x+1", 6}, {"$[x]*2", 10}, {"$x/2-$x", -2.5f}, {"1 0", 10}, {" 7 ", 7}, {"0.1+0.2", 0.1f + 0.2f}, {"16777217", 16777216.0f},
    };
    const auto vars = vars_x5();
    for (const auto& c : cases) {
        auto r = eval_expression(c.text, vars);
        ASSERT_TRUE(r.has_value()) << c.text << ": " << r.error();
        EXPECT_EQ(*r, c.value) << c.text;
    }
    EXPECT_EQ(*eval_expression("inf", vars), std::numeric_limits<float>::infinity());
    EXPECT_EQ(*eval_expression("-Infinity", vars), -std::numeric_limits<float>::infinity());
    // NaN is unequal even to itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(*eval_expression("NaN", vars)));
}

// A divisor very near zero counts as zero: 0.00000000001 is refused, while 0.001 divides in the
// test above. Nothing may follow a finished expression, so 2(3) is an error, not a product.
TEST(Expression, ErrorsNameTheFault) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "empty expression"},
        {"   ", "empty expression"},
        {"1/0", "division by zero"},
        {"1/0.00000000001", "division by zero"},
        {"$y*2", "undefined variable 'y'"},
        {"2)3", "unexpected token RParen"},
        {"2(3)", "unexpected token LParen"},
        {"(1+2))", "unexpected token RParen"},
        {"$[x]3", "unexpected token Num"},
        {"$y", "undefined variable 'y'"},
        {"1+$y", "undefined variable 'y'"},
        {"$", "undefined variable ''"},
        {"1e3+1", "unexpected character 'e' in expression"},
        {"1.2.3", "invalid number '1.2.3'"},
        {".", "invalid number '.'"},
        {"abc", "unexpected character 'a' in expression"},
        {"3,4", "unexpected character ',' in expression"},
        {"2^3", "unexpected character '^' in expression"},
        {"2\xC3\xA9", "unexpected character '\xC3\xA9' in expression"},
        {"(1+2", "missing closing parenthesis"},
        {"1+", "unexpected end of expression"},
        {"*2", "unexpected token Mul"},
        {"()", "unexpected token RParen"},
        {"2*+5", "unexpected token Plus"},
        {"1/", "unexpected end of expression"},
    };
    const auto vars = vars_x5();
    for (const auto& c : cases) {
        auto r = eval_expression(c.text, vars);
        ASSERT_FALSE(r.has_value()) << c.text;
        EXPECT_EQ(r.error(), c.error) << c.text;
    }
}

// The whole text after $ is tried as a name before an operator ends it: $x+1 gives 40, not 5 + 1.
// No variable is called x*2, so $x*2 falls back to 5 * 2 = 10.
TEST(Expression, AVariableNamedWithOperatorsIsStillFoundWhole) {
    const Variables vars{{"x", 5.0f}, {"x+1", 40.0f}};
    EXPECT_EQ(*eval_expression("$x+1", vars), 40.0f);
    EXPECT_EQ(*eval_expression("$x*2", vars), 10.0f);
}

TEST(Expression, VariableNamesAreUnicodeAlphanumeric) {
    const Variables vars{{"h\xC3\xB6he", 3.0f}, {"a_1", 2.0f}};
    EXPECT_EQ(*eval_expression("1+$h\xC3\xB6he", vars), 4.0f);
    EXPECT_EQ(*eval_expression("2*$[a_1]", vars), 4.0f);
}

// Both parentheses and minus signs nest, so a long run of either must be refused before the call
// stack runs out.
TEST(Expression, DeepNestingIsRefusedWithoutCrashing) {
    const std::string deep = std::string(200000, '(') + "1";
    auto r = eval_expression(deep, {});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "expression nested too deeply");
    auto neg = eval_expression(std::string(200000, '-') + "1", {});
    EXPECT_FALSE(neg.has_value());
    // Ordinary nesting is fine.
    EXPECT_EQ(*eval_expression(std::string(50, '(') + "1" + std::string(50, ')'), {}), 1.0f);
}

// The value is divided by the extent, then clamped to 0..1: 900 / 800 = 1.125 becomes 1. NaN comes
// through the clamp unchanged, so a caller has to test for it.
TEST(Coordinates, NormaliseAndClamp) {
    const Variables none;
    EXPECT_EQ(*normalize_coordinate("400", 800, none), 0.5f);
    EXPECT_EQ(*normalize_coordinate("-10", 800, none), 0.0f);
    EXPECT_EQ(*normalize_coordinate("900", 800, none), 1.0f);
    EXPECT_EQ(*normalize_coordinate("300", 600, none), 0.5f);
    EXPECT_TRUE(std::isnan(*normalize_coordinate("nan", 800, none)));
    EXPECT_EQ(normalize_coordinate("q", 800, none).error(), "unexpected character 'q' in expression");
}

TEST(Coordinates, PointTokens) {
    const Variables none;
    // x is divided by 800 and y by 600. A token of the wrong shape fills the {} of the template; a
    // fault inside a coordinate keeps the expression's own message.
    const auto p = parse_point_token("400,300", none, "invalid bezier point {}");
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(*p, (Point{0.5f, 0.5f}));
    EXPECT_EQ(parse_point_token("400;300", none, "invalid bezier point {}").error(), "invalid bezier point 400;300");
    EXPECT_EQ(parse_point_token("1,2,3", none, "invalid triangle point {}").error(), "invalid triangle point 1,2,3");
    EXPECT_EQ(parse_point_token("400,y", none, "invalid bezier point {}").error(),
              "unexpected character 'y' in expression");
    EXPECT_EQ(parse_point_token("400,", none, "invalid bezier point {}").error(), "empty expression");
    // x is evaluated before y.
    EXPECT_EQ(parse_point_token("$a,$b", none, "invalid bezier point {}").error(), "undefined variable 'a'");
}

// C++ leaves the cast of NaN, -2 or 1e30 to an unsigned integer undefined, so these need an answer
// of their own. Saturating keeps a huge count huge for later limit checks.
TEST(Counts, TruncateAndSaturate) {
    EXPECT_EQ(to_count(3.9f), 3u);
    EXPECT_EQ(to_count(-2.0f), 0u);
    EXPECT_EQ(to_count(std::nanf("")), 0u);
    EXPECT_EQ(to_count(1e30f), std::numeric_limits<std::uint64_t>::max());
}
