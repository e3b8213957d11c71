#include <gtest/gtest.h>

#include "mesk/script/parser.hpp"
#include "test_util.hpp"

using namespace mesk::script;
using namespace mesk::script::parser;
using mesk::script::testing::only;

TEST(Limits, CountsAtTheCapPassAndAboveFailWithTheLine) {
    const ScriptLimits lim;
    const auto at = [](std::string_view fmt_line, std::uint64_t n) {
        std::string s(fmt_line);
        s.replace(s.find('@'), 1, std::to_string(n));
        return s;
    };
    const struct {
        const char* line;  // "@" is replaced by the count
        std::uint64_t cap;
        const char* what;
    } cases[] = {
        {"scatter @ 0,0", lim.max_scatter_count, "scatter count"},
        {"bezier 0,0 1,1 2,2 3,3 @", lim.max_bezier_steps, "bezier step count"},
        {"gradient 0,0 800,600 #000000 #FFFFFF @", lim.max_gradient_bands, "gradient step count"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(parse_script(std::string("# x\n") + at(c.line, c.cap)).has_value()) << c.line;
        auto r = parse_script(std::string("# x\n") + at(c.line, c.cap + 1));
        ASSERT_FALSE(r.has_value()) << c.line;
        EXPECT_EQ(r.error(), "Line 2: " + std::string(c.what) + " " + std::to_string(c.cap + 1) +
                                 " exceeds the limit of " + std::to_string(c.cap));
        EXPECT_EQ(error_line_number(r.error()), 2u);
    }
    // Counts written as huge values or infinity are refused, not attempted.
    EXPECT_FALSE(parse_script("scatter inf 0,0").has_value());
    EXPECT_FALSE(parse_script("bezier 0,0 1,1 2,2 3,3 1e30").has_value());
}

TEST(Limits, RepeatCount) {
    const ScriptLimits lim;
    EXPECT_TRUE(parse_script("repeat " + std::to_string(lim.max_repeat_count) + " {\n}").has_value());
    auto r = parse_script("layer A\nrepeat 1e19 {\ncircle 1,1\n}");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "Line 2: repeat count 9999999980506447872 exceeds the limit of 100000");
    // A huge count without a block is still the missing-brace error.
    EXPECT_EQ(parse_script("repeat 1e19").error(),
              "Line 1: repeat without { block not supported; use repeat N { ... }");
}

TEST(Limits, TotalsOfCommandsPointsAndLoopWork) {
    ScriptLimits lim;
    lim.max_commands = 50;
    lim.max_points = 1000;
    lim.max_loop_steps = 300;

    // 49 commands and the closing message fit; one more does not.
    std::string fits;
    for (int i = 0; i < 49; ++i) fits += "layer L\n";
    EXPECT_TRUE(parse_script(fits, lim).has_value());
    auto over = parse_script(fits + "layer L\n", lim);
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error(), "Line 50: script generates more than 50 commands");

    auto pts = parse_script("scatter 600 0,0\nscatter 400 0,0\nscatter 1 0,0", lim);
    ASSERT_FALSE(pts.has_value());
    EXPECT_EQ(pts.error(), "Line 3: script generates more than 1000 points");

    // Loop work counts the lines run and the variables each iteration copies,
    // so a loop that produces nothing is bounded too.
    EXPECT_TRUE(parse_script("repeat 100 {\nvar a 1\n}", lim).has_value());  // 100 x (1 + 0 + 1)
    EXPECT_TRUE(parse_script("repeat 100 {\nvar a 1\nvar b 2\n}", lim).has_value());  // 100 x 3: the whole budget
    auto heavy = parse_script("var a 1\nvar b 1\nrepeat 100 {\nvar c 1\n}", lim);
    ASSERT_FALSE(heavy.has_value());
    EXPECT_EQ(heavy.error(), "Line 3: script loops run more than 300 steps");

    // Inside a loop the totals name the block line that crossed them.
    auto looped = parse_script("repeat 100 {\nlayer L\n}", lim);
    ASSERT_FALSE(looped.has_value());
    EXPECT_EQ(looped.error(), "Line 2: script generates more than 50 commands");
}

TEST(Limits, DefaultsBoundAHostileLoop) {
    // A loop of full-size gradients hits the command total instead of exhausting memory.
    auto r = parse_script("repeat 100000 {\ngradient 0,0 800,600 #000000 #FFFFFF 10000\n}");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "Line 2: script generates more than 250000 commands");
}
