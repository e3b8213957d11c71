// The Levels, Curves, Select > Modify and tone dialog views: their controls,
// messages and pictures.
#include "dialog_picture.hpp"
#include "dialogs/curves/view.hpp"
#include "dialogs/levels/view.hpp"
#include "dialogs/selection_modify/view.hpp"
#include "dialogs/tone/view.hpp"
#include "messages/dialogs.hpp"
#include "messages/image_dialogs.hpp"
#include "messages/live_filters.hpp"

#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/inspect.hpp>
#include <mesk/ui/value_slider.hpp>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace mesk::ordra_gui::dialogs {
namespace {

const ThemePalette kPalette = ThemePalette::for_preset(std::uint8_t{0});
constexpr ui::Size kWindow{900, 700};

TEST(LevelsDialogView, FormPreviewAndButtonsByTheActiveLayer) {
    // Only one parameter is given, so the other sliders must fall back to defaults: Shadows reads
    // the given 12.0, while Out Max reads 100.0 without an entry.
    const nlohmann::json params = {{"shadows_adjust", 12.0}};
    for (const bool can : {true, false}) {
        SCOPED_TRACE(can);
        const ui::Element v = levels::view({{kPalette, 0, 0}, &params, true, can});
        const auto sliders = ui::find_all<ui::ValueSlider>(v);
        ASSERT_EQ(sliders.size(), 5u);
        EXPECT_EQ(sliders[0]->value_text(), "Shadows: 12.0");
        EXPECT_EQ(sliders[4]->value_text(), "Out Max: 100.0");
        // With a locked layer there is no button labelled "Apply" at all; the text "Apply (layer
        // locked)" takes its place. Exactly one of the two forms must appear in each pass.
        EXPECT_EQ(ui::find_button(v, "Apply") != nullptr, can);
        EXPECT_EQ(ui::text_content(v).find("Apply (layer locked)") != std::string::npos, !can);
        EXPECT_TRUE(ui::find_button(v, "Reset")->message()->as<msg::ResetFilterParams>());
        EXPECT_TRUE(ui::find_button(v, "Cancel")->message()->as<msg::CloseDialog>());
        // Looked up only when the layer can be changed, since the search gives null otherwise.
        if (can) EXPECT_TRUE(ui::find_button(v, "Apply")->message()->as<msg::ApplyFilter>());
        const auto boxes = ui::find_all<ui::Checkbox>(v);
        ASSERT_EQ(boxes.size(), 1u);
        // Preview is on in the input, so the checkbox must offer the opposite value, off.
        EXPECT_FALSE(boxes[0]->toggle_message()->as<msg::SetFilterPreview>()->on);
        test::write_dialog_picture(v, kWindow, can ? "levels-dialog" : "levels-dialog-locked");
    }
}

// Each case names an operation and the whole slider it must produce: caption, range, step and
// scale. Operations whose range starts at 0 use a linear slider, because a logarithmic scale
// cannot reach zero; those starting at 1 are logarithmic. "Twist" expects the same slider as
// "Grow".
TEST(SelectionModifyView, SliderFollowsTheOperationsRow) {
    struct Case {
        const char* op;
        float value;
        const char* caption;
        float min, max, step;
        bool log;
    };
    const Case cases[] = {
        {"Grow", 5, "Value (px): 5", 1, 100, 1, true},
        {"Feather", 10, "Value (px): 10", 0, 250, 1, false},
        {"Fade", 8.5f, "Value (radius): 8", 0, 100, 0.5f, false},  // shown without decimals
        {"Border", 5, "Value (px): 5", 1, 200, 1, true},
        {"Erode", 5, "Value (px): 5", 1, 50, 1, true},
        {"Twist", 5, "Value (px): 5", 1, 100, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        const ui::Element v = selection_modify::view({{kPalette, 0, 0}, c.op, c.value});
        const auto sliders = ui::find_all<ui::ValueSlider>(v);
        ASSERT_EQ(sliders.size(), 1u);
        const ui::ValueSlider& s = *sliders[0];
        EXPECT_EQ(s.value_text(), c.caption);
        EXPECT_EQ(s.min(), c.min);
        EXPECT_EQ(s.max(), c.max);
        EXPECT_EQ(s.step(), c.step);
        EXPECT_EQ(s.logarithmic(), c.log);
        // 7.25 is a multiple of neither step in the table, so getting it back unchanged shows that
        // the message does not snap or round the value.
        EXPECT_EQ(s.message_for(7.25f).as<msg::SetSelectionModifyAmount>()->value, 7.25f);
        EXPECT_NE(ui::text_content(v).find(c.op), std::string::npos);
        EXPECT_TRUE(ui::find_button(v, "Apply")->message()->as<msg::ApplySelectionModify>());
    }
    test::write_dialog_picture(selection_modify::view({{kPalette, 0, 0}, "Feather", 10}), kWindow,
                               "selection-modify-dialog");
}

TEST(CurvesDialogView, GraphTextsAndButtons) {
    const std::vector<std::pair<float, float>> points{{0, 0}, {64, 64}, {128, 180}, {192, 192}, {255, 255}};
    const ui::Element v = curves::view({{kPalette, 0, 0}, points, nullptr, true, true, ""});
    const std::string text = ui::text_content(v);
    EXPECT_NE(text.find("Channel: RGB"), std::string::npos);
    EXPECT_NE(text.find("Click to add a point. Drag a point vertically to shape the curve."), std::string::npos);
    EXPECT_TRUE(ui::find_button(v, "Apply")->message()->as<msg::CurvesDialogApply>());
    EXPECT_TRUE(ui::find_button(v, "Reset")->message()->as<msg::CurvesDialogReset>());
    EXPECT_TRUE(ui::find_all<ui::Checkbox>(v)[0]->toggle_message()->as<msg::CurvesDialogPreview>());
    test::write_dialog_picture(v, kWindow, "curves-dialog");
    // The last field is an error text: it was empty in the first view, and here it must show up in
    // the dialog.
    const ui::Element failed = curves::view({{kPalette, 0, 0}, points, nullptr, false, true, "layer refused"});
    EXPECT_NE(ui::text_content(failed).find("layer refused"), std::string::npos);
}

TEST(ToneDialogViews, SlidersSendTheirValuesUnchanged) {
    const ui::Element bc = tone::brightness_contrast_view({{kPalette, 0, 0}, 10, -20, true});
    // The pointers refer into the tree of the view just built, so this list is filled again once
    // the second view exists.
    auto s = ui::find_all<ui::ValueSlider>(bc);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0]->value_text(), "Brightness: 10");
    EXPECT_EQ(s[1]->value_text(), "Contrast: -20");
    // The caption shows whole numbers, yet the message must keep the fraction: 33.5 is sent as
    // 33.5.
    EXPECT_EQ(s[0]->message_for(33.5f).as<msg::SetToneBrightness>()->value, 33.5f);
    EXPECT_EQ(s[1]->message_for(-4.0f).as<msg::SetToneContrast>()->value, -4.0f);
    EXPECT_TRUE(ui::find_button(bc, "Apply")->message()->as<msg::ApplyToneDialog>());
    // The view was built with preview on, so pressing the checkbox asks for off.
    EXPECT_FALSE(ui::find_all<ui::Checkbox>(bc)[0]->toggle_message()->as<msg::SetTonePreview>()->value);
    test::write_dialog_picture(bc, kWindow, "brightness-contrast-dialog");

    // The three numbers are hue, saturation and lightness, the same order in which the sliders are
    // found below.
    const ui::Element hs = tone::hue_saturation_view({{kPalette, 0, 0}, -30, 50, 0, false});
    s = ui::find_all<ui::ValueSlider>(hs);
    ASSERT_EQ(s.size(), 3u);
    // Hue is an angle, so its range begins at -180 and its unit is the degree sign.
    EXPECT_EQ(s[0]->min(), -180.0f);
    EXPECT_EQ(s[0]->unit(), "\u00b0");
    EXPECT_EQ(s[1]->message_for(-100.0f).as<msg::SetToneSaturation>()->value, -100.0f);
    EXPECT_EQ(s[2]->message_for(5.0f).as<msg::SetToneLightness>()->value, 5.0f);
    EXPECT_NE(ui::text_content(hs).find("Hue / Saturation / Lightness"), std::string::npos);
    test::write_dialog_picture(hs, kWindow, "hue-saturation-dialog");
}

}  // namespace
}  // namespace mesk::ordra_gui::dialogs
