/*
 * Builds the toolbar's element tree from a chosen tool and known settings, then inspects it or
 * drives it with pointer and key events. The tree tests look up buttons, tooltips and sliders by
 * type and rely on their order in the tree, so moving a control in the bar shifts the indices used
 * here. The driven test goes by pixel position and reads the messages that come out; the last one
 * writes pictures in two themes.
 */
#include "messages/brushes.hpp"
#include "messages/clone.hpp"
#include "messages/history.hpp"
#include "messages/menus.hpp"
#include "messages/tool_settings.hpp"
#include "toolbar/view.hpp"
#include "tools/tool_settings.hpp"
#include "ui_driver.hpp"
#include "view_pictures.hpp"

#include <mesk/ui/inspect.hpp>
#include <mesk/ui/tooltip.hpp>
#include <mesk/ui/value_slider.hpp>

#include <gtest/gtest.h>

namespace mesk::ordra_gui::toolbar {
namespace {

using protocol::ToolKind;

// Each tool gets a size of its own, so a slider that shows 33, 44, 55 or 66 tells which setting it
// was read from. 12 and 0.5 are the live brush values, passed separately. Recolor and red-eye
// opacity are left unset and so show their default of 1.
Input input(ToolKind tool) {
    ToolSettings s;
    s.clone_size = 33;
    s.clone_opacity = 0.25f;
    s.recolor_size = 44;
    s.red_eye_size = 55;
    s.spot_size = 66;
    s.spot_opacity = 0.75f;
    return input_from(tool, 12, 0.5f, s, ThemePalette::for_preset(ThemePreset{0}));
}

TEST(ToolbarView, ButtonsAlwaysSendTheirMessagesWithTooltipsBelow) {
    ui::Element bar = view(input(ToolKind::Brush));
    auto tips = ui::find_all<ui::Tooltip>(bar);
    ASSERT_EQ(tips.size(), 5u);
    const char* texts[] = {"New", "Open", "Save", "Undo", "Redo"};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(ui::text_content(tips[i]->bubble()), texts[i]);
        EXPECT_EQ(tips[i]->position(), ui::TooltipPosition::Bottom);
        EXPECT_EQ(tips[i]->gap_value(), 14);
    }
    auto buttons = ui::find_all<ui::Button>(bar);
    ASSERT_EQ(buttons.size(), 5u);
    // No history is passed in, yet Undo and Redo must be enabled too.
    for (auto* b : buttons) EXPECT_TRUE(b->is_enabled());
    EXPECT_EQ(buttons[0]->message()->as<msg::MenuCommand>()->action, MenuAction{MenuAction::New});
    EXPECT_EQ(buttons[1]->message()->as<msg::MenuCommand>()->action, MenuAction{MenuAction::Open});
    EXPECT_EQ(buttons[2]->message()->as<msg::MenuCommand>()->action, MenuAction{MenuAction::Save});
    EXPECT_NE(buttons[3]->message()->as<msg::Undo>(), nullptr);
    EXPECT_NE(buttons[4]->message()->as<msg::Redo>(), nullptr);
}

template <class M>
std::optional<float> value_of(const ui::Msg& m) {
    if (auto* p = m.as<M>()) return p->value;
    return std::nullopt;
}

TEST(ToolbarView, SlidersFollowTheTool) {
    struct Case {
        ToolKind tool;
        float size, opacity;
        bool (*size_msg)(const ui::Msg&);
        bool (*opacity_msg)(const ui::Msg&);
    };
    // Pen and Spray expect 12 and 0.5, the live brush values, although the settings record has
    // sizes for them as well. The four tools above them read and write their own fields.
    const Case cases[] = {
        {ToolKind::CloneStamp, 33, 0.25f, [](const ui::Msg& m) { return m.as<msg::SetCloneSize>() != nullptr; },
         [](const ui::Msg& m) { return m.as<msg::SetCloneOpacity>() != nullptr; }},
        {ToolKind::Recolor, 44, 1, [](const ui::Msg& m) { return m.as<msg::SetRecolorSize>() != nullptr; },
         [](const ui::Msg& m) { return m.as<msg::SetRecolorOpacity>() != nullptr; }},
        {ToolKind::RedEyeRemoval, 55, 1, [](const ui::Msg& m) { return m.as<msg::SetRedEyeSize>() != nullptr; },
         [](const ui::Msg& m) { return m.as<msg::SetRedEyeOpacity>() != nullptr; }},
        {ToolKind::SpotRemoval, 66, 0.75f, [](const ui::Msg& m) { return m.as<msg::SetSpotSize>() != nullptr; },
         [](const ui::Msg& m) { return m.as<msg::SetSpotOpacity>() != nullptr; }},
        {ToolKind::Pen, 12, 0.5f, [](const ui::Msg& m) { return m.as<msg::SetToolSize>() != nullptr; },
         [](const ui::Msg& m) { return m.as<msg::SetBrushOpacity>() != nullptr; }},
        {ToolKind::Spray, 12, 0.5f, [](const ui::Msg& m) { return m.as<msg::SetToolSize>() != nullptr; },
         [](const ui::Msg& m) { return m.as<msg::SetBrushOpacity>() != nullptr; }},
    };
    for (const auto& c : cases) {
        ui::Element bar = view(input(c.tool));
        auto sliders = ui::find_all<ui::ValueSlider>(bar);
        ASSERT_EQ(sliders.size(), 2u);
        EXPECT_EQ(sliders[0]->value(), c.size);
        EXPECT_EQ(sliders[1]->value(), c.opacity);
        // Only the size scale is logarithmic; opacity is linear.
        EXPECT_TRUE(sliders[0]->logarithmic());
        EXPECT_FALSE(sliders[1]->logarithmic());
        // The values 20 and 0.3 merely produce a message. The check is on its type, since a wrong
        // type would change another tool's setting while the slider still looked right.
        EXPECT_TRUE(c.size_msg(sliders[0]->message_for(20)));
        EXPECT_TRUE(c.opacity_msg(sliders[1]->message_for(0.3f)));
    }
    // Shown as a percentage, sent as a fraction.
    ui::Element bar = view(input(ToolKind::Brush));
    auto sliders = ui::find_all<ui::ValueSlider>(bar);
    EXPECT_EQ(sliders[1]->value_text(), "Opacity: 50%");
    EXPECT_EQ(sliders[0]->value_text(), "Size: 12 px");
}

TEST(ToolbarView, TypingOverTheSizeSliderSetsTheCloneSize) {
    // The 33 from input() differs from the 35 typed below, so the value sent cannot be the old
    // one.
    test::UiDriver d({1280, 28}, view(input(ToolKind::CloneStamp)));
    // New, Open, Save, separator, Undo, Redo, separator: the Size box follows.
    const float x = 2 + 5 * 28 + 5 + 5 * 2 + 2 + 5 + 2 + 40;
    // The sum above is x = 206, and 14 is half the bar's height of 28. The pointer must rest on
    // the slider before the keys are sent, as no click gives it the focus.
    d.move(x, 14);
    for (char c : std::string("35"))
        d.send(ui::keyboard::KeyPressed{ui::Key::from_character(std::string(1, c)), {}, std::string(1, c), false});
    // Drops whatever the move and the digits sent, so that the count below covers Enter alone.
    d.messages.clear();
    d.send(ui::keyboard::KeyPressed{ui::Key::from_named(ui::NamedKey::Enter), {}, {}, false});
    // The value, then the end of the change.
    ASSERT_EQ(d.messages.size(), 2u);
    ASSERT_NE(d.messages[0].as<msg::SetCloneSize>(), nullptr);
    EXPECT_FLOAT_EQ(d.messages[0].as<msg::SetCloneSize>()->value, 35);
    EXPECT_NE(d.messages[1].as<msg::SliderReleased>(), nullptr);
}

TEST(ToolbarView, Pictures) {
    for (auto [preset, theme] : {std::pair{0, "dark"}, std::pair{5, "light"}}) {
        Input in = input(ToolKind::Brush);
        in.palette = ThemePalette::for_preset(ThemePreset{static_cast<std::uint8_t>(preset)});
        // Higher than the 28 pixel bar, which leaves room for the tooltip below the New button.
        test::UiDriver d({700, 80}, view(in));
        // Hover the Size slider and type into the Opacity one.
        d.move(370, 14);
        // No Enter follows, so the picture catches the entry while it is still being typed.
        d.send(ui::keyboard::KeyPressed{ui::Key::from_character("4"), {}, "4", false});
        // Drawn with a cursor at 230 while the driver's own stays at 370, so hover and typing show
        // on different sliders.
        auto image = test::draw_view(d.ui, ui::Cursor::at({230, 14}), in.palette.window_bg);
        test::write_rgba_png(image, std::string("toolbar_") + theme);
        // The New button's tooltip below it.
        d.move(16, 14);
        auto tip = test::draw_view(d.ui, d.cursor, in.palette.window_bg);
        test::write_rgba_png(tip, std::string("toolbar_tooltip_") + theme);
    }
}

}  // namespace
}  // namespace mesk::ordra_gui::toolbar
