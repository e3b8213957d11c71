#include "mesk/support/text.hpp"

#include <gtest/gtest.h>

using namespace mesk::text;

TEST(Text, Utf8ValidationAndLossyDecoding) {
    EXPECT_TRUE(is_valid_utf8("h\xC3\xA9llo \xF0\x9F\x8E\xA8"));
    EXPECT_FALSE(is_valid_utf8("\xC3"));          // truncated
    EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));      // overlong
    EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));  // surrogate
    EXPECT_EQ(from_utf8_lossy(std::string_view("a\xFF" "b")), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(char_count("h\xC3\xA9"), 2u);
}

TEST(Text, TrimUsesUnicodeWhiteSpace) {
    EXPECT_EQ(trim("  x y \t\n"), "x y");
    EXPECT_EQ(trim("\xE3\x80\x80x\xC2\xA0"), "x");  // ideographic space, no-break space
    EXPECT_EQ(trim("   "), "");
    EXPECT_EQ(trim("\xE2\x80\x8Bx"), "\xE2\x80\x8Bx");  // zero-width space is not White_Space
}

TEST(Text, CaseMapping) {
    EXPECT_EQ(to_lower("\xC3\x89T\xC3\x89"), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(to_upper("stra\xC3\x9F" "e"), "STRASSE");
    EXPECT_EQ(ascii_lower("PNG.\xC3\x89"), "png.\xC3\x89");
}
