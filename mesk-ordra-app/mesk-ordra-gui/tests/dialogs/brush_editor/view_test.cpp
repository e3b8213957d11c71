/*
 * Checks the brush editor by building its views from a ToolState and reading the element tree that
 * comes back, with no window or running app. The tab functions are called directly with the state
 * and palette, and controls are found by type, position or label text. Their messages are asked
 * for and inspected but not dispatched, so nothing flows back into the state. A test that needs a
 * different page therefore changes the ToolState fields itself and builds the view again.
 */
#include "dialogs/brush_editor/view.hpp"

#include "messages/custom_brushes.hpp"
#include "messages/tool_settings.hpp"
#include "messages/brushes.hpp"

#include <mesk/ui/flex.hpp>
#include <mesk/ui/inspect.hpp>
#include <mesk/ui/toggler.hpp>
#include <mesk/ui/value_slider.hpp>

#include <gtest/gtest.h>

namespace mesk::ordra_gui::brush_editor {
namespace {

const ThemePalette kPalette = ThemePalette::for_preset(std::uint8_t{0});

TEST(BrushEditorValues, ValueTexts) {
    struct Case { float value; int decimals; const char* unit; const char* text; };
    // Halves round to the even neighbour: 2.5 gives "2px" but 3.5 gives "4px", and 0.125, exact in
    // binary, gives "0.12". The sign survives rounding to zero: -0.001 rad is about -0.057 degrees
    // and reads "-0°". Angles are not wrapped into a half turn, so 4 rad, about 229.18 degrees,
    // reads "229°".
    for (const Case c : {Case{20, 0, "px", "20px"}, Case{2.5f, 0, "px", "2px"}, Case{3.5f, 0, "px", "4px"},
                         Case{499.7f, 0, "px", "500px"}, Case{0.8f, 2, "", "0.80"}, Case{0.125f, 2, "", "0.12"},
                         Case{-0.001f * kDegreesPerRadian, 0, "°", "-0°"}, Case{0.7853982f * kDegreesPerRadian, 0, "°", "45°"},
                         Case{4.0f * kDegreesPerRadian, 0, "°", "229°"}, Case{1.0f, 1, "", "1.0"},
                         Case{1.2f, 2, "", "1.20"}, Case{0.5f, 2, "x", "0.50x"}})
        EXPECT_EQ(value_text(c.value, c.decimals, c.unit), c.text) << c.value;
}

// Searches the direct children of the tab's column and takes the first whose text begins with the
// label, then returns the first slider inside it. Gives null when the tab is no column, no child
// matches, or the matching child holds no slider. The pointer refers into the tree, so the caller
// must keep the tab element alive while using it.
const ui::ValueSlider* slider_after(const ui::Element& tab, std::string_view label) {
    const auto* column = tab.as<ui::Column>();
    if (!column) return nullptr;
    for (const ui::Element& child : column->child_elements()) {
        const std::string text = ui::text_content(child);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (text.rfind(label, 0) == 0) {
            const auto sliders = ui::find_all<ui::ValueSlider>(child);
            return sliders.empty() ? nullptr : sliders.front();
        }
    }
    return nullptr;
}

TEST(BrushEditorTabs, BrushTipShowsDegreesAndSendsRadians) {
    ToolState t;
    t.brush.angle = 0.7853982f;
    const ui::Element tab = tip_tab(t, kPalette);
    const auto* column = tab.as<ui::Column>();
    ASSERT_NE(column, nullptr);
    // The checks below address children by position (0 heading, 4 angle row, 6 toggler row), so a
    // changed count has to stop the test first.
    ASSERT_EQ(column->child_elements().size(), 8u);
    EXPECT_EQ(ui::text_content(column->child_elements()[0]), "Brush Tip");
    EXPECT_NE(ui::find_all<ui::Toggler>(column->child_elements()[6]).size(), 0u);

    const auto* angle = slider_after(tab, "Angle");
    ASSERT_NE(angle, nullptr);
    EXPECT_NEAR(angle->value(), 45.0f, 1e-4);
    EXPECT_NE(ui::text_content(column->child_elements()[4]).find("45°"), std::string::npos);
    // The slider works in degrees while the message carries radians: -90 degrees becomes
    // -1.5707964.
    const auto sent = angle->message_for(-90.0f);
    ASSERT_NE(sent.as<msg::SetBrushAngle>(), nullptr);
    EXPECT_EQ(sent.as<msg::SetBrushAngle>()->value, -1.5707964f);
    // An empty label: the bar shows the value alone.
    EXPECT_EQ(angle->value_text(), "45");

    const auto* diameter = slider_after(tab, "Diameter");
    ASSERT_NE(diameter, nullptr);
    EXPECT_TRUE(diameter->logarithmic());
    ASSERT_NE(diameter->message_for(30).as<msg::SetToolSize>(), nullptr);

    const auto* toggle = ui::find_all<ui::Toggler>(tab).front();
    ASSERT_TRUE(toggle->toggle_message().has_value());
    EXPECT_TRUE(toggle->toggle_message()->as<msg::SetBrushDrawingAngle>()->value);
}

TEST(BrushEditorTabs, ColorSectionsShowOnlyWhileOn) {
    ToolState t;
    // Captures the state by reference and rebuilds the tab on each call, so every count reflects
    // the flags set just before it.
    const auto count = [&] { return color_tab(t, kPalette).as<ui::Column>()->child_elements().size(); };
    EXPECT_EQ(count(), 4u);
    EXPECT_EQ(ui::text_content(color_tab(t, kPalette)).find("Cyclic Speed"), std::string::npos);
    t.brush.time_enabled = true;
    // Turning time on adds six children to the four that are there by default; the next two flags
    // together add two more, giving 12.
    EXPECT_EQ(count(), 10u);
    t.brush_cyclic_color = true;
    t.brush.color_variant = true;
    EXPECT_EQ(count(), 12u);
    const ui::Element tab = color_tab(t, kPalette);
    EXPECT_NE(ui::text_content(tab).find("0.50x"), std::string::npos);
    const auto* start = slider_after(tab, "Angle Start");
    ASSERT_NE(start, nullptr);
    EXPECT_NEAR(start->message_for(90.0f).as<msg::SetBrushTimeAngleStart>()->value, 1.5707964f, 1e-6);
}

TEST(BrushEditorTabs, TabIndexChoosesThePage) {
    ToolState t;
    struct Case { std::size_t tab; const char* heading; };
    // Indexes 0 to 3 each have a page; 4 and 1000 show that a number past the end falls back to
    // Brush Tip.
    for (const Case c : {Case{0, "Brush Tip"}, Case{1, "Dynamics"}, Case{2, "Color"}, Case{3, "Texture"},
                         Case{4, "Brush Tip"}, Case{1000, "Brush Tip"}}) {
        const ui::Element page = tab_content(c.tab, t, kPalette);
        EXPECT_EQ(ui::text_content(page.as<ui::Column>()->child_elements()[0]), c.heading) << c.tab;
    }
    t.brush.opacity = 1.2f;
    t.brush.density = 1.0f;
    EXPECT_NE(ui::text_content(dynamics_tab(t, kPalette)).find("1.20"), std::string::npos);
    EXPECT_NE(ui::text_content(texture_tab(t, kPalette)).find("1.0"), std::string::npos);
    EXPECT_NE(ui::text_content(texture_tab(t, kPalette)).find("Only Meadow / Leaf / Dirt brushes use density"),
              std::string::npos);
}

TEST(BrushEditorWindow, NameTabsAndButtons) {
    ToolState t;
    Input in{t};
    in.palette = kPalette;
    in.tab = 7;
    in.unix_seconds = 1700000000;
    const ui::Element none = view(in);
    EXPECT_NE(ui::text_content(none).find("Custom Brush"), std::string::npos);
    const auto* save = ui::find_button(none, "Save as Custom");
    ASSERT_NE(save, nullptr);
    // The suggested name is built from the seconds passed in the input, so a fixed time gives a
    // fixed name.
    EXPECT_EQ(save->message()->as<msg::SaveCustomBrush>()->name, "Custom 1700000000");
    ASSERT_NE(ui::find_button(none, "Close")->message()->as<msg::CloseBrushEditor>(), nullptr);
    // Tab 7 highlights no tab button.
    for (const char* label : {"Brush Tip", "Dynamics", "Color", "Texture"}) {
        const auto* b = ui::find_button(none, label);
        ASSERT_NE(b, nullptr) << label;
        EXPECT_EQ(b->style_for(ui::ButtonStatus::Active).border.width, 0.0f) << label;
    }

    in.preset_name = "Soft Pastel";
    in.tab = 2;
    const ui::Element named = view(in);
    EXPECT_NE(ui::text_content(named).find("Soft Pastel"), std::string::npos);
    const auto* color = ui::find_button(named, "Color");
    EXPECT_EQ(color->message()->as<msg::SelectBrushEditorTab>()->value, 2u);
    // The selected tab is told apart by an accent-coloured border, where unselected tabs have a
    // border of width 0.
    EXPECT_EQ(color->style_for(ui::ButtonStatus::Active).border.color, kPalette.accent);
}

}  // namespace
}  // namespace mesk::ordra_gui::brush_editor
