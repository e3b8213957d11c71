/*
 * Checks the SVG text that preset_shape_svg writes for each kind of shape. path_of strips the
 * fixed document wrapper, and the tests then compare the path data exactly or count its coordinate
 * pairs with count_points. Exact comparison pins number formatting and command order as well as
 * geometry, so a harmless-looking change to either fails here.
 */
#include "mesk/vector/preset_shapes.hpp"
#include "mesk/vector/rasterize.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace mesk::vector {
namespace {

std::string path_of(const std::string& doc) {
    const std::string head = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1 1\"><path d=\"";
    const std::string tail = "\"/></svg>";
    // EXPECT and not ASSERT, because a fatal GoogleTest assertion cannot be used in a function
    // that returns a value.
    EXPECT_EQ(doc.rfind(head, 0), 0u) << doc;
    EXPECT_TRUE(doc.size() >= head.size() + tail.size() && doc.ends_with(tail)) << doc;
    return doc.substr(head.size(), doc.size() - head.size() - tail.size());
}

// Counts commas, one for each "x,y" pair: "M 0,0.44 L 0.7,0.44" gives 2. An arc command adds more
// than one, as its radii and flags are written with commas too.
std::size_t count_points(const std::string& d) {
    return static_cast<std::size_t>(std::count(d.begin(), d.end(), ','));
}

TEST(PresetShapes, ArrowTextsAreExact) {
    EXPECT_EQ(path_of(preset_shape_svg("arrow", {})),
              "M 0,0.44 L 0.7,0.44 L 0.7,0.09999999999999998 L 1,0.5 L 0.7,0.9 L 0.7,0.56 L 0,0.56 Z");
    // thick acts as a switch: 0.51 widens the shaft from 0.12 (0.44 to 0.56) to 0.24 (0.38 to
    // 0.62), while 0.5 still gives the default arrow.
    EXPECT_EQ(path_of(preset_shape_svg("arrow", {{"thick", 0.51f}})),
              "M 0,0.38 L 0.7,0.38 L 0.7,0.09999999999999998 L 1,0.5 L 0.7,0.9 L 0.7,0.62 L 0,0.62 Z");
    EXPECT_EQ(preset_shape_svg("arrow", {{"thick", 0.5f}}), preset_shape_svg("arrow", {}));
}

TEST(PresetShapes, StarParameters) {
    const std::string d = path_of(preset_shape_svg("star", {}));
    EXPECT_EQ(d.rfind("M 0.49999997,0 L ", 0), 0u) << d;
    EXPECT_EQ(count_points(d), 10u);
    EXPECT_TRUE(d.ends_with(" Z"));
    // Counts below 3 are raised to 3, and each star point adds an outer and an inner vertex, hence
    // 6.
    for (float n : {2.0f, 0.0f, -4.0f}) EXPECT_EQ(count_points(path_of(preset_shape_svg("star", {{"points", n}}))), 6u);
    // The fraction is dropped, not rounded: 7.9 makes 7 points and 14 vertices.
    EXPECT_EQ(count_points(path_of(preset_shape_svg("star", {{"points", 7.9f}}))), 14u);
    // A count past any shape's vertices is capped, not allocated.
    EXPECT_EQ(count_points(path_of(preset_shape_svg("star", {{"points", 4e9f}}))), 2u * kMaxShapeVertices);
    // Inner radius 0 is raised to 0.05: the first inner point sits 0.025 from the centre.
    EXPECT_EQ(preset_shape_svg("star", {{"inner_radius", 0.0f}}), preset_shape_svg("star", {{"inner_radius", 0.05f}}));
    EXPECT_EQ(preset_shape_svg("star", {{"unrelated", 3.0f}}), preset_shape_svg("star", {}));
}

TEST(PresetShapes, FixedAndComputedKinds) {
    EXPECT_EQ(path_of(preset_shape_svg("cross", {})),
              "M 0.25,0 L 0.75,0 L 0.75,0.25 L 1,0.25 L 1,0.75 L 0.75,0.75 L 0.75,1 L 0.25,1 L 0.25,0.75 L 0,0.75 L "
              "0,0.25 L 0.25,0.25 Z");
    EXPECT_EQ(path_of(preset_shape_svg("arrow4", {})),
              "M 0.375,0.375 L 0.375,0.15 L 0.5,0 L 0.625,0.15 L 0.625,0.375 L 0.625,0.375 L 0.85,0.375 L 1,0.5 L "
              "0.85,0.625 L 0.625,0.625 L 0.625,0.625 L 0.625,0.85 L 0.5,1 L 0.375,0.85 L 0.375,0.625 L 0.375,0.625 L "
              "0.15,0.625 L 0,0.5 L 0.15,0.375 L 0.375,0.375 Z");
    EXPECT_EQ(path_of(preset_shape_svg("bubble", {})),
              "M 0.86,0.5 A 0.36,0.4 0 1,0 0.14,0.5 A 0.36,0.4 0 0,0 0.5,0.86 L 0.3,1.0 L 0.5,0.82 A 0.36,0.4 0 0,0 "
              "0.86,0.5 Z");

    const std::string gear = path_of(preset_shape_svg("gear", {}));
    const auto hole = gear.find(" Z M ");
    // Must be fatal, since adding 3 to npos would wrap round to a valid offset and compare
    // unrelated text.
    ASSERT_NE(hole, std::string::npos);
    // Skipping three characters, " Z ", lands on the M that starts the second sub-path.
    EXPECT_EQ(gear.substr(hole + 3, 11), "M 0.62,0.5 ");
    EXPECT_EQ(count_points(gear), 16u + 17u);
    EXPECT_FALSE(gear.ends_with(" Z"));

    EXPECT_EQ(count_points(path_of(preset_shape_svg("heart", {}))), 32u);
    EXPECT_EQ(count_points(path_of(preset_shape_svg("crescent", {}))), 66u);
}

TEST(PresetShapes, UnknownKindsAndBuiltinList) {
    // Kind names are case-sensitive, and an unknown one gives an empty string.
    EXPECT_EQ(preset_shape_svg("Star", {}), "");
    EXPECT_EQ(preset_shape_svg("", {}), "");

    const auto list = builtin_preset_shapes();
    const std::vector<std::string> names = {"arrow", "star",  "rhombus",  "cylinder", "heart", "bubble",
                                            "gear",  "cross", "crescent", "bolt",     "arrow4"};
    // Fatal because the loop indexes list by the positions in names; the order of the list is
    // checked too.
    ASSERT_EQ(list.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(list[i].first, names[i]);
        EXPECT_EQ(list[i].second, preset_shape_svg(names[i], {}));
        EXPECT_FALSE(list[i].second.empty());
    }
}

}  // namespace
}  // namespace mesk::vector
