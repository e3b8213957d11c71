/*
 * Checks UTF-8 decoding, trimming, case mapping and character classes on small literal strings.
 * Non-ASCII text is written as byte escapes, so the tests control the exact bytes, malformed ones
 * included. The last test also runs the decoder's result back through the encoder.
 */
#include "mesk/support/text.hpp"

#include <gtest/gtest.h>

using namespace mesk::text;

TEST(Text, Utf8ValidationAndLossyDecoding) {
    EXPECT_TRUE(is_valid_utf8("h\xC3\xA9llo \xF0\x9F\x8E\xA8"));
    EXPECT_FALSE(is_valid_utf8("\xC3"));          // truncated
    EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));      // overlong
    EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));  // surrogate
    // The literal is split because a hex escape takes every hex digit that follows, and b is one.
    // The single bad byte becomes U+FFFD, three bytes in UTF-8.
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
    // One letter can map to two, so upper-casing may change the length of the text.
    EXPECT_EQ(to_upper("stra\xC3\x9F" "e"), "STRASSE");
    // The ASCII version leaves bytes outside ASCII as they are, unlike to_lower above.
    EXPECT_EQ(ascii_lower("PNG.\xC3\x89"), "png.\xC3\x89");
}

TEST(Text, AlphanumericCoversLettersAndNumbersOfEveryScript) {
    // Number forms count too, not just decimal digits: the superscript two and the Roman numeral
    // eight are in this list, while the check mark in the next one is a symbol.
    for (char32_t cp : {U'a', U'Z', U'7', U'\u00E9', U'\u0416', U'\u00B2', U'\u2167', U'\u4E2D'})
        EXPECT_TRUE(is_alphanumeric(cp)) << static_cast<unsigned>(cp);
    for (char32_t cp : {U' ', U'.', U'-', U'_', U'/', U'\u00A0', U'\u2014', U'\u2713'})
        EXPECT_FALSE(is_alphanumeric(cp)) << static_cast<unsigned>(cp);
}

TEST(Text, DecodeUtf8Sequences) {
    struct Case {
        std::string_view bytes;
        char32_t code_point;
        std::size_t length;
    };
    const Case cases[] = {
        {"A", U'A', 1},
        {"\xC3\xA9", U'\u00E9', 2},
        {"\xE2\x82\xAC", U'\u20AC', 3},
        {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
        {"\xC0\xAF", 0, 0},              // overlong
        {"\xED\xA0\x80", 0, 0},          // surrogate
        {"\xF4\x90\x80\x80", 0, 0},      // beyond U+10FFFF
        {"\xE2\x82", 0, 0},              // cut short
        {"\x80", 0, 0},                  // lone continuation byte
        {"\xE2\x28\xA1", 0, 0},          // broken continuation
    };
    for (const Case& c : cases) {
        // A length of 0 signals failure, so the code point is compared just when the length is not
        // 0.
        const auto d = mesk::text::decode_utf8(c.bytes, 0);
        EXPECT_EQ(d.length, c.length) << c.bytes;
        if (c.length) EXPECT_EQ(d.code_point, c.code_point) << c.bytes;
        // The encoder writes the same bytes back.
        if (c.length) {
            std::string out;
            mesk::text::append_utf8(out, d.code_point);
            EXPECT_EQ(out, c.bytes);
        }
    }
}
