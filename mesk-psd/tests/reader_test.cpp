/*
 * Checks the bounds-checked byte reader and the mapping between blend modes, their four-byte PSD
 * keys and their names. The reader tests work on a few literal bytes and look at the position
 * after a failure as well as at the values, since a failed call must leave the reader where it
 * was.
 */
#include <gtest/gtest.h>

#include "mesk/psd/blend_keys.hpp"
#include "mesk/psd/psd_reader.hpp"

namespace mesk::psd {
namespace {

using blend::BlendMode;

TEST(PsdReader, ReadsBigAndLittleEndianAndFailsWithoutMoving) {
    const std::uint8_t bytes[] = {0x01, 0x02, 0xFF, 0xFE};
    PsdReader r(bytes);
    // 0x0102 is 258, and 0xFFFE read as signed is -2.
    EXPECT_EQ(*r.read_u16(), 258);
    EXPECT_EQ(*r.read_i16(), -2);
    auto fail = r.read_u16();
    ASSERT_FALSE(fail);
    EXPECT_EQ(fail.error(), "read(2) at pos 4 exceeds length 4");
    EXPECT_EQ(r.position(), 4u);
    // Reading nothing is allowed even at the very end.
    EXPECT_TRUE(r.read_bytes(0).has_value());

    PsdReader le(bytes);
    // The same two bytes in the other order: 0x0201 is 513.
    EXPECT_EQ(*read_u16_le(le), 513);
    EXPECT_FALSE(le.read_u32());  // only 2 bytes left
}

TEST(PsdReader, SeekAllowsTheEndAndBackwardsButNotBeyond) {
    const std::uint8_t bytes[] = {1, 2, 3};
    PsdReader r(bytes);
    EXPECT_TRUE(r.seek(3));
    EXPECT_TRUE(r.seek(0));
    auto beyond = r.seek(4);
    ASSERT_FALSE(beyond);
    EXPECT_EQ(beyond.error(), "seek beyond end");
    EXPECT_EQ(r.position(), 0u);
    // A huge count cannot wrap the bounds check.
    EXPECT_FALSE(r.read_bytes(~0ULL));
}

// The parameter accepts only four letters and their terminator, so a key of another length does
// not compile; the terminator is left out.
Key4 key(const char (&s)[5]) { return {std::uint8_t(s[0]), std::uint8_t(s[1]), std::uint8_t(s[2]), std::uint8_t(s[3])}; }

// Walks the enum by number, so its values must run from 0 without gaps. Two modes sharing one key
// would fail here.
TEST(BlendKeys, EveryModeRoundTripsThroughItsKeyAndName) {
    for (std::size_t i = 0; i < blend::kBlendModeCount; ++i) {
        const auto mode = static_cast<BlendMode>(i);
        const Key4 k = psd_blend_key(mode);
        auto back = blend_mode_from_key(k);
        ASSERT_TRUE(back) << i;
        EXPECT_EQ(*back, mode) << i;
        EXPECT_EQ(blend_mode_from_psd_name(blend::blend_mode_name(mode)), mode);
    }
}

TEST(BlendKeys, AliasesCaseAndLengthRules) {
    EXPECT_EQ(*blend_mode_from_key(key("SmT ")), BlendMode::Luminosity);
    EXPECT_EQ(*blend_mode_from_key(key("scrt")), BlendMode::Color);
    EXPECT_EQ(*blend_mode_from_key(key("pass")), BlendMode::PassThrough);
    // Case counts: "Norm" is not "norm". The message lists the bytes as decimal numbers, 78 being
    // 'N'.
    EXPECT_EQ(blend_mode_from_key(key("Norm")).error(), "Unknown PSD blend key: [78, 111, 114, 109]");
    EXPECT_FALSE(psd_blend_key_from_bytes(key("mul_")));
    const std::uint8_t three[] = {'m', 'u', 'l'};
    EXPECT_EQ(blend_mode_from_key(three).error(), "Invalid PSD blend key length: 3");
    // An empty name means Normal and is not an error.
    EXPECT_EQ(blend_mode_from_psd_name(""), BlendMode::Normal);
    EXPECT_EQ(blend_mode_from_psd_name("ColorBurn"), BlendMode::ColorBurn);
}

}  // namespace
}  // namespace mesk::psd
