// The message builders that convert what a widget hands them.
#include "widget_messages/converters.hpp"

#include "messages/all.hpp"

#include <mesk/ui/message.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::widget_messages;

TEST(FieldConverters, SizeAndResolutionTexts) {
    struct Case {
        const char* text;
        std::uint32_t image;
        std::int32_t canvas;
    };
    // Each text goes through both readers: the image size is unsigned 32-bit, the canvas size
    // signed 32-bit. Text that does not parse whole, or a number outside the type, gives 0 and is
    // not clamped: 4294967295 still fits the image size but is 0 for the canvas, and one more is 0
    // for both.
    const Case cases[] = {
        {"640", 640, 640},     {"+640", 640, 640},        {"-640", 0, -640},     {"6 40", 0, 0},
        {"", 0, 0},            {"+", 0, 0},               {"-", 0, 0},           {"4294967295", 4294967295u, 0},
        {"4294967296", 0, 0},  {"2147483647", 2147483647u, 2147483647}, {"-2147483648", 0, std::numeric_limits<std::int32_t>::min()},
        {"2147483648", 2147483648u, 0}, {"-2147483649", 0, 0}, {"12a", 0, 0},     {" 5", 0, 0},
        {"99999999999999999999999", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_image_size_field(c.text), c.image) << c.text;
        EXPECT_EQ(read_canvas_size_field(c.text), c.canvas) << c.text;
    }
    // The builders send a message even for unreadable text, so "x" arrives as a height of 0.
    EXPECT_EQ(image_size_width_message("+640").as<msg::SetImageSizeWidth>()->value, 640u);
    EXPECT_EQ(image_size_height_message("x").as<msg::SetImageSizeHeight>()->value, 0u);
    EXPECT_EQ(canvas_size_width_message("-640").as<msg::SetCanvasSizeWidth>()->value, -640);
    EXPECT_EQ(canvas_size_height_message("+7").as<msg::SetCanvasSizeHeight>()->value, 7);

    EXPECT_EQ(read_resolution_field("abc"), 0.0f);
    EXPECT_EQ(read_resolution_field(""), 0.0f);
    // A valid start is not enough: the whole text has to be a number, so this is 0 and not 72.
    EXPECT_EQ(read_resolution_field("72abc"), 0.0f);
    EXPECT_FLOAT_EQ(read_resolution_field("300.5"), 300.5f);
    EXPECT_FLOAT_EQ(read_resolution_field("+0.5"), 0.5f);
    // Standard float syntax with "inf" and "nan"; past the float range is
    // infinite (Apply then refuses it), below it 0; no spaces, one sign.
    const float inf = std::numeric_limits<float>::infinity();
    struct FloatCase {
        const char* text;
        float want;
    };
    // 1e39 is past the float range but fits a double, while 1e400 is past both; each must end up
    // infinite. Hexadecimal is refused, so "0x10" gives 0 and not 16.
    for (const FloatCase c : {FloatCase{"inf", inf}, FloatCase{"-inf", -inf}, FloatCase{"1e39", inf},
                              FloatCase{"1e400", inf}, FloatCase{"-1e400", -inf}, FloatCase{"1e-400", 0.0f},
                              FloatCase{"2.5e2", 250.0f}, FloatCase{" 72", 0.0f}, FloatCase{"72 ", 0.0f},
                              FloatCase{"+-1", 0.0f}, FloatCase{"++1", 0.0f}, FloatCase{"0x10", 0.0f}})
        EXPECT_EQ(read_resolution_field(c.text), c.want) << c.text;
    // NaN is unequal even to itself, so it cannot stand in the table above.
    EXPECT_TRUE(std::isnan(read_resolution_field("nan")));
    EXPECT_FLOAT_EQ(image_size_resolution_message("96").as<msg::SetImageSizeResolution>()->value, 96.0f);
}

TEST(ToolSliders, TheFirstToolFlagPicksTheMessage) {
    // Several flags may be set at once, and a fixed order decides. The cases here show clone stamp
    // before recolour, and recolour and red eye each before spot. With no flag set, the general
    // tool size and brush opacity messages are used.
    const ToolSliderRoute clone_and_recolor{.clone_stamp = true, .recolor = true};
    EXPECT_EQ(tool_size_message(clone_and_recolor, 12).as<msg::SetCloneSize>()->value, 12.0f);
    EXPECT_TRUE(tool_opacity_message(clone_and_recolor, 0.5f).as<msg::SetCloneOpacity>());
    EXPECT_TRUE(tool_size_message({.recolor = true, .spot = true}, 1).as<msg::SetRecolorSize>());
    EXPECT_TRUE(tool_opacity_message({.recolor = true}, 1).as<msg::SetRecolorOpacity>());
    EXPECT_TRUE(tool_size_message({.red_eye = true, .spot = true}, 1).as<msg::SetRedEyeSize>());
    EXPECT_TRUE(tool_opacity_message({.spot = true}, 1).as<msg::SetSpotOpacity>());
    EXPECT_EQ(tool_size_message({}, 33).as<msg::SetToolSize>()->size, 33.0f);
    EXPECT_EQ(tool_opacity_message({}, 0.25f).as<msg::SetBrushOpacity>()->value, 0.25f);
}

TEST(ColourSliders, ChannelsRoundAndClamp) {
    const Rgba8 colour{10, 20, 30, 40};
    struct Case {
        float value;
        std::uint8_t written;
    };
    // Values are rounded to the nearest whole number and held to 0..255, so 127.5 gives 128 and
    // 127.4 gives 127. NaN needs a defined result, here 0, because converting it to an integer is
    // undefined in C++.
    for (const Case& c : {Case{255.6f, 255}, Case{-3.0f, 0}, Case{127.5f, 128}, Case{127.4f, 127},
                          Case{std::numeric_limits<float>::quiet_NaN(), 0}}) {
        // Channel 0 is red; the other three must come through from the held colour unchanged.
        const mesk::ui::Msg m = channel_slider_message(ColorSliderTarget::ColorSelector, colour, 0, c.value);
        const auto* pick = m.as<msg::ColorSelectorPick>();
        ASSERT_TRUE(pick) << c.value;
        EXPECT_EQ(pick->color, (Rgba8{c.written, 20, 30, 40})) << c.value;
    }
    // Channel 3 is alpha. The palette target answers with a packed primary colour, where the
    // selector target sends a pick message.
    const mesk::ui::Msg alpha = channel_slider_message(ColorSliderTarget::ColorPalette, colour, 3, 200);
    const auto* primary = alpha.as<msg::SetPrimaryColor>();
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->rgba, pack_rgba(10, 20, 30, 200));
    // This slider runs from 0 to 1, not 0 to 255: 0.5 * 255 = 127.5, which rounds to 128. The 1.7
    // below is clamped to 1 and gives 255.
    EXPECT_EQ(palette_alpha_message(colour, 0.5f).as<msg::SetPrimaryColor>()->rgba, pack_rgba(10, 20, 30, 128));
    EXPECT_EQ(palette_alpha_message(colour, 1.7f).as<msg::SetPrimaryColor>()->rgba, pack_rgba(10, 20, 30, 255));
}

TEST(ColourSliders, HslToRgb) {
    using Rgb = std::array<std::uint8_t, 3>;
    // Without saturation the hue has no effect, and the lightness alone gives the grey: 0.5 * 255
    // = 127.5, rounded to 128.
    EXPECT_EQ(hsl_to_rgb(200, 0, 0.5f), (Rgb{128, 128, 128}));
    EXPECT_EQ(hsl_to_rgb(0, 1, 0.5f), (Rgb{255, 0, 0}));
    EXPECT_EQ(hsl_to_rgb(120, 1, 0.5f), (Rgb{0, 255, 0}));
    // At lightness 0.25 the strongest channel reaches 0.5, so blue is 128 and the others stay 0.
    EXPECT_EQ(hsl_to_rgb(240, 1, 0.25f), (Rgb{0, 0, 128}));
    // A full turn must land on the same red as hue 0.
    EXPECT_EQ(hsl_to_rgb(360, 1, 0.5f), (Rgb{255, 0, 0}));
    // Lightness 0.75 leaves a spread of 0.5 above a base of 0.5: red and green reach 1, and blue
    // stays at the base, 128.
    EXPECT_EQ(hsl_to_rgb(60, 1, 0.75f), (Rgb{255, 255, 128}));
    EXPECT_EQ(hsl_to_rgb(0, 0, 1.5f), (Rgb{255, 255, 255}));  // clamped

    // The moved component replaces the held one; the held alpha stays.
    const mesk::ui::Msg hue = hsl_slider_message(ColorSliderTarget::ColorSelector, 0, 1, 0.5f, 77, HslComponent::Hue, 120);
    const auto* pick = hue.as<msg::ColorSelectorPick>();
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->color, (Rgba8{0, 255, 0, 77}));
    // Taking the saturation of the same red to 0 leaves a grey of lightness 0.5, which is 128 in
    // each channel.
    const mesk::ui::Msg grey =
        hsl_slider_message(ColorSliderTarget::ColorPalette, 0, 1, 0.5f, 255, HslComponent::Saturation, 0);
    const auto* primary = grey.as<msg::SetPrimaryColor>();
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->rgba, pack_rgba(128, 128, 128, 255));
}

TEST(PickListConverters, NamesAreLookedUp) {
    const std::vector<std::string> caps{"Round", "Square", "Arrow", "Flat"};
    EXPECT_EQ(line_cap_start_message(caps, "Arrow").as<msg::SetShapeCapStart>()->cap, mesk::protocol::LineCap::Arrow);
    EXPECT_EQ(line_cap_end_message(caps, "Flat").as<msg::SetShapeCapEnd>()->cap, mesk::protocol::LineCap::Flat);
    // A name that is not in the list falls back to the round cap, so a message is still sent.
    EXPECT_EQ(line_cap_end_message(caps, "Missing").as<msg::SetShapeCapEnd>()->cap, mesk::protocol::LineCap::Round);

    const std::vector<std::string> shapes{"Star", "Heart"};
    // The operand is sent as the position in the list, so "Heart" is 1. An unknown name gives an
    // empty operand instead of a default shape.
    EXPECT_EQ(boolean_operand_a_message(shapes, "Heart").as<msg::SetBooleanOperandA>()->shape, 1u);
    EXPECT_FALSE(boolean_operand_b_message(shapes, "Moon").as<msg::SetBooleanOperandB>()->shape);

    // The id needs more than 32 bits, so a narrower type on the way would cut it short.
    const mesk::ui::Msg source = apply_image_source_message(0x1234567890ull);
    const auto* field = source.as<msg::SetImageDialogField>();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->field.index, ImageDialogFieldIndex::ApplyImageSource);
    // std::get throws if the field holds another alternative, so this checks the stored type as
    // well as the number.
    EXPECT_EQ(std::get<std::size_t>(field->field.value), 0x1234567890ull);

    const char* names[] = {"adaptive", "perceptual", "web", "grayscale"};
    for (std::uint8_t mode = 0; mode < 4; ++mode) EXPECT_EQ(palette_mode_name(mode), names[mode]);
}
