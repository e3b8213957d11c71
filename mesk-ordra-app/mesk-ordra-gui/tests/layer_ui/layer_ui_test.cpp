#include "layer_ui/layer_ui.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace mesk::ordra_gui::layer_ui;
using mesk::protocol::LayerInfo;
using mesk::protocol::LayerType;

namespace {

LayerInfo row(std::uint64_t id, std::optional<std::uint64_t> parent = std::nullopt, LayerType type = LayerType::Raster) {
    LayerInfo r;
    r.id = id;
    r.parent_id = parent;
    r.layer_type = type;
    return r;
}

TEST(SiblingPosition, MovesFollowThePlaceAmongSiblings) {
    // A, B, C bottom to top at the top level.
    const std::vector<LayerInfo> rows = {row(1), row(2), row(3)};
    const auto a = sibling_position(rows, 1), b = sibling_position(rows, 2), c = sibling_position(rows, 3);
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(a->can_move_up && !a->can_move_down);
    EXPECT_TRUE(b->can_move_up && b->can_move_down);
    EXPECT_TRUE(!c->can_move_up && c->can_move_down);
    EXPECT_FALSE(sibling_position(rows, 9));
    EXPECT_FALSE(sibling_position({}, 1));
}

TEST(SiblingPosition, KindAndParentFlags) {
    // X is the only child of G; T a text layer and J an adjustment layer at the top level.
    std::vector<LayerInfo> rows = {row(10, 20), row(20, std::nullopt, LayerType::Group), row(30, std::nullopt, LayerType::Text),
                                   row(40)};
    rows[3].has_adjustment = true;
    const auto x = *sibling_position(rows, 10);
    EXPECT_TRUE(x.in_group && x.can_group && x.can_add_adjustment);
    EXPECT_FALSE(x.can_move_up || x.can_move_down);
    const auto g = *sibling_position(rows, 20);
    EXPECT_EQ(g, (LayerActions{false, false, true, false, false, false, true, false}));
    const auto t = *sibling_position(rows, 30);
    EXPECT_TRUE(t.is_text && t.can_group && t.can_add_adjustment);
    const auto j = *sibling_position(rows, 40);
    EXPECT_TRUE(j.is_adjustment && !j.can_add_adjustment);
}

TEST(VisibleRows, TopOfTheStackFirstWithDepths) {
    // Stored X, Y, G: G on top with Y above X inside it.
    std::vector<LayerInfo> rows = {row(1, 3), row(2, 3), row(3, std::nullopt, LayerType::Group)};
    EXPECT_EQ(visible_rows(rows), (std::vector<LayerTreeEntry>{{2, 0, true}, {1, 1, false}, {0, 1, false}}));
    rows[2].collapsed = true;
    EXPECT_EQ(visible_rows(rows), (std::vector<LayerTreeEntry>{{2, 0, true}}));
    EXPECT_TRUE(visible_rows({}).empty());
}

TEST(VisibleRows, NestedGroupsListGrandchildrenBeforeTheNextSibling) {
    // Bottom layer B; outer group O holding inner group I (holding P) and Q; a row whose parent is missing.
    const std::vector<LayerInfo> rows = {row(1),
                                         row(5, 3),
                                         row(3, 2, LayerType::Group),
                                         row(6, 2),
                                         row(2, std::nullopt, LayerType::Group),
                                         row(7, 99)};
    EXPECT_EQ(visible_rows(rows), (std::vector<LayerTreeEntry>{{4, 0, true}, {3, 1, false}, {2, 1, true}, {1, 2, false}, {0, 0, false}}));
}

TEST(ClampMenuOrigin, KeepsTheMenuInsideTheWindow) {
    struct Case {
        float cx, cy, ww, wh, mw, mh;
        MenuPlacement expected;
    };
    const Case cases[] = {
        {1200, 700, 1280, 800, 220, 318, {980, 382, 784}},   // opens left of and above the pointer
        {100, 100, 1280, 800, 220, 318, {100, 100, 784}},    // room below and right
        {100, 100, 1280, 10, 220, 318, {100, 8, 0}},         // lower than two margins
        {4, 2, 1280, 800, 220, 318, {8, 8, 784}},            // clamped to the margin
        {100, 100, NAN, -5, 220, 318, {8, 8, 0}},            // no window
        {100, 50, 1280, 200, 220, 318, {100, 8, 184}},       // taller than the window: cut to it
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clamp_menu_origin(c.cx, c.cy, c.ww, c.wh, c.mw, c.mh, 8), c.expected) << c.cx << "," << c.cy;
    }
}

}  // namespace
