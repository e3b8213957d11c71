#include "messages/layers.hpp"
#include "messages/masks.hpp"
#include "panels/layers/toolbar.hpp"

#include <mesk/ui/flex.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::panels::layers;
using mesk::protocol::LayerInfo;

namespace {

std::vector<std::string> labels(const ToolbarRecord& r) {
    std::vector<std::string> out;
    for (const auto& b : toolbar_buttons(r)) out.emplace_back(b.label);
    return out;
}

LayerInfo row(std::uint64_t id) {
    LayerInfo r;
    r.id = id;
    return r;
}

TEST(ActionToolbar, ButtonsFollowTheActiveLayer) {
    // The middle of three top-level raster layers, without a mask.
    const std::vector<LayerInfo> rows = {row(1), row(2), row(3)};
    ToolbarRecord middle{2, layer_ui::sibling_position(rows, 2), {}, false};
    EXPECT_EQ(labels(middle), (std::vector<std::string>{"New Layer", "Group Layer", "Add Adjustment Layer", "Move Up",
                                                         "Move Down", "Flatten Image", "Layer Style", "Add Mask",
                                                         "Delete Layer"}));
    // The payloads carry the active id.
    const auto buttons = toolbar_buttons(middle);
    EXPECT_EQ(buttons[3].message.as<msg::MoveLayerUp>()->layer_id, 2u);
    EXPECT_EQ(buttons[8].message.as<msg::DeleteLayer>()->layer_id, 2u);

    // An id that no row has: the five unconditional buttons, Remove Mask when its layer has one.
    ToolbarRecord stale{77, layer_ui::sibling_position(rows, 77), {}, true};
    EXPECT_EQ(labels(stale), (std::vector<std::string>{"New Layer", "Flatten Image", "Layer Style", "Remove Mask",
                                                        "Delete Layer"}));
    EXPECT_EQ(toolbar_buttons(stale)[3].message.as<msg::RemoveLayerMask>()->layer_id, 77u);

    // A nested group: Remove from Group and Ungroup, no adjustment buttons.
    std::vector<LayerInfo> nested = {row(5), row(6), row(7)};
    nested[0].parent_id = 6;
    nested[1].parent_id = 7;
    nested[1].layer_type = mesk::protocol::LayerType::Group;
    nested[2].layer_type = mesk::protocol::LayerType::Group;
    EXPECT_EQ(labels({6, layer_ui::sibling_position(nested, 6), {}, false}),
              (std::vector<std::string>{"New Layer", "Remove from Group", "Ungroup Group", "Flatten Image", "Layer Style",
                                        "Add Mask", "Delete Layer"}));
    // An adjustment layer edits its adjustment.
    std::vector<LayerInfo> adjusted = {row(8)};
    adjusted[0].has_adjustment = true;
    EXPECT_EQ(labels({8, layer_ui::sibling_position(adjusted, 8), {}, false})[2], "Edit Adjustment");
}

// Cells of 22 px, 2 apart: at 36 px cells the nine buttons of a layer among
// siblings took two rows at the Layers panel's default width.
TEST(ActionToolbar, WrapsIntoColumnsOf24Pixels) {
    struct Case {
        float width;
        std::size_t columns;
    };
    for (const Case c :
         {Case{45, 1}, {46, 2}, {0, 1}, {-30, 1}, {NAN, 1}, {214, 9}, {232, 9}, {238, 10}, {INFINITY, SIZE_MAX}})
        EXPECT_EQ(toolbar_columns(c.width), c.columns) << c.width;

    const std::vector<LayerInfo> rows = {row(1), row(2), row(3)};
    const ToolbarRecord record{2, layer_ui::sibling_position(rows, 2), {}, false};
    // Nine buttons at 94 px: four columns, rows of 4, 4 and 1.
    const mesk::ui::Element bar = action_toolbar(record, {94, 100});
    const auto* column = bar.as<mesk::ui::Column>();
    ASSERT_NE(column, nullptr);
    ASSERT_EQ(column->child_elements().size(), 3u);
    EXPECT_EQ(column->child_elements()[0].widget().child_elements().size(), 4u);
    EXPECT_EQ(column->child_elements()[2].widget().child_elements().size(), 1u);
}

}  // namespace
