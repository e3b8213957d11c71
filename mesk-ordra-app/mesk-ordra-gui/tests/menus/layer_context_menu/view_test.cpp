/*
 * Checks the context menu of a layer row and the picker for adjustment layers, from plain data up
 * to clicks. The menu tests build an Input with layer() and input(), then look at the lines
 * menu_lines derives from it, at the messages those lines carry, or at the element view() makes of
 * them. Layout and clicks go through a UiDriver, which returns the messages sent; no app handles
 * them here. An Input holds the chosen layer twice, as `row` and among `rows`, so a test that
 * alters the layer has to decide which copy to change.
 */
#include "messages/adjustments.hpp"
#include "messages/layers.hpp"
#include "messages/masks.hpp"
#include "messages/text_edit.hpp"
#include "menus/layer_context_menu/view.hpp"
#include "ui_driver.hpp"

#include <mesk/ui/container.hpp>
#include <mesk/ui/inspect.hpp>
#include <mesk/ui/scrollable.hpp>

#include <gtest/gtest.h>

namespace mesk::ordra_gui::layer_context_menu {
namespace {

using protocol::LayerInfo;
using protocol::LayerType;

// Fields not set here keep the defaults of LayerInfo. The tests rely on those giving a visible,
// unlocked layer, whose menu starts with "Hide Layer" and "Lock Layer".
LayerInfo layer(std::uint64_t id, LayerType type = LayerType::Raster, std::optional<std::uint64_t> parent = {}) {
    LayerInfo info;
    info.id = id;
    info.name = "Layer " + std::to_string(id);
    info.layer_type = type;
    info.parent_id = parent;
    return info;
}

// Rows in stored order (bottom of the stack first, groups after children).
Input input(std::vector<LayerInfo> rows, std::uint64_t id) {
    Input in;
    in.layer_id = id;
    in.rows = std::move(rows);
    // Searches `in.rows` because `rows` has just been moved from. `in.row` becomes a copy of the
    // match; with an id that no row has, it would stay a default LayerInfo.
    for (const auto& r : in.rows)
        if (r.id == id) in.row = r;
    in.x = 100;
    in.y = 100;
    in.palette = ThemePalette::for_preset(ThemePreset{0});
    return in;
}

// Shows a separator, which has an empty label, as "-". Separators thus keep their place in the
// list, and the tests can address entries by index.
std::vector<std::string> labels(const Input& in) {
    std::vector<std::string> out;
    for (const Line& line : menu_lines(in)) out.push_back(line.label.empty() ? "-" : line.label);
    return out;
}

TEST(LayerContextMenu, EntriesFollowTheLayer) {
    using V = std::vector<std::string>;
    // A layer without siblings gets no "Move Up" or "Move Down". The indexes used further down
    // count from this list: 0 visibility, 1 lock, 6 mask, 9 adjustment.
    const V lone{"Hide Layer", "Lock Layer", "Rename", "-", "Group Layer", "-", "Add Mask", "Layer Style", "-",
                 "Add Adjustment Layer", "-", "Delete Layer"};
    EXPECT_EQ(labels(input({layer(1)}, 1)), lone);

    // The three states change the wording of an entry but not its position, so the same indexes
    // still apply.
    Input hidden_locked_masked = input({layer(1)}, 1);
    hidden_locked_masked.row.visible = false;
    hidden_locked_masked.row.locked = true;
    hidden_locked_masked.mask_present = true;
    const V flipped = labels(hidden_locked_masked);
    EXPECT_EQ(flipped[0], "Show Layer");
    EXPECT_EQ(flipped[1], "Unlock Layer");
    EXPECT_EQ(flipped[6], "Remove Mask");

    // Siblings on both sides, then a layer inside a group, then the group.
    const std::vector<LayerInfo> rows{layer(1), layer(2), layer(3), layer(4, LayerType::Raster, 9),
                                      layer(9, LayerType::Group)};
    // Layer 2 has layer 1 below it and layer 3 above it, so both moves are offered.
    EXPECT_EQ(labels(input(rows, 2)),
              (V{"Hide Layer", "Lock Layer", "Rename", "-", "Move Up", "Move Down", "Group Layer", "-", "Add Mask",
                 "Layer Style", "-", "Add Adjustment Layer", "-", "Delete Layer"}));
    // Layer 1 is stored first and so lies at the bottom of the stack: up is the way it can go.
    EXPECT_EQ(labels(input(rows, 1))[4], "Move Up");
    // Layer 4 is the only child of group 9. The other rows are not its siblings, so it gets no
    // moves, but it can leave the group.
    EXPECT_EQ(labels(input(rows, 4)),
              (V{"Hide Layer", "Lock Layer", "Rename", "-", "Group Layer", "Remove from Group", "-", "Add Mask",
                 "Layer Style", "-", "Add Adjustment Layer", "-", "Delete Layer"}));
    // Group 9 is stored last among the top-level rows, so it can only move down. A group has no
    // adjustment entry, and menu_lines keeps the separators on both sides of the gap, which gives
    // two in a row.
    EXPECT_EQ(labels(input(rows, 9)),
              (V{"Hide Layer", "Lock Layer", "Rename", "-", "Move Down", "Ungroup Group", "-", "Add Mask",
                 "Layer Style", "-", "-", "Delete Group and Contents"}));

    // "Edit Text" comes right after "Add Adjustment Layer" at index 9, where a raster layer has a
    // separator.
    EXPECT_EQ(labels(input({layer(1, LayerType::Text)}, 1))[10], "Edit Text");
    Input adjusted = input({layer(1)}, 1);
    // Set on both copies of the layer so that `row` and `rows` agree on it.
    adjusted.row.has_adjustment = true;
    adjusted.rows[0].has_adjustment = true;
    const V with_adjustment = labels(adjusted);
    EXPECT_EQ(with_adjustment[9], "Edit Adjustment");
    EXPECT_EQ(with_adjustment[10], "Remove Adjustment");
    // Editing and removing take the place of adding, so a layer never shows all three.
    EXPECT_EQ(std::ranges::count(with_adjustment, "Add Adjustment Layer"), 0);
}

// The chosen layer is a text layer with another below it, so that "Edit Text" and "Move Down" are
// both present. Its id 7 differs from its position 1 in the rows, so a message that carried the
// position would fail.
TEST(LayerContextMenu, EntriesSendTheirLayerMessage) {
    const auto lines = menu_lines(input({layer(1), layer(7, LayerType::Text)}, 7));
    // The label must be one that the menu holds, because the iterator found is dereferenced
    // directly. The reference returned points into `lines`.
    auto message = [&](std::string_view label) -> const ui::Msg& {
        return std::ranges::find(lines, label, &Line::label)->message;
    };
    EXPECT_EQ(message("Hide Layer").as<msg::ToggleLayerVisibility>()->layer_id, 7u);
    EXPECT_EQ(message("Move Down").as<msg::MoveLayerDown>()->layer_id, 7u);
    EXPECT_EQ(message("Add Mask").as<msg::AddLayerMask>()->layer_id, 7u);
    EXPECT_EQ(message("Add Adjustment Layer").as<msg::OpenAdjustmentPicker>()->layer_id, 7u);
    EXPECT_EQ(message("Edit Text").as<msg::EditTextLayer>()->layer_id, 7u);
    EXPECT_EQ(message("Delete Layer").as<msg::DeleteLayer>()->layer_id, 7u);
}

TEST(LayerContextMenu, StaysInsideTheWindowAndClosesOnAPressOutside) {
    Input in = input({layer(1)}, 1);
    // Falls back to (0, 0) when no container has a left or top padding, a point that none of the
    // expectations below accept.
    const auto origin = [](const ui::Element& menu) {
        // The placed container: its padding is the menu's top-left corner.
        for (const ui::Container* c : ui::find_all<ui::Container>(menu))
            if (c->padding_value().left > 0 || c->padding_value().top > 0)
                return std::pair{c->padding_value().left, c->padding_value().top};
        return std::pair{0.0f, 0.0f};
    };
    in.x = 990;
    in.y = 790;
    // Near the bottom right corner the menu opens to the left of and above the pointer. Its left
    // edge is 990 - 220 = 770; merely pushing it back to a margin of 8 would give 1000 - 220 - 8 =
    // 772.
    EXPECT_EQ(origin(view(in, 1000, 800)), (std::pair{990.0f - 220.0f, 790.0f - menu_height(menu_lines(in), in.metrics.menu_text_size)}));
    in.x = 5;
    in.y = 5;
    // The pointer at (5, 5) is closer to the corner than the margin of 8, so the menu is moved in
    // to (8, 8).
    EXPECT_EQ(origin(view(in, 1000, 800)), (std::pair{8.0f, 8.0f}));
    // A short window: the panel keeps within height - 16 and its list scrolls.
    const ui::Element short_menu = view(in, 1000, 200);
    const auto short_lists = ui::find_all<ui::Scrollable>(short_menu);
    ASSERT_EQ(short_lists.size(), 1u);
    // The panel gets at most 200 - 16 = 184, and another 8 come off for the list inside it, which
    // leaves 176.
    EXPECT_EQ(short_lists[0]->size().height, ui::Length::fixed(200.0f - 16.0f - 8.0f));

    in.x = 100;
    in.y = 100;
    test::UiDriver driver({1000, 800}, view(in, 1000, 800));
    // With the menu's corner at (100, 100), the point (150, 119) falls on the first entry, "Hide
    // Layer".
    const auto sent = driver.click(150, 100 + 5 + 14);
    const auto* hide = test::UiDriver::first<msg::ToggleLayerVisibility>(sent);
    ASSERT_TRUE(hide);
    EXPECT_EQ(hide->layer_id, 1u);
    // The panel spans x from 100 to 320, so (600, 600) is outside it. The view is not rebuilt
    // after a message, so the menu is still there for the right click that follows.
    EXPECT_TRUE(test::UiDriver::first<msg::CloseLayerContextMenu>(driver.click(600, 600)));
    EXPECT_TRUE(test::UiDriver::first<msg::CloseLayerContextMenu>(driver.click(600, 600, ui::MouseButton::Right)));
}

// Absolute rectangles of the laid-out nodes: the text runs by their text,
// and every node of the given width.
void collect(const ui::Node& node, ui::Point at, float width, std::vector<ui::Rect>& boxes,
             std::vector<std::pair<std::string, ui::Rect>>& texts) {
    // A node's position is relative to its parent, so the absolute corner is the sum on the way
    // down: a child at (4, 4) in a panel at (100, 100) lies at (104, 104).
    const ui::Point here{at.x + node.position.x, at.y + node.position.y};
    // Recorded before the children are visited. The outermost node of the given width therefore
    // comes first in `boxes`, and the last text in tree order comes last in `texts`.
    if (node.size.width == width) boxes.push_back(ui::Rect::from(here, node.size));
    if (node.label)
        texts.emplace_back(*node.label,
                           ui::Rect{here.x + node.ink.x, here.y + node.ink.y, node.ink.width, node.ink.height});
    for (const ui::Node& child : node.children) collect(child, here, width, boxes, texts);
}

// The panel ends just below its last entry, whatever mix of entries and
// separators it holds: no empty band under "Delete Layer".
TEST(LayerContextMenu, ThePanelIsAsTallAsItsEntries) {
    const std::vector<LayerInfo> rows{layer(1), layer(2), layer(3), layer(4, LayerType::Raster, 9),
                                      layer(9, LayerType::Group)};
    // Three different mixes: layer 1 with one move entry, layer 2 with both, and the group with
    // two separators in a row.
    for (const std::uint64_t id : {1u, 2u, 9u}) {
        const Input in = input(rows, id);
        test::UiDriver driver({1000, 800}, view(in, 1000, 800));
        std::vector<ui::Rect> panels;
        std::vector<std::pair<std::string, ui::Rect>> texts;
        collect(driver.ui.layout(), {0, 0}, kMenuWidth, panels, texts);
        ASSERT_FALSE(panels.empty());
        const ui::Rect panel = panels.front();
        ASSERT_FALSE(texts.empty());
        const ui::Rect last = texts.back().second;
        EXPECT_EQ(texts.back().first, id == 9 ? "Delete Group and Contents" : "Delete Layer");
        // Below the last label: its entry's padding (6) and the panel's (4).
        EXPECT_NEAR(panel.y + panel.height - (last.y + last.height), 10.0f, 1.5f) << "layer " << id;
        // view() places the menu by menu_height, so that sum has to match the height the layout
        // really gives the panel. If they drift apart, a menu opened upwards no longer ends at the
        // pointer.
        EXPECT_NEAR(panel.height, menu_height(menu_lines(in), in.metrics.menu_text_size), 0.5f) << "layer " << id;
    }
}

// The index of a label in `kinds` is also the kind number its button must send, so the order of
// this array is part of what is checked.
TEST(AdjustmentLayerPicker, OffersTheFourKindsAndCancel) {
    const ThemePalette p = ThemePalette::for_preset(ThemePreset{0});
    const ui::Element picker = adjustment_layer_picker(p, default_ui_metrics());
    EXPECT_NE(ui::text_content(picker).find("Adjustment Layer"), std::string::npos);
    const char* kinds[] = {"Hue / Saturation", "Curves", "Gradient Map", "Brightness / Contrast"};
    for (std::uint8_t k = 0; k < 4; ++k) {
        const ui::Button* button = ui::find_button(picker, kinds[k]);
        ASSERT_TRUE(button) << kinds[k];
        EXPECT_EQ(button->message()->as<msg::AddAdjustmentLayer>()->kind, k);
    }
    ASSERT_TRUE(ui::find_button(picker, "Cancel"));
    // The picker closes with the same message as the context menu. The click at (20, 20), beside
    // the picker's panel, sends it too.
    EXPECT_TRUE(ui::find_button(picker, "Cancel")->message()->as<msg::CloseLayerContextMenu>());
    test::UiDriver driver({1000, 800}, picker);
    EXPECT_TRUE(test::UiDriver::first<msg::CloseLayerContextMenu>(driver.click(20, 20)));
}

}  // namespace
}  // namespace mesk::ordra_gui::layer_context_menu
