/*
 * Feeds argument lists to the command line parser and compares the resulting options or the exact
 * error text. Arguments are read from left to right; a screenshot option takes the operands after
 * it, and what remains may name one file. The usage text is pinned by size and line count, so a
 * change of wording needs new numbers here.
 */
#include "startup/startup_options.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace mesk::ordra_gui;

namespace {

std::expected<StartupOptions, std::string> parse(std::vector<std::string> args) { return StartupOptions::parse(args); }

TEST(UsageText, IsTheFixedTwentyOneLines) {
    std::string_view u = usage_text();
    EXPECT_EQ(u.size(), 851u);
    // Twenty line breaks make twenty-one lines because the last line has none.
    EXPECT_EQ(std::count(u.begin(), u.end(), '\n'), 20);
    EXPECT_EQ(u.substr(0, 29), "Usage: mesk [OPTIONS] [FILE]\n");
    EXPECT_NE(u.back(), '\n');
    // The parser accepts this option, as Successes shows, but the usage text does not list it.
    EXPECT_EQ(u.find("--screenshot-floating"), std::string_view::npos);
}

TEST(StartupOptionsParse, Errors) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // Help does not end parsing, so a bad argument after it is still an error. An empty string
    // counts as a file when it stands alone but as missing when it is an operand. A second
    // screenshot option is refused before its own operands are looked at: --screenshot-welcome
    // lacks its output here, yet the error is about the second operation.
    const Case cases[] = {
        {{"-h", "-x"}, "unknown argument: -x"},
        {{"-x", "-h"}, "unknown argument: -x"},
        {{"a.png", "b.png"}, "only one startup file may be specified"},
        {{"--", "a", "b"}, "only one startup file may be specified"},
        {{"", ""}, "only one startup file may be specified"},
        {{"-"}, "unknown argument: -"},
        {{"--HELP"}, "unknown argument: --HELP"},
        {{"--help=yes"}, "unknown argument: --help=yes"},
        {{"--screenshot"}, "--screenshot requires more arguments"},
        {{"--screenshot", ""}, "--screenshot requires more arguments"},
        {{"--screenshot", "a.png", "--screenshot-welcome"}, "only one screenshot operation may be specified"},
        {{"--screenshot-panel", "Layers"}, "--screenshot-panel requires more arguments"},
        {{"--screenshot-menu", "", "out.png"}, "--screenshot-menu requires more arguments"},
        {{"--help", "x.png", "--bogus"}, "unknown argument: --bogus"},
    };
    for (const Case& c : cases) {
        auto r = parse(c.args);
        // The error may be read just when there is no value, so a wrong success must stop the test
        // here.
        ASSERT_FALSE(r.has_value()) << c.error;
        EXPECT_EQ(r.error(), c.error);
    }
}

TEST(StartupOptionsParse, Successes) {
    auto none = parse({});
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->file);
    EXPECT_FALSE(none->screenshot);
    EXPECT_FALSE(none->help);

    auto help = parse({"--help", "pic.png"});
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->help);
    EXPECT_EQ(*help->file, "pic.png");

    // After the first "--" what follows is a file name, even another "--".
    auto dashes = parse({"--", "-x"});
    ASSERT_TRUE(dashes);
    EXPECT_EQ(*dashes->file, "-x");
    auto twice = parse({"--", "--"});
    ASSERT_TRUE(twice);
    EXPECT_EQ(*twice->file, "--");

    auto empty = parse({""});
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty->file, "");

    // Operands are taken as they are, even when they look like options.
    auto shot = parse({"--screenshot", "--help"});
    ASSERT_TRUE(shot);
    EXPECT_FALSE(shot->help);
    // The whole request is compared, so fields not set here must keep their defaults.
    ScreenshotRequest expected;
    expected.output = "--help";
    EXPECT_EQ(shot->screenshot, expected);

    auto menu = parse({"--screenshot-menu", "File", "out.png", "pic.png"});
    ASSERT_TRUE(menu);
    // Reuses the request from above; output is overwritten and menu added, and the rest must still
    // be default.
    expected.output = "out.png";
    expected.menu = "File";
    EXPECT_EQ(menu->screenshot, expected);
    EXPECT_EQ(*menu->file, "pic.png");

    auto floating = parse({"--screenshot-floating", "Layers", "f.png"});
    ASSERT_TRUE(floating);
    EXPECT_EQ(floating->screenshot->floating_panel, "Layers");
    auto welcome = parse({"--screenshot-welcome", "w.png"});
    ASSERT_TRUE(welcome);
    EXPECT_TRUE(welcome->screenshot->welcome);
    EXPECT_EQ(welcome->screenshot->output, "w.png");
}

}  // namespace
