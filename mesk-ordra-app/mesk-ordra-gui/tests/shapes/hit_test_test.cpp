// The shapes under the pointer and the next layer that can take new content.
#include "shapes/hit_test.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace mesk::ordra_gui;
using mesk::protocol::LayerInfo;
using mesk::protocol::LayerType;
using mesk::protocol::VectorShape;
namespace shape = mesk::protocol::shape;

TEST(ShapesAtPoint, UnrotatedBoxesEdgesIncluded) {
    const float nan = std::nanf("");
    const std::vector<VectorShape> shapes = {
        shape::Line{.x1 = 10, .y1 = 10, .x2 = 0, .y2 = 0},                  // 0: box 0..10 either way
        shape::Rect{.x1 = 5, .y1 = 5, .x2 = 20, .y2 = 20},                  // 1
        shape::FreePath{},                                                  // 2: no points, never hit
        shape::FreePath{.pts = {{3, 4}}},                                   // 3: only its one point
        shape::Circle{.x1 = nan, .y1 = 0, .x2 = 8, .y2 = 8},                // 4: NaN ignored: box 8..8 by 0..8
        shape::FreePath{.pts = {{nan, 1}, {2, 2}, {6, nan}}},               // 5: x 2..6, y 1..2
    };
    struct Case {
        float x, y;
        std::vector<std::size_t> expected;
    } cases[] = {
        {5, 5, {100, 101}},       {0, 10, {100}},     {20, 20, {101}}, {21, 20, {}},
        {3, 4, {100, 103}},       {3, 4.5f, {100}},   {8, 3, {100, 104}},
        {4, 1.5f, {100, 105}},    {-1, -1, {}},       {nan, 5, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(shapes_at_point(shapes, 100, c.x, c.y), c.expected) << c.x << "," << c.y;
    EXPECT_TRUE(shapes_at_point({}, 0, 0, 0).empty());
}

TEST(ShapesAtPoint, ShapesAreHitWhereTheyAreDrawnTurnedAndStroked) {
    const float quarter = 1.5707964f;
    const std::vector<VectorShape> shapes = {
        // 0: a 40 x 10 bar turned upright about its centre (20, 5): x 15..25, y -15..25.
        shape::Rect{.x1 = 0, .y1 = 0, .x2 = 40, .y2 = 10, .angle = quarter},
        // 1: a horizontal line drawn 4 pixels wide; 2: one of no width.
        shape::Line{.x1 = 0, .y1 = 50, .x2 = 100, .y2 = 50, .stroke = 4},
        shape::Line{.x1 = 0, .y1 = 60, .x2 = 100, .y2 = 60},
    };
    struct Case {
        float x, y;
        std::vector<std::size_t> expected;
    } cases[] = {
        {20, 20, {0}}, {35, 5, {}}, {20, -14, {0}},  // the turned bar, not its unturned box
        {50, 51.5f, {1}}, {50, 48.5f, {1}}, {50, 52.5f, {}},
        {50, 60, {2}}, {50, 60.2f, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(shapes_at_point(shapes, 0, c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST(EditableLayerInfos, SkipsLockedAndContentlessKinds) {
    auto info = [](std::uint64_t id, LayerType type, bool locked = false, bool visible = true) {
        LayerInfo i;
        i.id = id, i.layer_type = type, i.locked = locked, i.visible = visible;
        return i;
    };
    EditableLayerInfos it{{info(1, LayerType::Raster, true), info(2, LayerType::Group), info(3, LayerType::Text),
                           info(4, LayerType::Vector), info(5, LayerType::Mask), info(6, LayerType::Raster, false, false)}};
    EXPECT_EQ(editable_layer_infos_next(it)->id, 3u);
    EXPECT_EQ(editable_layer_infos_next(it)->id, 6u);  // hidden, but not locked
    EXPECT_FALSE(editable_layer_infos_next(it));
    EXPECT_FALSE(editable_layer_infos_next(it));
    EditableLayerInfos empty;
    EXPECT_FALSE(editable_layer_infos_next(empty));
}
