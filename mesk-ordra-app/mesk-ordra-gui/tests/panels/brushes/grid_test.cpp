/*
 * Builds the brush grid from a hand-made context and reads the resulting widget tree, without a
 * window. The grid is a column of four sections, and sections() turns it into tile counts, row
 * lengths and text that the tests compare. From there the tests check how width sets the columns,
 * which sections a category fills, what an empty one says, and which messages and highlight a tile
 * carries. The last test covers the mapping of catalogue names and stored bytes to categories.
 */
#include "panels/brushes/grid.hpp"

#include "messages/brushes.hpp"
#include "messages/custom_brushes.hpp"

#include <mesk/ui/context_click.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/inspect.hpp>
#include <mesk/ui/text.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace mesk::ordra_gui::panels::brushes {
namespace {

using brush_engine::BrushPreset;

// The category text decides where the grid lists the preset. Apart from the style, the tip keeps
// its defaults.
BrushPreset user_preset(std::string id, std::string category, brush_engine::BrushStyle style = brush_engine::BrushStyle::Round) {
    brush_engine::BrushTip tip;
    tip.style = style;
    return BrushPreset::make(std::move(id), "User " + category, std::move(category), tip);
}

BrushGridContext context(BrushCategory category, std::vector<BrushPreset> presets = {}) {
    BrushGridContext c;
    c.palette = ThemePalette::for_preset(std::uint8_t{0});
    c.preview_background = pack_rgba(50, 50, 50, 255);
    c.category = category;
    c.custom_presets = std::move(presets);
    c.brush_type = 9999;  // no tip selected
    return c;
}

// Per section: the number of tiles (context clicks) in it, and its texts.
struct Sections {
    // Index 0 counts the tips, 1 the watercolour presets, 2 the presets spread over Drawing,
    // Painting and Effects, and 3 the user's presets.
    std::array<std::size_t, 4> tiles{};
    // Holds the number of tiles in each row of a section, from top to bottom.
    std::array<std::vector<std::size_t>, 4> rows;
    std::string texts;
};

// Counts on a column with four children even when some sections are empty, so an index means the
// same section in each category. EXPECT does not stop the test, so a wrong root returns early and
// the loop keeps its own limit of 4 to stay inside the arrays.
Sections sections(const ui::Element& grid) {
    Sections out;
    const auto* column = grid.as<ui::Column>();
    EXPECT_NE(column, nullptr);
    if (!column) return out;
    const auto children = column->child_elements();
    EXPECT_EQ(children.size(), 4u);
    for (std::size_t i = 0; i < children.size() && i < 4; ++i) {
        // This search goes through the whole section, while the row loop below looks at direct
        // children and skips those that are not a Row, such as a message text.
        out.tiles[i] = ui::find_all<ui::ContextClick>(children[i]).size();
        for (const ui::Element& row : children[i].widget().child_elements())
            if (row.as<ui::Row>()) out.rows[i].push_back(row.widget().child_elements().size());
    }
    out.texts = ui::text_content(grid);
    return out;
}

TEST(BrushGrid, ColumnsFollowTheWidth) {
    struct Case { float width; std::size_t columns; };
    // One column per full 40 units of width, with at least 3: 159 / 40 = 3.975 gives 3, 160 gives
    // 4 and 239.9 still 5. Zero, negative, NaN and infinite widths also end at 3, so the result
    // can be used as a row length.
    for (const Case c : {Case{0, 3}, Case{std::numeric_limits<float>::quiet_NaN(), 3}, Case{159, 3}, Case{160, 4},
                         Case{200, 5}, Case{239.9f, 5}, Case{240, 6}, Case{-50, 3},
                         Case{std::numeric_limits<float>::infinity(), 3}})
        EXPECT_EQ(grid_columns(c.width), c.columns) << c.width;
}

TEST(BrushGrid, EachCategoryListsItsSections) {
    const std::vector<BrushPreset> users = {user_preset("u1", "Custom"), user_preset("u2", "Imported (ABR)")};
    struct Case {
        BrushCategory category;
        std::array<std::size_t, 4> tiles;
    };
    // The counts of Drawing, Painting, Effects and Imported add up to those of All brushes: 12 +
    // 16 + 11 + 1 = 40 tips and 11 + 15 + 4 = 30 presets. Imported lists both user presets,
    // whatever their category, while Custom leaves out the one whose category begins with
    // "Imported".
    for (const Case c : {Case{BrushCategory::AllBrushes, {40, 5, 30, 2}}, Case{BrushCategory::Drawing, {12, 0, 11, 0}},
                         Case{BrushCategory::Painting, {16, 0, 15, 0}}, Case{BrushCategory::Effects, {11, 0, 4, 0}},
                         Case{BrushCategory::Watercolor, {0, 5, 0, 0}}, Case{BrushCategory::Imported, {1, 0, 0, 2}},
                         Case{BrushCategory::Custom, {0, 0, 0, 1}}}) {
        const Sections s = sections(preset_grid(context(c.category, users), 400));
        EXPECT_EQ(s.tiles, c.tiles) << static_cast<int>(c.category);
        EXPECT_EQ(s.texts.find("No "), std::string::npos);
    }
}

TEST(BrushGrid, EmptyUserSectionsSayWhy) {
    EXPECT_NE(sections(preset_grid(context(BrushCategory::Imported), 200)).texts.find("No imported presets"),
              std::string::npos);
    // A user preset does exist here, but an imported one does not count as custom, so the message
    // still appears.
    EXPECT_NE(sections(preset_grid(context(BrushCategory::Custom, {user_preset("i", "Imported")}), 200))
                  .texts.find("No custom presets"),
              std::string::npos);
    // All brushes shows no message even without user presets.
    const Sections all = sections(preset_grid(context(BrushCategory::AllBrushes), 200));
    EXPECT_EQ(all.texts.find("No "), std::string::npos);
}

TEST(BrushGrid, SectionsStartOnNewRows) {
    // Imported with two user presets at 3 columns: the tip alone, then both presets.
    const Sections s = sections(preset_grid(
        context(BrushCategory::Imported, {user_preset("a", "Imported"), user_preset("b", "Imported")}), 120));
    // Two places are left in the tip's row at 3 columns, and the presets must not move up into
    // them.
    EXPECT_EQ(s.rows[0], (std::vector<std::size_t>{1}));
    EXPECT_EQ(s.rows[3], (std::vector<std::size_t>{2}));
    // Watercolour's five presets at 4 columns: four and one.
    EXPECT_EQ(sections(preset_grid(context(BrushCategory::Watercolor), 160)).rows[1], (std::vector<std::size_t>{4, 1}));
}

TEST(BrushGrid, TilesSelectAndOpenTheMenuAtThePointer) {
    // Two presets share an id on purpose. Both are "Custom", yet the Imported category lists them
    // after its single tip, which makes three tiles.
    BrushGridContext c = context(BrushCategory::Imported, {user_preset("dup", "Custom"), user_preset("dup", "Custom")});
    c.brush_type = 0;
    c.selected_preset = c.custom_presets[0];
    const ui::Element grid = preset_grid(c, 400);
    const auto clicks = ui::find_all<ui::ContextClick>(grid);
    ASSERT_EQ(clicks.size(), 3u);

    // The tip tile: no preset, at the pointer's window position.
    const ui::Msg tip_msg = clicks[0]->message_at({120.5f, 340.0f});
    const auto* tip_menu = tip_msg.as<msg::OpenBrushContextMenu>();
    ASSERT_NE(tip_menu, nullptr);
    EXPECT_FALSE(tip_menu->preset.has_value());
    EXPECT_FLOAT_EQ(tip_menu->x, 120.5f);
    EXPECT_FLOAT_EQ(tip_menu->y, 340.0f);
    const ui::Msg preset_msg = clicks[1]->message_at({7, 9});
    const auto* preset_menu = preset_msg.as<msg::OpenBrushContextMenu>();
    ASSERT_NE(preset_menu, nullptr);
    ASSERT_TRUE(preset_menu->preset.has_value());
    EXPECT_EQ(preset_menu->preset->id, "dup");

    // Presses: the tip sends its type, a preset itself.
    const auto buttons = ui::find_all<ui::Button>(grid);
    ASSERT_EQ(buttons.size(), 3u);
    ASSERT_NE(buttons[0]->message()->as<msg::SelectBrushStyle>(), nullptr);
    // 33 is the type of the one tip that the Imported category shows.
    EXPECT_EQ(static_cast<std::uint32_t>(buttons[0]->message()->as<msg::SelectBrushStyle>()->brush_type), 33u);
    ASSERT_NE(buttons[1]->message()->as<msg::SelectBrushPreset>(), nullptr);

    // Both presets of the selected id and style are highlighted; the tip of type 33 is not.
    const auto selected = tile_style(c.palette, true, ui::ButtonStatus::Active);
    // Compares border colours with the style of a selected tile, so the check follows the palette
    // and needs no fixed colour.
    EXPECT_NE(buttons[0]->style_for(ui::ButtonStatus::Active).border.color, selected.border.color);
    EXPECT_EQ(buttons[1]->style_for(ui::ButtonStatus::Active).border.color, selected.border.color);
    EXPECT_EQ(buttons[2]->style_for(ui::ButtonStatus::Active).border.color, selected.border.color);
}

TEST(BrushGrid, CatalogueCategories) {
    EXPECT_EQ(catalogue_category("Oils"), BrushCategory::Painting);
    EXPECT_EQ(catalogue_category("Opaque Watermedia"), BrushCategory::Painting);
    EXPECT_EQ(catalogue_category("Digital Blend"), BrushCategory::Effects);
    EXPECT_EQ(catalogue_category("digital fx"), BrushCategory::Drawing);
    EXPECT_EQ(catalogue_category("Graphite"), BrushCategory::Drawing);
    // The categories are numbered 0 to 6, with Imported last, so a stored byte of 9 is out of
    // range and ends there.
    EXPECT_EQ(category_from_byte(9), BrushCategory::Imported);
}

}  // namespace
}  // namespace mesk::ordra_gui::panels::brushes
