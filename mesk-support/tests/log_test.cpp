/*
 * Checks filter parsing, line formatting, colour choice and capture. The filter and format tests
 * pass text in and compare the result, so they touch no global logger state. The capture test
 * instead sets the global filter with init and reads it back through the free function enabled, so
 * its steps depend on their order.
 */
#include "mesk/support/log.hpp"

#include <gtest/gtest.h>

using namespace mesk::log;

TEST(LogFilter, DirectivesPickTheMostSpecificTarget) {
    // The longest matching target decides: stroke_cache falls under both the trace and the warn
    // directive, and warn applies. The bare level covers targets that no directive names, such as
    // mesk_filter.
    Filter f = parse_filter("error,mesk_engine_api=trace,mesk_engine_api::stroke_cache=warn");
    EXPECT_TRUE(f.enabled(Level::Error, "mesk_filter"));
    EXPECT_FALSE(f.enabled(Level::Warn, "mesk_filter"));
    EXPECT_TRUE(f.enabled(Level::Trace, "mesk_engine_api::partial_composite"));
    EXPECT_FALSE(f.enabled(Level::Info, "mesk_engine_api::stroke_cache"));
    EXPECT_TRUE(f.enabled(Level::Warn, "mesk_engine_api::stroke_cache"));
    // A prefix must end at a module boundary.
    EXPECT_FALSE(f.enabled(Level::Trace, "mesk_engine_api_extra"));
    EXPECT_EQ(f.max_level(), Level::Trace);
}

TEST(LogFilter, BareTargetAdmitsEverythingAndBadDirectivesAreSkipped) {
    std::vector<std::string> warnings;
    // Of the four comma-separated pieces just mesk is usable; bogus=loud, info= and "a b" give one
    // warning apiece, hence three.
    Filter f = parse_filter("mesk, bogus=loud ,info=,a b", &warnings);
    EXPECT_TRUE(f.enabled(Level::Trace, "mesk"));
    EXPECT_FALSE(f.enabled(Level::Error, "other"));
    EXPECT_EQ(warnings.size(), 3u);
}

TEST(LogFilter, DefaultFilterAndRegexPart) {
    Filter def = parse_filter("error");
    EXPECT_EQ(def.max_level(), Level::Error);
    Filter f = parse_filter("info/START");
    EXPECT_EQ(f.message_regex, "START");
    EXPECT_TRUE(f.enabled(Level::Info, "anything"));
    EXPECT_TRUE(parse_filter("off").directives.size() == 1);
    EXPECT_FALSE(parse_filter("off").enabled(Level::Error, "x"));
}

TEST(LogFormat, LineLayoutPadsLevelAndIndentsContinuations) {
    EXPECT_EQ(format_line(Level::Info, "mesk", "Starting", "2026-01-02T03:04:05Z", false),
              "[2026-01-02T03:04:05Z INFO  mesk] Starting\n");
    // Continuation lines get four spaces, while the level is padded to five characters, so ERROR
    // needs no filling.
    EXPECT_EQ(format_line(Level::Error, "t", "a\nb\nc", "T", false), "[T ERROR t] a\n    b\n    c\n");
    EXPECT_NE(format_line(Level::Warn, "t", "x", "T", true).find("\x1b["), std::string::npos);
}

TEST(LogFormat, ColorStyleIsExactMatchOnly) {
    EXPECT_EQ(parse_color_style(nullptr), ColorStyle::Auto);
    EXPECT_EQ(parse_color_style("always"), ColorStyle::Always);
    EXPECT_EQ(parse_color_style("never"), ColorStyle::Never);
    EXPECT_EQ(parse_color_style("Always"), ColorStyle::Auto);
    EXPECT_EQ(parse_color_style("NEVER"), ColorStyle::Auto);
}

TEST(LogCapture, CapturesRecordsWhateverTheFilter) {
    init("off", ColorStyle::Never);
    EXPECT_FALSE(enabled(Level::Error, "x"));
    {
        // The inner block ends the capture before the last check, which shows the off filter in
        // force again.
        Capture cap;
        info("mesk_test", "value {}", 42);
        EXPECT_TRUE(cap.contains("value 42"));
        ASSERT_EQ(cap.records().size(), 1u);
        EXPECT_EQ(cap.records()[0].target, "mesk_test");
    }
    EXPECT_FALSE(enabled(Level::Error, "x"));
}
