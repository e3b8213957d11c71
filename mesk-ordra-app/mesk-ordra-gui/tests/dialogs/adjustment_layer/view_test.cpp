// The adjustment-layer editor as data, and pictures of its four editors.
#include "../dialog_picture.hpp"
#include "view_finders.hpp"
#include "curves_graph/curves_graph.hpp"
#include "dialogs/adjustment_layer/view.hpp"
#include "messages/adjustments.hpp"
#include "messages/ticks.hpp"

#include <mesk/ui/canvas.hpp>
#include <mesk/ui/inspect.hpp>
#include <mesk/ui/value_slider.hpp>

#include <gtest/gtest.h>

using namespace mesk::ordra_gui;
namespace ui = mesk::ui;
namespace pa = mesk::protocol::adjustment;
namespace as = adjustment_session;
using dialogs::adjustment_layer::view;

namespace {

// Takes the adjustment by value and moves it on, so a test can pass a temporary and still change
// the returned session before it builds a view.
AdjustmentSession session_of(mesk::protocol::Adjustment a) {
    return AdjustmentSession::from_layer_adjustment(1, 2, std::nullopt, std::nullopt, std::move(a), false);
}

using mesk::ordra_gui::test::slider;

ThemePalette palette() { return ThemePalette::for_preset(std::uint8_t{0}); }

// Draws the same element that the assertions have just examined, so the picture and the checked
// data cannot differ.
void picture(const ui::Element& v, const std::string& name) { test::write_dialog_picture(v, {900, 760}, name); }

}  // namespace

TEST(AdjustmentEditor, HueSaturationSlidersShowAndSendWholeValues) {
    const auto s = session_of(pa::HueSaturation{12, -40, 5});
    const ui::Element v = view({{palette()}, s, false});
    EXPECT_NE(ui::text_content(v).find("Hue / Saturation Adjustment"), std::string::npos);
    const auto* hue = slider(v, "Hue");
    ASSERT_TRUE(hue);
    EXPECT_EQ(hue->value(), 12.0f);
    EXPECT_EQ(hue->unit(), "\u00b0");
    EXPECT_EQ(hue->min(), -180.0f);
    // Slider positions are floats but the message holds a whole number. 12.6 becomes 13 and -12.5
    // becomes -13, so halves go away from zero; rounding halves up or to even would give -12.
    EXPECT_EQ(hue->message_for(12.6f).as<msg::SetAdjustmentHue>()->value, 13);
    EXPECT_EQ(hue->message_for(-12.5f).as<msg::SetAdjustmentHue>()->value, -13);
    // NaN has to be caught before the conversion, because turning a NaN into an integer is
    // undefined in C++. It is sent as 0.
    EXPECT_EQ(hue->message_for(std::nanf("")).as<msg::SetAdjustmentHue>()->value, 0);
    EXPECT_EQ(slider(v, "Saturation")->value(), -40.0f);
    EXPECT_EQ(slider(v, "Lightness")->message_for(99.5f).as<msg::SetAdjustmentLightness>()->value, 100);
    ASSERT_TRUE(ui::find_button(v, "Apply"));
    EXPECT_TRUE(ui::find_button(v, "Apply")->message()->as<msg::ApplyAdjustmentEdit>());
    EXPECT_TRUE(ui::find_button(v, "Cancel")->message()->as<msg::CancelAdjustmentEdit>());
    picture(v, "adjustment-hue-saturation");
}

TEST(AdjustmentEditor, BrightnessContrastSendsValuesUnchanged) {
    const auto s = session_of(pa::BrightnessContrast{-20.0f, 35.0f});
    const ui::Element v = view({{palette()}, s, false});
    EXPECT_EQ(slider(v, "Contrast")->value(), 35.0f);
    // Unlike hue, brightness stays a float the whole way: 12.4 arrives as 12.4, which is why an
    // exact comparison works here.
    EXPECT_EQ(slider(v, "Brightness")->message_for(12.4f).as<msg::SetAdjustmentBrightness>()->value, 12.4f);
    picture(v, "adjustment-brightness-contrast");
}

TEST(AdjustmentEditor, LockedLayerShowsTheNoticeAndAnInertApply) {
    const auto s = session_of(pa::BrightnessContrast{});
    const ui::Element v = view({{palette()}, s, true});
    const std::string text = ui::text_content(v);
    EXPECT_NE(text.find("Layer is locked. Unlock it to edit this adjustment."), std::string::npos);
    EXPECT_NE(text.find("Apply"), std::string::npos);
    // The label was found in the text just above, so a miss here means Apply is still drawn but no
    // longer as a button that can be pressed. Cancel stays a working button, so the dialog can be
    // left.
    EXPECT_FALSE(ui::find_button(v, "Apply"));
    EXPECT_TRUE(ui::find_button(v, "Cancel"));
    // The controls still send; the handlers ignore the edits.
    EXPECT_TRUE(slider(v, "Brightness"));
}

TEST(AdjustmentEditor, ChipTextsAndTheStripEntries) {
    // The number is padded to three characters, so each text is four long. 0.125 is 12.5 percent
    // and shows as 13, and a NaN position shows as 0 instead of reaching the user.
    const std::vector<std::pair<float, const char*>> cases = {
        {0.0f, "  0%"}, {0.125f, " 13%"}, {0.5f, " 50%"}, {1.0f, "100%"}, {std::nanf(""), "  0%"}};
    for (const auto& [pos, text] : cases) EXPECT_EQ(dialogs::adjustment_layer::stop_chip_text(pos), text) << pos;
    EXPECT_EQ(dialogs::adjustment_layer::strip_entry(0), 0u);
    // 32 entries are spread over the range 0 to 255 so that both ends are hit: entry 5 is 5 * 255
    // / 31 = 41.1, cut to 41, and entry 31 is exactly 255.
    EXPECT_EQ(dialogs::adjustment_layer::strip_entry(5), 41u);
    EXPECT_EQ(dialogs::adjustment_layer::strip_entry(31), 255u);
}

TEST(AdjustmentEditor, GradientMapChipsSelectStopsAndContrastTheirText) {
    auto s = session_of(as::default_adjustment(2));
    // The two greys sit on either side of the point where the chip text changes colour: 128 in all
    // channels gets white text, and one step more in red is enough for black.
    s.gradient_stops = {{0.125f, {128, 128, 128}}, {1.0f, {129, 128, 128}}};
    s.selected_stop = 1;
    // The stops are already in ascending order, so index 1 still means the stop at 1.0 after the
    // sort.
    s.sort_gradient_stops();
    const ui::Element v = view({{palette()}, s, false});
    // Buttons are looked up by their full text, so the padding space belongs to the key.
    const ui::Button* grey = ui::find_button(v, " 13%");
    const ui::Button* light = ui::find_button(v, "100%");
    ASSERT_TRUE(grey && light);
    EXPECT_EQ(grey->message()->as<msg::SelectGradientStop>()->stop, 0u);
    EXPECT_EQ(light->message()->as<msg::SelectGradientStop>()->stop, 1u);
    EXPECT_EQ(grey->style_for(ui::ButtonStatus::Active).text_color, ui::Color::rgba(1, 1, 1, 1));
    EXPECT_EQ(light->style_for(ui::ButtonStatus::Active).text_color, ui::Color::rgba(0, 0, 0, 1));
    // The selected stop is marked by border width alone in these two checks: 2 for stop 1, 1 for
    // the other.
    EXPECT_EQ(light->style_for(ui::ButtonStatus::Active).border.width, 2.0f);
    EXPECT_EQ(grey->style_for(ui::ButtonStatus::Active).border.width, 1.0f);
    EXPECT_EQ(slider(v, "Red")->value(), 129.0f);
    EXPECT_EQ(slider(v, "Position")->unit(), "%");
    // The unit reads as percent, but the message carries the position as a fraction: 0.4 is sent
    // as 0.4, not as 40.
    EXPECT_EQ(slider(v, "Position")->message_for(0.4f).as<msg::SetGradientStopPosition>()->value, 0.4f);
    EXPECT_EQ(slider(v, "Green")->message_for(7.0f).as<msg::SetGradientStopColor>()->channel, 1u);
    EXPECT_TRUE(ui::find_button(v, "Add Stop")->message()->as<msg::AddGradientStop>());
    EXPECT_TRUE(ui::find_button(v, "Remove Stop")->message()->as<msg::RemoveGradientStop>());
    picture(v, "adjustment-gradient-map");

    s.selected_stop = 9;  // out of range: the stop sliders read 0
    // The selection changed after the first view was built, so a new view is needed to show it. An
    // index past the two stops must not be used to read the list.
    const ui::Element none = view({{palette()}, s, false});
    EXPECT_EQ(slider(none, "Red")->value(), 0.0f);
    EXPECT_EQ(slider(none, "Position")->value(), 0.0f);
}

TEST(AdjustmentEditor, CurvesChannelButtonsMarkTheSelectedChannel) {
    auto s = session_of(as::default_adjustment(1));
    s.select_curve_channel(1);
    const ui::Element v = view({{palette()}, s, false});
    const ThemePalette p = palette();
    const ui::Button* green = ui::find_button(v, "Green");
    const ui::Button* red = ui::find_button(v, "Red");
    ASSERT_TRUE(green && red);
    EXPECT_EQ(green->message()->as<msg::SelectCurveChannel>()->value, 1u);
    EXPECT_EQ(green->style_for(ui::ButtonStatus::Active).border.color, p.accent);
    // The selected channel keeps the pressed background even while hovered, so the pointer passing
    // over it does not hide which channel is active.
    EXPECT_EQ(green->style_for(ui::ButtonStatus::Hovered).background, p.pressed_bg);
    EXPECT_EQ(red->style_for(ui::ButtonStatus::Hovered).background, p.hover_bg);
    EXPECT_EQ(red->style_for(ui::ButtonStatus::Pressed).background, p.panel_bg);
    EXPECT_NE(ui::text_content(v).find("Each channel retains its own lookup table."), std::string::npos);
    // The graph holds the channel's points and reports as the editor's messages.
    const auto graphs = ui::find_all<ui::Canvas<CurvesGraph>>(v);
    ASSERT_EQ(graphs.size(), 1u);
    const CurvesGraph& g = graphs[0]->program();
    EXPECT_EQ(g.points, s.curve_points);
    // The callbacks are called directly, without pointer events. A move names the point by index,
    // while an add passes x and then y, so the 20 must come out as y.
    const ui::Msg moved = (*g.on_move)(3, 40.0f);
    EXPECT_EQ(moved.as<msg::MoveCurvePoint>()->point, 3u);
    const ui::Msg added = (*g.on_add)(10.0f, 20.0f);
    EXPECT_EQ(added.as<msg::AddCurvePoint>()->y, 20.0f);
    EXPECT_TRUE((*g.on_finish)().as<msg::CommitCurve>());
    picture(v, "adjustment-curves");
}
