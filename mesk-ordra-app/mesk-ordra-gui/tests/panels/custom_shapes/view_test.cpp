// The Custom Shapes panel as data: columns by width, padded rows, labels,
// the highlighted tile and the empty library.
#include "messages/colours.hpp"
#include "messages/tool_choice.hpp"
#include "panels/custom_shapes/view.hpp"
#include "panels/panel_picture.hpp"

#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/inspect.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/space.hpp>

#include <gtest/gtest.h>


using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::panels;
namespace ui = mesk::ui;

namespace {

// The 8 by 8 rect starts at 1,1 in a 10 by 10 view box, which leaves a margin of one unit on each
// side.
const std::string kSquare =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><rect x=\"1\" y=\"1\" width=\"8\" "
    "height=\"8\" fill=\"red\"/></svg>";

// Makes n library entries with ids 0 to n - 1, so an entry's position is also the id its tile
// should send. The names start over after six, and the picture is the same for all.
std::vector<custom_shapes::Entry> entries(std::size_t n) {
    const char* keys[] = {"star", "my_round_star", "Gear", "heart", "bolt", "arrow"};
    std::vector<custom_shapes::Entry> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back({keys[i % 6], kSquare, std::uint32_t(i)});
    return out;
}

// Picks the shape tiles out of a grid by the message they send: a button counts only if pressing
// it selects a tool, and one without a message is passed over.
std::vector<const ui::Button*> tiles(const ui::Element& grid) {
    std::vector<const ui::Button*> out;
    for (const ui::Button* b : ui::find_all<ui::Button>(grid))
        if (b->message() && b->message()->as<msg::SelectTool>()) out.push_back(b);
    return out;
}

TEST(CustomShapesView, ColumnsByWidth) {
    struct Case {
        float width;
        std::size_t columns;
    };
    // The widths sit on and just under a step: 122.9 still gives one column, 123 gives two. The
    // results fit one more column for each further 66 units, so 189 gives three and 1000 gives 2 +
    // floor(877 / 66) = 15. Widths too small for a tile, even negative ones, still give one
    // column, so the grid never has to divide its entries by zero.
    for (const Case c : {Case{60, 1}, {122.9f, 1}, {123, 2}, {10, 1}, {-50, 1}, {189, 3}, {1000, 15}})
        EXPECT_EQ(custom_shapes::column_count(c.width), c.columns) << c.width;
}

TEST(CustomShapesView, GridRowsArePaddedToFullWidth) {
    const ThemePalette p = ThemePalette::for_preset(ThemePreset::Photopea);
    const ui::Element grid = custom_shapes::shape_grid(entries(5), std::nullopt, p, 189);  // 3 columns
    const auto rows = ui::find_all<ui::Row>(grid);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->child_elements().size(), 3u);
    ASSERT_EQ(rows[1]->child_elements().size(), 3u);  // two tiles and one empty cell
    EXPECT_TRUE(rows[1]->child_elements()[2].as<ui::Space>());
    const auto t = tiles(grid);
    ASSERT_EQ(t.size(), 5u);
    // The fifth tile carries id 4, which shows that the tiles keep the order of the entries across
    // the row break.
    EXPECT_EQ(t[4]->message()->as<msg::SelectTool>()->tool, mesk::protocol::Tool::custom(4));
    const std::string text = ui::text_content(grid);
    // Labels show underscores as spaces and keep their case: my_round_star reads "my round star",
    // while Gear keeps its capital.
    EXPECT_EQ(text, "star my round star Gear heart bolt");
}

TEST(CustomShapesView, OneTileIsHighlighted) {
    const ThemePalette p = ThemePalette::for_preset(ThemePreset::Photopea);
    auto highlighted = [&](std::optional<std::uint32_t> selected) {
        std::size_t n = 0;
        for (const ui::Container* c : ui::find_all<ui::Container>(custom_shapes::shape_grid(entries(4), selected, p, 300)))
            n += c->current_style() == custom_shapes::tile_style(p, true);
        return n;
    };
    // The selection is matched by id, and this library holds ids 0 to 3: 2 marks one tile, while 9
    // matches none and leaves the grid without a highlight, just as no selection does.
    EXPECT_EQ(highlighted(2), 1u);
    EXPECT_EQ(highlighted(9), 0u);
    EXPECT_EQ(highlighted(std::nullopt), 0u);
}

TEST(CustomShapesView, TileLooksFollowTheTheme) {
    ThemePalette dark = ThemePalette::for_preset(ThemePreset::Photopea);
    // Both palettes get their flag set by hand, so they differ in is_light alone and the preset's
    // own value has no effect on the test.
    dark.is_light = false;
    ThemePalette light = dark;
    light.is_light = true;
    const ui::BoxStyle d = custom_shapes::tile_style(dark, false), l = custom_shapes::tile_style(light, false);
    // The fill is the panel background moved towards white, by 7.5% in a dark theme and 3.5% in a
    // light one. A red channel of 0.2 would become 0.2 + 0.8 * 0.075 = 0.26 when dark and 0.228
    // when light.
    EXPECT_NEAR(d.background->r, dark.panel_bg.r + (1 - dark.panel_bg.r) * 0.075f, 1e-6f);
    EXPECT_NEAR(l.background->r, light.panel_bg.r + (1 - light.panel_bg.r) * 0.035f, 1e-6f);
    EXPECT_EQ(l.border.color, ui::Color::rgba(1, 1, 1, 0.45f));
    EXPECT_EQ(d.border.color, ui::Color::rgba(dark.text.r, dark.text.g, dark.text.b, 0.11f));
    EXPECT_EQ(d.shadow.color.a, 0.38f);
    EXPECT_EQ(l.shadow.color.a, 0.18f);
    EXPECT_EQ(custom_shapes::tile_style(dark, true).border.color, dark.accent);
    EXPECT_EQ(custom_shapes::tile_style(dark, true).shadow.blur_radius, 6.0f);
}

TEST(CustomShapesView, HeaderFolderAndEmptyLibrary) {
    custom_shapes::Input in;
    in.folder = "/data/mesk/shapes";
    in.palette = ThemePalette::for_preset(ThemePreset::Photopea);
    // With no entries the panel has neither buttons nor a scrollable list, so its text is just the
    // notice and the folder.
    const ui::Element empty = custom_shapes::view({}, in);
    EXPECT_EQ(ui::text_content(empty), "No custom shapes found Place SVG files in: /data/mesk/shapes");
    EXPECT_TRUE(ui::find_all<ui::Button>(empty).empty());
    EXPECT_TRUE(ui::find_all<ui::Scrollable>(empty).empty());

    in.entries = entries(6);
    in.selected = 1;
    const ui::Element full = custom_shapes::view({}, in);
    const ui::Button* refresh = ui::find_button(full, "Refresh");
    ASSERT_TRUE(refresh);
    EXPECT_TRUE(refresh->message()->as<msg::RefreshCustomShapes>());
    EXPECT_NE(ui::text_content(full).find("/data/mesk/shapes"), std::string::npos);
    test::write_panel_picture(full, {240, 360}, "custom-shapes-panel");
}

}  // namespace
