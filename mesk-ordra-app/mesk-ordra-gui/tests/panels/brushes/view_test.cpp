/*
 * Builds the whole brushes panel as a widget tree and checks the parts around the grid. Buttons
 * are found by their position in the tree: the header comes first, and the seven categories follow
 * when the list is open. The other tests cover the background colour that the theme gives the
 * previews and the reuse of the tool brush's picture between two builds of the view.
 */
#include "panels/brushes/view.hpp"

#include "messages/brushes.hpp"

#include <mesk/ui/image.hpp>
#include <mesk/ui/inspect.hpp>

#include <gtest/gtest.h>

namespace mesk::ordra_gui::panels::brushes {
namespace {

// Leaves the brush and all other fields at their defaults, so a test changes just what it is
// about.
Input input(BrushCategory category, bool open) {
    Input in;
    in.palette = ThemePalette::for_preset(std::uint8_t{0});
    in.category = category;
    in.list_open = open;
    return in;
}

TEST(BrushesPanel, HeaderAndCategoryList) {
    const ui::Element closed = view(input(BrushCategory::AllBrushes, false));
    const auto closed_buttons = ui::find_all<ui::Button>(closed);
    ASSERT_FALSE(closed_buttons.empty());
    EXPECT_EQ(ui::text_content(closed_buttons[0]->child_elements()[0]), "All brushes v");
    ASSERT_NE(closed_buttons[0]->message()->as<msg::ToggleBrushCategoryList>(), nullptr);
    auto svgs = ui::find_all<ui::Svg>(closed);
    ASSERT_FALSE(svgs.empty());

    const ui::Element open = view(input(BrushCategory::Effects, true));
    const auto buttons = ui::find_all<ui::Button>(open);
    // The header and seven categories make 8. More buttons may follow from the grid, so this is a
    // lower limit that keeps the indexes below valid.
    ASSERT_GE(buttons.size(), 8u);
    const char* labels[] = {"All brushes", "Drawing", "Painting", "Watercolor", "Effects", "Custom", "Imported"};
    for (std::size_t i = 0; i < 7; ++i) {
        const auto* select = buttons[1 + i]->message()->as<msg::SelectBrushCategory>();
        ASSERT_NE(select, nullptr);
        // The message carries the plain position in the list, so the order of the labels and the
        // category numbers must stay in step.
        EXPECT_EQ(select->category, i);
        EXPECT_NE(ui::text_content(buttons[1 + i]->child_elements()[0]).find(labels[i]), std::string::npos);
    }
    // The chosen category is framed in the accent; the others have no border.
    const ThemePalette p = ThemePalette::for_preset(std::uint8_t{0});
    // Effects is number 4 in the list, and the header shifts it to button 5.
    EXPECT_EQ(buttons[5]->style_for(ui::ButtonStatus::Active).border.color, p.accent);
    EXPECT_EQ(buttons[1]->style_for(ui::ButtonStatus::Active).border.width, 0.0f);
}

TEST(BrushesPanel, PreviewBackgroundFollowsTheTheme) {
    ThemePalette light;
    light.is_light = true;
    light.panel_bg = ui::Color::rgb(1, 1, 1);
    // 0.92 x 0.82 = 0.7544 -> 192.
    EXPECT_EQ(preview_background(light), pack_rgba(192, 192, 192, 255));
    // 0.2 x 0.7544 = 0.151 lies below the lower limit for light themes, and 0.55 x 255 = 140.
    light.panel_bg = ui::Color::rgb(0.2f, 0.2f, 0.2f);
    EXPECT_EQ(preview_background(light), pack_rgba(140, 140, 140, 255));  // held at 0.55

    ThemePalette dark;
    dark.panel_bg = ui::Color::rgb(0.2f, 0.2f, 0.2f);
    EXPECT_EQ(preview_background(dark), pack_rgba(31, 31, 31, 255));  // 0.72 x 0.2 x 0.85 = 0.1224
    // 0.72 x 0.85 = 0.612 exceeds the upper limit for dark themes, and 0.22 x 255 = 56.
    dark.panel_bg = ui::Color::rgb(1, 1, 1);
    EXPECT_EQ(preview_background(dark), pack_rgba(56, 56, 56, 255));  // held at 0.22
}

TEST(BrushesPanel, ToolBrushPreviewIsReusedWhileTheBrushStays) {
    Input in = input(BrushCategory::AllBrushes, false);
    in.brush.size = 200;
    // Takes the first image in the tree as the tool brush's preview, so that preview has to come
    // before other images. An equal handle id means the same picture.
    auto image_id = [](const ui::Element& e) { return ui::find_all<ui::Image>(e).front()->handle().id(); };
    const auto first = image_id(view(in));
    EXPECT_EQ(image_id(view(in)), first);
    in.brush.size = 22;  // sizes above 22 preview at 22
    EXPECT_EQ(image_id(view(in)), first);
    in.brush.hardness = 0.3f;
    EXPECT_NE(image_id(view(in)), first);
}

}  // namespace
}  // namespace mesk::ordra_gui::panels::brushes
