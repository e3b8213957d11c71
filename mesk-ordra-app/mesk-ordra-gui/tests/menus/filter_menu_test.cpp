// The Filter menu: every row in order, and where each leaf leads: the form
// that FilterDialogKind::from_filter_id picks for its id, or the fixed preset
// it is applied with at once.
#include "dialogs/filter_presets.hpp"
#include "menus/menu_test_support.hpp"

#include <mesk/support/log.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace mesk::ordra_gui;
using K = MenuAction::Kind;
using FK = FilterDialogKind;

namespace {

// 'H' heading, 'L' leaf, 'S' separator. A leaf opens `form`, or is applied at
// once with its preset when `form` is empty.
struct Row {
    char item;
    std::string label;
    // Only leaves read `kind` and `id`. Headings and separators keep these defaults, and neither
    // test looks at them there.
    K kind = K::Filter;
    std::string id;
    std::optional<FK> form;
};

// A heading is compared by label and item kind alone, so the other fields keep their defaults.
Row H(std::string label) { return {'H', std::move(label)}; }
Row S() { return {'S', ""}; }
Row form(std::string label, K kind, std::string id, FK form) { return {'L', std::move(label), kind, std::move(id), form}; }
// The empty braces leave `form` without a value, which sends the row to the preset branches of
// EveryLeafReachesItsFormOrPreset.
Row at_once(std::string label, K kind, std::string id) { return {'L', std::move(label), kind, std::move(id), {}}; }

// The expected menu, built on the first call and shared by both tests. The order matters, because
// RowsInOrder compares by index. A leaf added to the menu needs its row at the same position here,
// and the three tallies at the end of that test move with it.
const std::vector<Row>& filter_rows() {
    static const std::vector<Row> rows{
        H("Blur"),
        form("Box Blur", K::Filter, "box_blur", FK::BoxBlur),
        form("Gaussian Blur", K::Filter, "gaussian_blur", FK::GaussianBlur),
        form("Motion Blur", K::Filter, "motion_blur", FK::MotionBlur),
        form("Unsharp Mask", K::RestoreFilter, "unsharp_mask", FK::UnsharpMask),
        S(),
        H("Distort"),
        form("Pinch / Punch", K::Filter, "pinch", FK::Pinch),
        form("Twirl", K::Filter, "twirl", FK::Twirl),
        S(),
        H("Noise"),
        at_once("Add Noise", K::NoiseFilter, "add_noise"),
        form("Median Filter", K::RestoreFilter, "median", FK::MedianFilter),
        form("Dehaze", K::RestoreFilter, "dehaze", FK::Dehaze),
        form("Noise Pattern", K::NoiseFilter, "noise_pattern", FK::NoisePattern),
        S(),
        H("Pixelate"),
        form("Crystallize", K::PixelateFilter, "crystallize", FK::Crystallize),
        form("Mosaic", K::PixelateFilter, "mosaic", FK::Mosaic),
        S(),
        H("Render"),
        at_once("Clouds", K::ColorFilter, "clouds"),
        S(),
        H("Natural"),
        at_once("Clouds Texture", K::TextureFilter, "texture_clouds"),
        at_once("Grass", K::TextureFilter, "texture_grass"),
        at_once("Sand", K::TextureFilter, "texture_sand"),
        at_once("Dirt", K::TextureFilter, "texture_dirt"),
        at_once("Water", K::TextureFilter, "texture_water"),
        at_once("Rain", K::TextureFilter, "texture_rain"),
        at_once("Stone", K::TextureFilter, "texture_stone"),
        S(),
        H("Architecture"),
        at_once("Bricks", K::TextureFilter, "texture_bricks"),
        S(),
        H("Wood"),
        at_once("Oak", K::TextureFilter, "texture_wood_oak"),
        at_once("Pine", K::TextureFilter, "texture_wood_pine"),
        at_once("Dark", K::TextureFilter, "texture_wood_dark"),
        S(),
        H("Metal"),
        at_once("Steel", K::TextureFilter, "texture_metal_steel"),
        at_once("Gold", K::TextureFilter, "texture_metal_gold"),
        at_once("Copper", K::TextureFilter, "texture_metal_copper"),
        S(),
        H("Material"),
        at_once("Linen", K::TextureFilter, "texture_linen"),
        at_once("Glass", K::TextureFilter, "texture_glass"),
        S(),
        H("Effect"),
        at_once("Sky Replacement", K::TextureFilter, "sky_replacement"),
        S(),
        H("Sharpen / Restore"),
        form("Sharpen", K::RestoreFilter, "sharpen", FK::UnsharpMask),
        S(),
        H("Stylize"),
        at_once("Emboss", K::StylizeFilter, "emboss"),
        at_once("Find Edges", K::StylizeFilter, "find_edges"),
        form("Oil Paint", K::StylizeFilter, "oil_paint", FK::OilPaint),
        form("Posterize", K::StylizeFilter, "posterize", FK::Posterize),
        form("Threshold", K::StylizeFilter, "threshold", FK::Threshold),
        S(),
        H("Color / Light"),
        form("Levels", K::ColorFilter, "levels", FK::Levels),
        form("Vibrance", K::ColorFilter, "vibrance", FK::Vibrance),
        form("Exposure", K::ColorFilter, "exposure", FK::Exposure),
        form("Gamma Correction", K::ColorFilter, "gamma", FK::GammaCorrection),
        form("Black & White", K::StylizeFilter, "bw", FK::BlackAndWhite),
        form("Gradient Map", K::ColorFilter, "gradient_map", FK::GradientMap),
        form("Channel Mixer", K::ColorFilter, "channel_mixer", FK::ChannelMixer),
        form("Selective Color", K::ColorFilter, "selective_color", FK::SelectiveColor),
    };
    return rows;
}

}  // namespace

// Compares the built Filter menu with the table position by position, once without and once with
// an editable raster layer. Both passes expect the same enabled leaves, so a leaf that began to
// depend on the layer would fail in the first pass.
TEST(FilterMenu, RowsInOrder) {
    const std::vector<Row>& rows = filter_rows();
    for (const bool raster : {false, true}) {
        // Over a shown document the rows do not depend on the layer; over the
        // welcome card every filter is disabled (MenuCommand tests).
        const std::vector<Menu> model = test::build_model({}, true, raster);
        // A reference into `model`, which therefore has to stay alive for the whole pass.
        const std::vector<MenuItem>& items = test::menu(model, MenuId::Filter).items;
        // Stops here on a different length, since the loop below indexes `items` with positions
        // taken from `rows`.
        ASSERT_EQ(items.size(), rows.size());
        std::size_t headings = 0, separators = 0, leaves = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Row& row = rows[i];
            const MenuItem& item = items[i];
            SCOPED_TRACE(testing::Message() << "position " << i + 1 << " " << row.label);
            EXPECT_EQ(item.label, row.label);
            // No row of this menu has a shortcut, headings and separators included.
            EXPECT_TRUE(item.shortcut.empty());
            switch (row.item) {
            case 'H':
                ++headings;
                EXPECT_EQ(item.kind, MenuItemKind::Heading);
                break;
            case 'S':
                ++separators;
                EXPECT_EQ(item.kind, MenuItemKind::Separator);
                break;
            default:
                ++leaves;
                // Compares the whole item, not just label and command: MenuItem::action gives an
                // enabled item without a submenu, so a disabled leaf or one that opens a submenu
                // fails too.
                EXPECT_EQ(item, MenuItem::action(row.label, "", MenuAction::filter(row.kind, row.id)));
            }
        }
        // The tallies count the table's own rows, so a row dropped from both the menu and the
        // table still shows up. 14 + 13 + 44 = 71, the size MenuModel.ItemCountsPerState expects
        // of this menu.
        EXPECT_EQ(headings, 14u);
        EXPECT_EQ(separators, 13u);
        EXPECT_EQ(leaves, 44u);
    }
}

// Follows each leaf's id to what it leads to without building a menu. Rows with a form are checked
// against from_filter_id, texture rows against texture_preset_params and the remaining rows
// against render_preset_params.
TEST(FilterMenu, EveryLeafReachesItsFormOrPreset) {
    for (const Row& row : filter_rows()) {
        if (row.item != 'L') continue;
        SCOPED_TRACE(row.label);
        // Made anew for each row, so a warning logged for one id is not counted against the next.
        const mesk::log::Capture capture;
        if (row.form) {
            // A form leaf: no preset stands in its way, and its id (aliases
            // included) picks the form without a warning.
            if (row.kind == K::NoiseFilter || row.kind == K::ColorFilter || row.kind == K::StylizeFilter) {
                // These three kinds also have leaves that are applied at once (Add Noise, Clouds,
                // Emboss), so an id of theirs could have both a preset and a form. A form leaf
                // must have no preset.
                EXPECT_FALSE(render_preset_params(row.id).has_value());
            }
            // Every texture row in the table is applied at once, so a texture leaf with a form is
            // a mistake in the table.
            EXPECT_NE(row.kind, K::TextureFilter);
            // Two ids may share a form: "unsharp_mask" and "sharpen" both give UnsharpMask.
            EXPECT_EQ(from_filter_id(row.id), *row.form);
            EXPECT_TRUE(capture.records().empty());
        } else if (row.kind == K::TextureFilter) {
            // The texture lookup reports an unknown id by an empty result, while
            // render_preset_params does so by an optional without a value. Hence the two different
            // checks.
            EXPECT_FALSE(texture_preset_params(row.id).empty());
        } else {
            EXPECT_TRUE(render_preset_params(row.id).has_value());
        }
    }
}
