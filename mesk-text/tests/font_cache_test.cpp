/*
 * Checks that the built-in font loads under the exact, case-sensitive name "default", that names
 * come out in one order whatever order they were loaded in, and that bytes which don't parse as a
 * font are refused and leave the cache empty.
 */
#include "mesk/text/font_cache.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mesk/text/default_font.hpp"
#include "text_fixture.hpp"

namespace mesk::text {
namespace {

using ::testing::ElementsAre;

TEST(FontCache, EmbeddedDefaultFontParses) {
    EXPECT_GT(default_font_bytes().size(), 100'000u);
    const FontCache c = FontCache::with_default();
    EXPECT_THAT(c.font_names(), ElementsAre("default"));
    EXPECT_TRUE(c.has_font("default"));
    EXPECT_FALSE(c.has_font("Default"));
}

TEST(FontCache, IterationOrderIsFixed) {
    // Whatever the loading order: "default" first, then ascending byte order.
    auto a = testing::store_with({"zeta", "default", "Alpha", "alpha"});
    auto b = testing::store_with({"alpha", "Alpha", "zeta", "default"});
    EXPECT_THAT(a.font_names(), ElementsAre("default", "Alpha", "alpha", "zeta"));
    EXPECT_EQ(a.font_names(), b.font_names());
    EXPECT_EQ(*a.first().first, "default");
    // With no "default" loaded, the lowest name in byte order comes first, so beta precedes zeta.
    EXPECT_EQ(*testing::store_with({"zeta", "beta"}).first().first, "beta");
    EXPECT_EQ(FontCache{}.first().second, nullptr);
}

TEST(FontCache, RefusesBytesThatAreNotAFont) {
    FontCache c;
    const std::uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
    auto r = c.load_font("junk", junk);
    // Must stop here on success, because error() below is only valid on a failed result.
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("junk"), std::string::npos);
    EXPECT_FALSE(c.load_font("empty", {}));
    EXPECT_TRUE(c.empty());
}

}  // namespace
}  // namespace mesk::text
