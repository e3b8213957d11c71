/*
 * Two table-driven tests fix how script text becomes engine values: colour strings turn into
 * packed 32-bit integers and blend names into BlendMode, with unreadable input giving a default
 * value.
 */
#include <gtest/gtest.h>

#include "mesk/script/blend_mode_name.hpp"
#include "mesk/script/color.hpp"

using namespace mesk::script::executor;
using mesk::blend::BlendMode;

TEST(PackedColour, RedInTheLowestByte) {
    const struct {
        // Leading # signs are optional and may repeat; a missing colour pair reads as 0, so "#12"
        // gives red 0x12 alone.
        const char* text;
        // Alpha sits in the top byte, then blue, green and red: "#FF000080" packs to 0x800000FF.
        // Absent or unreadable alpha becomes 0xFF.
        std::uint32_t packed;
    } cases[] = {
        {"#FF000080", 0x800000FFu}, {"#ff0000", 0xFF0000FFu}, {"##00FF00", 0xFF00FF00u},
        {"#FF0000ZZ", 0xFF0000FFu}, {"0000FF", 0xFFFF0000u},  {"#3F3F3FFF", 0xFF3F3F3Fu},
        {"#+F0000", 0xFF00000Fu},   {"#GG0000", 0xFF000000u},  // unreadable channel: 0
        {"#12", 0xFF000012u},       {"", 0xFF000000u},       {"####", 0xFF000000u},
        {"#AABBCC\xC3\xA9", 0xFFCCBBAAu},  // a cut character in the alpha pair: opaque
    };
    for (const auto& c : cases) EXPECT_EQ(parse_hex_color(c.text), c.packed) << c.text;
}

TEST(ScriptBlendNames, TableAndFallback) {
    const struct {
        // Case is ignored, but underscores are not simply dropped: "colorburn" and "COLOR_BURN"
        // both match, while "darker_color" falls back.
        const char* name;
        // Normal is also the fallback, so a row expecting it cannot tell a match from an unknown
        // name.
        BlendMode mode;
    } cases[] = {
        {"normal", BlendMode::Normal},        {"Multiply", BlendMode::Multiply},
        {"COLOR_BURN", BlendMode::ColorBurn}, {"colorburn", BlendMode::ColorBurn},
        {"darker", BlendMode::DarkerColor},   {"lightercolor", BlendMode::LighterColor},
        {"soft_light", BlendMode::SoftLight}, {"hard_mix", BlendMode::HardMix},
        {"linear_dodge", BlendMode::LinearDodge}, {"pin_light", BlendMode::PinLight},
        {"color", BlendMode::Color},          {"luminosity", BlendMode::Luminosity},
        {"divide", BlendMode::Divide},        {"dissolve", BlendMode::Dissolve},
        {"darker_color", BlendMode::Normal},  {"passthrough", BlendMode::Normal},
        {"", BlendMode::Normal},              {"nonsense", BlendMode::Normal},
    };
    for (const auto& c : cases) EXPECT_EQ(blend_mode_from_script_name(c.name), c.mode) << c.name;
}
