// The colour mathematics: HSL both ways, the grid's table, hex reading and
// hex display.
#include "panels/color_picker/grid.hpp"
#include "panels/color_picker/hex.hpp"
#include "panels/color_picker/hsl.hpp"
#include "messages/colours.hpp"
#include "messages/preferences.hpp"

#include <mesk/ui/message.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::color_picker;
namespace ui = mesk::ui;

namespace {

// Expected hues are degrees, saturation and lightness 0 to 1. For (255, 0, 128) the largest
// channel is red and the spread is 1, so the sextant is (0 - 128/255) / 1 = -0.502; adding 6 and
// multiplying by 60 gives 329.882. The tied rows fix which channel's formula applies.
TEST(ColourHsl, KnownColoursAndChannelTies) {
    struct Case {
        Rgba8 rgb;
        float hue, saturation, lightness;
    };
    for (const Case c : {Case{{255, 0, 0, 255}, 0, 1, 0.5f},
                         {{0, 255, 0, 255}, 120, 1, 0.5f},
                         {{0, 0, 255, 255}, 240, 1, 0.5f},
                         {{255, 0, 128, 255}, 329.882f, 1, 0.5f},  // g < b wraps by 6
                         {{255, 255, 0, 255}, 60, 1, 0.5f},        // red ties green: red decides
                         {{0, 255, 255, 255}, 180, 1, 0.5f},       // green ties blue: green decides
                         {{255, 0, 255, 255}, 300, 1, 0.5f},       // red ties blue: red decides
                         {{128, 128, 128, 255}, 0, 0, 0.50196f},
                         {{0, 0, 0, 255}, 0, 0, 0},
                         {{255, 255, 255, 255}, 0, 0, 1},
                         {{51, 102, 153, 255}, 210, 0.5f, 0.4f}}) {
        const Hsl hsl = rgb_to_hsl(c.rgb[0], c.rgb[1], c.rgb[2]);
        EXPECT_NEAR(hsl.hue, c.hue, 1e-3) << int(c.rgb[0]) << "," << int(c.rgb[1]) << "," << int(c.rgb[2]);
        EXPECT_NEAR(hsl.saturation, c.saturation, 1e-4);
        EXPECT_NEAR(hsl.lightness, c.lightness, 1e-4);
    }
}

// Unlike the table above, this compares bytes exactly, so float error in either direction must
// stay below what rounding absorbs.
TEST(ColourHsl, EveryGreyAndASweepOfColoursRoundTrip) {
    for (int v = 0; v < 256; ++v) {
        const auto g = static_cast<std::uint8_t>(v);
        const Hsl hsl = rgb_to_hsl(g, g, g);
        // Hue has no meaning when the channels are equal, and the conversion must settle on
        // exactly 0 rather than a NaN from dividing by a zero spread.
        EXPECT_EQ(hsl.hue, 0.0f);
        EXPECT_EQ(hsl.saturation, 0.0f);
        const auto back = hsl_to_rgb(hsl.hue, hsl.saturation, hsl.lightness);
        // The outer parentheses keep the macro from splitting its arguments at the commas inside
        // the braces.
        EXPECT_EQ(back, (std::array<std::uint8_t, 3>{g, g, g})) << v;
    }
    // The steps 15, 17 and 51 all divide 255, so each channel reaches both 0 and 255: 18 * 16 * 6
    // = 1728 colours.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 51) {
                const Hsl hsl = rgb_to_hsl(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b));
                const auto back = hsl_to_rgb(hsl.hue, hsl.saturation, hsl.lightness);
                EXPECT_EQ(back, (std::array<std::uint8_t, 3>{std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)}))
                    << r << "," << g << "," << b;
            }
}

TEST(ColourHsl, OutOfRangeInputsClampAndHalvesRoundAway) {
    EXPECT_EQ(hsl_to_rgb(0, 1, 0.5f), (std::array<std::uint8_t, 3>{255, 0, 0}));
    EXPECT_EQ(hsl_to_rgb(0, 0, 0.5f), (std::array<std::uint8_t, 3>{128, 128, 128}));  // 127.5 rounds up
    // Unclamped, 1.7 * 255 = 433.5 would not fit in a byte.
    EXPECT_EQ(hsl_to_rgb(0, 0, 1.7f), (std::array<std::uint8_t, 3>{255, 255, 255}));
}

// Joins the ten cells of a row into one string, so a mismatch prints the whole row beside the
// expected one.
std::string row_text(int row) {
    std::string out;
    for (int c = 0; c < 10; ++c) {
        const auto rgb = grid_cell_rgb(row, c);
        out += fmt::format("{}{:02X}{:02X}{:02X}", c ? " " : "", rgb[0], rgb[1], rgb[2]);
    }
    return out;
}

// The first cell of a row is a grey, and the other nine step round the hue circle by about 36
// degrees at the row's lightness. In row 5, EC9616 has hue 60 * (150 - 22) / (236 - 22) = 35.9.
TEST(ColourGrid, RowsMatchTheTable) {
    EXPECT_EQ(row_text(0), "F2F2F2 FDF4E7 F9FDE7 ECFDE7 E7FDF0 E7FDFD E7F0FD ECE7FD F9E7FD FDE7F4");
    EXPECT_EQ(row_text(1), "DBDBDB FAE2BD EEFABD CAFABD BDFAD6 BDFAFA BDD6FA CABDFA EEBDFA FABDE2");
    EXPECT_EQ(row_text(5), "808080 EC9616 C1EC16 41EC16 16EC6B 16ECEC 166BEC 4116EC C116EC EC1696");
    EXPECT_EQ(row_text(9), "262626 472D06 3A4706 134706 064720 064747 062047 130647 3A0647 47062D");
}

TEST(ColourGrid, ContrastTurnsBlackOnlyAbove128) {
    EXPECT_EQ(contrast_color({128, 128, 128, 255}), ui::Color::rgb(1, 1, 1));  // Y = 128 exactly
    EXPECT_EQ(contrast_color({129, 129, 129, 255}), ui::Color::rgb(0, 0, 0));
    // Alpha 0 still gives black text, so the choice rests on the colour channels alone.
    EXPECT_EQ(contrast_color({0, 255, 0, 0}), ui::Color::rgb(0, 0, 0));
    EXPECT_EQ(contrast_color({0, 0, 255, 255}), ui::Color::rgb(1, 1, 1));
}

// Spaces go first, then any number of leading "#", and exactly six or eight digits must remain.
// Eight digits carry their own alpha (80 is 128); six take the fallback, 200 here.
TEST(ColourHex, SelectorReading) {
    struct Case {
        const char* text;
        std::optional<Rgba8> expected;
    };
    // Some literals are split in two because a \x escape would otherwise swallow the hex digits
    // after it.
    for (const Case& c : {Case{"#ff8000", Rgba8{255, 128, 0, 200}},
                          {"  ##FF800080 ", Rgba8{255, 128, 0, 128}},
                          {"\xE2\x80\x83" "00ff00\xC2\xA0", Rgba8{0, 255, 0, 200}},  // Unicode spaces trimmed
                          {"+F+F+F", Rgba8{15, 15, 15, 200}},
                          {"FF80", std::nullopt},
                          {"FF800", std::nullopt},
                          {"FF8000800", std::nullopt},
                          {"GG0000", std::nullopt},
                          {"F+0000", std::nullopt},  // "+" only leads a pair
                          {"FF 800", std::nullopt},
                          {"\xC3\xA9" "8000", std::nullopt},  // 6 bytes, one character not ASCII
                          {"", std::nullopt},
                          {"###", std::nullopt}})
        EXPECT_EQ(parse_hex_color(c.text, 200), c.expected) << c.text;
}

// This field is stricter than the selector's: surrounding spaces and eight-digit values are
// ignored.
TEST(ColourHex, PaletteFieldReading) {
    const auto primary = [](const char* text) -> std::optional<PackedColor> {
        const ui::Msg m = hex_input_message(text, 255);
        // Only Ignored counts as a refusal; an unexpected message type fails the check below
        // instead of passing as "nothing".
        if (m.as<msg::Ignored>()) return std::nullopt;
        const auto* set = m.as<msg::SetPrimaryColor>();
        EXPECT_NE(set, nullptr) << text;
        return set ? std::optional(set->rgba) : std::nullopt;
    };
    EXPECT_EQ(primary("ff8000"), pack_rgba(255, 128, 0, 255));
    EXPECT_EQ(primary("#FF8000"), pack_rgba(255, 128, 0, 255));
    EXPECT_EQ(primary("##+f+f+f"), pack_rgba(15, 15, 15, 255));
    // The length must be judged after upper-casing: the text is 7 bytes or 5 characters before it,
    // and six digits after.
    EXPECT_EQ(primary("\xEF\xAC\x80" "8000"), pack_rgba(255, 128, 0, 255));  // the ff ligature upper-cases to FF
    for (const char* nothing : {" FF8000", "FF8000 ", "FF800080", "FF80", "GG0000", ""})
        EXPECT_EQ(primary(nothing), std::nullopt) << nothing;
    // The handler keeps the alpha of the view that built it.
    const ui::Msg m = on_hex_input(40)("00ff00");
    // An assertion that stops the test, since the next line dereferences the pointer.
    ASSERT_NE(m.as<msg::SetPrimaryColor>(), nullptr);
    EXPECT_EQ(m.as<msg::SetPrimaryColor>()->rgba, pack_rgba(0, 255, 0, 40));
}

// Each channel is padded to two digits (10 becomes 0A), and only the second form appends alpha.
TEST(ColourHex, DisplayForms) {
    EXPECT_EQ(hex_rgb({10, 0, 255, 5}), "0A00FF");
    EXPECT_EQ(hex_rgba({10, 0, 255, 5}), "0A00FF05");
    EXPECT_EQ(hex_rgba({5, 10, 200, 255}), "050AC8FF");
}

}  // namespace
