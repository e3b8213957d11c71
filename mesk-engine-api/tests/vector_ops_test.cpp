/*
 * Checks editing vector shapes: adding, deleting, reordering, combining and restyling them, and
 * how their layers are drawn. Shapes are the source and a layer's pixels are derived from them, so
 * tests that look at pixels install the drawing hooks first and sync the tiles after an edit.
 * Edits name a layer by id and a shape by its index, and most checks pair the resulting list with
 * the history entry. The later tests compare redrawn layers with a full composite, a fresh
 * rasterization, or the old pixels moved by hand.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "engine_fixture.hpp"
#include "mesk/engine_api/vector_text_hooks.hpp"
#include "mesk/protocol/shape_mirror.hpp"
#include "mesk/vector/rasterize.hpp"

namespace mesk::engine_api {
namespace {

namespace shape = protocol::shape;
using protocol::VectorShape;
using testing::make_engine;

// A filled red square with a thin black outline. The name appears in history labels, and when it
// is empty the label shows the kind, as in "Add Vector Shape (Rect)".
VectorShape rect(std::string name = {}) {
    shape::Rect r;
    r.name = std::move(name);
    r.x1 = 1, r.y1 = 1, r.x2 = 6, r.y2 = 6;
    r.stroke = 1;
    r.color = {0, 0, 0, 255};
    r.fill = true;
    r.fill_color = {255, 0, 0, 255};
    return r;
}

VectorShape path(std::vector<protocol::PointF> pts, protocol::Color color = {0, 0, 0, 255}) {
    shape::FreePath p;
    p.pts = std::move(pts);
    p.color = color;
    p.stroke = 3;
    return p;
}

// Needs at least one entry, since back() on an empty list is undefined.
std::string last_entry(const Engine& e) { return e.document.history.names().back(); }

// An engine whose active layer is a vector layer holding `shapes`.
std::pair<Engine, std::uint64_t> vector_engine(std::vector<VectorShape> shapes) {
    // Adding a shape is what creates and selects a vector layer, so one is added even for an empty
    // list, and the whole list is then replaced. The first shape is copied because the list is
    // moved from afterwards, and the id is read before the engine is moved out.
    auto e = make_engine(8, 8);
    auto first = shapes.empty() ? rect() : shapes.front();
    e.add_vector_shape(first);
    const std::uint64_t id = *e.document.active_layer_id();
    e.set_vector_shapes(id, std::move(shapes));
    return {std::move(e), id};
}

// The reference points into the layer's own list. Copy an element before an edit if its old value
// is needed afterwards. The layer must be a vector layer, since the result of shapes() is
// dereferenced unchecked.
const std::vector<VectorShape>& shapes_of(const Engine& e, std::uint64_t id) {
    for (const auto& l : e.document.layers)
        if (l.id == id) return *l.data.shapes();
    throw std::runtime_error("no layer");
}

TEST(VectorOps, AddingToARasterLayerMakesANewVectorLayerThatUndoRemoves) {
    auto e = make_engine(8, 8);
    const auto layers_before = e.document.layers.size();
    e.add_vector_shape(rect());
    ASSERT_EQ(e.document.layers.size(), layers_before + 1);
    const auto& added = e.document.layers.back();
    // The number is the layer count before adding, so the first vector layer in a document with
    // one layer is "Vector 1".
    EXPECT_EQ(added.name, "Vector " + std::to_string(layers_before));
    EXPECT_EQ(added.layer_type, protocol::LayerType::Vector);
    EXPECT_EQ(added.pixels.size(), 8u * 8 * 4);
    EXPECT_NE(added.id, 0u);
    // The new layer becomes the active one, and that is why the next shape joins it instead of
    // making another layer.
    EXPECT_EQ(e.document.active_layer, e.document.layers.size() - 1);
    EXPECT_EQ(last_entry(e), "Add Vector Shape (Rect)");

    // The next shape goes into that layer, labelled by its name.
    e.add_vector_shape(rect("Box"));
    EXPECT_EQ(e.document.layers.size(), layers_before + 1);
    EXPECT_EQ(e.document.layers.back().data.shape_count(), 2u);
    EXPECT_EQ(last_entry(e), "Add Vector Shape (Box)");

    // The first undo takes back only the second shape. The second undo removes the layer together
    // with the first shape, because both came from one edit.
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(e.document.layers.back().data.shape_count(), 1u);
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(e.document.layers.size(), layers_before);
}

TEST(VectorOps, DeleteAndReorder) {
    const auto a = rect("A"), b = rect("B"), c = rect("C");
    auto [e, id] = vector_engine({a, b, c});
    const auto entries = e.document.history.size();
    // An index past the end removes nothing, yet an entry is still recorded. Its label has no name
    // in brackets, as there is no shape to name.
    e.delete_vector_shape(id, 5);
    EXPECT_EQ(shapes_of(e, id).size(), 3u);
    EXPECT_EQ(e.document.history.size(), entries + 1);
    EXPECT_EQ(last_entry(e), "Delete Vector Shape");

    // The target index counts after the shape has been taken out. Moving 0 to 2 in A, B, C leaves
    // B, C and puts A at the end. Moving 2 to 0 below gives C, A, B.
    e.reorder_vector_shape(id, 0, 2);
    EXPECT_EQ(shapes_of(e, id), (std::vector<VectorShape>{b, c, a}));
    e.set_vector_shapes(id, {a, b, c});
    e.reorder_vector_shape(id, 2, 0);
    EXPECT_EQ(shapes_of(e, id), (std::vector<VectorShape>{c, a, b}));
    EXPECT_EQ(last_entry(e), "Reorder Vector Shape");

    e.delete_vector_shape(id, 1);
    EXPECT_EQ(shapes_of(e, id), (std::vector<VectorShape>{c, b}));
    EXPECT_EQ(last_entry(e), "Delete Vector Shape (A)");

    // A vector layer without shapes stays a vector layer: the optional has a value and the list in
    // it is empty.
    e.set_vector_shapes(id, {});
    EXPECT_TRUE(e.active_layer_vector_shapes().has_value());
    EXPECT_TRUE(e.active_layer_vector_shapes()->empty());
}

TEST(VectorOps, PathBooleanCombinesTwoFreePaths) {
    const auto p = path({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {9, 8, 7, 255});
    const auto q = path({{5, 5}, {15, 5}, {15, 15}, {5, 15}});
    auto [e, id] = vector_engine({p, rect(), q, shape::Line{}});
    const auto entries = e.document.history.size();
    // The arguments after the id are the operation and the two shape indices. Each call here is
    // refused for another reason: a line as operand, the same shape twice, an index past the end,
    // and an unknown operation. None of them may record an entry.
    EXPECT_FALSE(e.path_boolean(id, 0, 0, 3));  // a line has no inside
    EXPECT_FALSE(e.path_boolean(id, 0, 0, 0));
    EXPECT_FALSE(e.path_boolean(id, 0, 0, 7));
    EXPECT_FALSE(e.path_boolean(id, 9, 0, 2));
    EXPECT_EQ(e.document.history.size(), entries);

    // Operation 3 is Xor. Both operands leave the list and the result goes on top, so path,
    // rectangle, path, line becomes rectangle, line, result. It takes colour and stroke from the
    // first operand but no name.
    ASSERT_TRUE(e.path_boolean(id, 3, 0, 2));
    const auto& list = shapes_of(e, id);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], rect());
    const auto& combined = std::get<shape::FreePath>(list[2]);
    EXPECT_TRUE(combined.closed);
    EXPECT_TRUE(combined.name.empty());
    EXPECT_EQ(combined.color, (protocol::Color{9, 8, 7, 255}));
    EXPECT_EQ(combined.stroke, 3.0f);
    EXPECT_EQ(last_entry(e), "Path Boolean (Xor)");

    ASSERT_TRUE(e.undo());
    EXPECT_EQ(shapes_of(e, id).size(), 4u);

    // Disjoint paths have no intersection: nothing changes.
    e.set_vector_shapes(id, {p, path({{50, 50}, {60, 50}, {60, 60}})});
    EXPECT_FALSE(e.path_boolean(id, 1, 0, 1));
}

// Figures take part as the outline they are drawn with: two rectangles, one
// of them turned a quarter, unite into one path with the first one's look.
TEST(VectorOps, PathBooleanTakesFiguresByTheirOutlines) {
    shape::Rect wide;
    wide.x1 = -5, wide.y1 = 4, wide.x2 = 15, wide.y2 = 8;  // turned: x 3..7, y -4..16
    // The turn is about the centre (5, 6). Half sizes of 10 and 2 swap, which gives x from 5 - 2
    // to 5 + 2 and y from 6 - 10 to 6 + 10.
    wide.angle = std::numbers::pi_v<float> / 2;
    auto [e, id] = vector_engine({rect(), wide});
    ASSERT_TRUE(e.path_boolean(id, 0, 0, 1));
    const auto& list = shapes_of(e, id);
    ASSERT_EQ(list.size(), 1u);
    const auto& united = std::get<shape::FreePath>(list[0]);
    EXPECT_TRUE(united.fill);
    EXPECT_EQ(united.fill_color, (protocol::Color{255, 0, 0, 255}));
    EXPECT_EQ(united.stroke, 1.0f);
    // The other rectangle spans 1 to 6 on both axes, so the union reaches from 1 to 7 across and
    // from -4 to 16 down. Its left edge is at exactly 1 despite a stroke of 1, so the stroke's
    // width is not part of the outline.
    float minx = 1e9f, maxx = -1e9f, miny = 1e9f, maxy = -1e9f;
    for (const auto& pt : united.pts) {
        minx = std::min(minx, pt.x), maxx = std::max(maxx, pt.x);
        miny = std::min(miny, pt.y), maxy = std::max(maxy, pt.y);
    }
    EXPECT_NEAR(minx, 1, 1e-3);
    EXPECT_NEAR(maxx, 7, 1e-3);
    EXPECT_NEAR(miny, -4, 1e-3);
    EXPECT_NEAR(maxy, 16, 1e-3);
    EXPECT_EQ(last_entry(e), "Path Boolean (Union)");
}

TEST(VectorOps, PropertySettersClampAndRecord) {
    auto [e, id] = vector_engine({rect(), path({{0, 0}, {4, 4}}), shape::Line{}});
    // A negative width is held at 0, and the edit is recorded since it changed the stroke. NaN
    // must not get through either: it compares false with every bound, so a plain clamp would let
    // it pass.
    e.set_vector_shape_stroke_width(id, 0, -3.0f);
    EXPECT_EQ(std::get<shape::Rect>(shapes_of(e, id)[0]).stroke, 0.0f);
    EXPECT_EQ(last_entry(e), "Set Stroke Width (Rect)");
    e.set_vector_shape_stroke_width(id, 0, NAN);
    EXPECT_EQ(std::get<shape::Rect>(shapes_of(e, id)[0]).stroke, 0.0f);
    e.set_vector_shape_opacity(id, 0, 1.5f);  // clamped to the opacity it has: nothing recorded
    EXPECT_EQ(std::get<shape::Rect>(shapes_of(e, id)[0]).opacity, 1.0f);
    EXPECT_EQ(last_entry(e), "Set Stroke Width (Rect)");
    e.set_vector_shape_hardness(id, 0, -1.0f);
    EXPECT_EQ(std::get<shape::Rect>(shapes_of(e, id)[0]).hardness, 0.0f);

    // What changes nothing records nothing.
    const auto entries = e.document.history.size();
    e.toggle_vector_shape_fill(id, 0, true);  // already filled
    // A copy, so that the comparison after the rotation is not made between the shape and itself.
    const auto before = shapes_of(e, id)[1];
    e.rotate_vector_shape(id, 1, 1.0f);  // a FreePath has no angle
    EXPECT_EQ(shapes_of(e, id)[1], before);
    e.set_vector_shape_fill_color(id, 2, 0xFF00FF00u);  // a Line has no fill colour
    EXPECT_EQ(e.document.history.size(), entries);
    // The packed colour has alpha in the highest byte and red in the lowest, so 0xFF0000FF reads
    // as opaque red.
    e.set_vector_shape_stroke_color(id, 2, 0xFF0000FFu);
    EXPECT_EQ(std::get<shape::Line>(shapes_of(e, id)[2]).color, (protocol::Color{255, 0, 0, 255}));

    // A cap change is an entry of its own: undo gives the caps back, and the
    // opacity set before survives the undo and redo of the caps.
    e.set_vector_shape_opacity(id, 2, 0.5f);
    // Counted after the opacity edit, so the difference of one below belongs to the caps alone.
    const auto caps_before = e.document.history.size();
    e.set_line_caps(id, 2, protocol::LineCap::Arrow, protocol::LineCap::Flat);
    EXPECT_EQ(std::get<shape::Line>(shapes_of(e, id)[2]).cap_end, protocol::LineCap::Flat);
    EXPECT_EQ(e.document.history.size(), caps_before + 1);
    EXPECT_EQ(last_entry(e), "Set Line Caps (Line)");
    e.set_line_caps(id, 2, protocol::LineCap::Arrow, protocol::LineCap::Flat);  // the same caps: no step
    EXPECT_EQ(e.document.history.size(), caps_before + 1);
    ASSERT_TRUE(e.undo());
    // Round is the end cap the line had before the edit. The opacity of 0.5 must stay, as undoing
    // the caps may not reach back into the entry before.
    EXPECT_EQ(std::get<shape::Line>(shapes_of(e, id)[2]).cap_end, protocol::LineCap::Round);
    EXPECT_EQ(std::get<shape::Line>(shapes_of(e, id)[2]).opacity, 0.5f);
    ASSERT_TRUE(e.redo());
    EXPECT_EQ(std::get<shape::Line>(shapes_of(e, id)[2]).cap_start, protocol::LineCap::Arrow);
    EXPECT_EQ(std::get<shape::Line>(shapes_of(e, id)[2]).opacity, 0.5f);

    // Missing layers and indices change and record nothing.
    const auto n = e.document.history.size();
    // First a valid layer with a missing shape, then a missing layer. Unlike deleting at a bad
    // index, these leave the history alone.
    e.set_vector_shape_opacity(id, 9, 0.5f);
    e.set_vector_shape_opacity(id + 1000, 0, 0.5f);
    EXPECT_EQ(e.document.history.size(), n);
}

TEST(VectorOps, TileSyncDrawsDirtyVectorLayers) {
    install_vector_text_hooks();
    auto e = make_engine(8, 8);
    e.add_vector_shape(rect());
    const auto& layer = e.document.layers.back();
    // Before the sync the layer holds the shape but not its picture. Afterwards (3, 3) lies in the
    // red fill, while (7, 7) is outside the square and has zero alpha, read from the top byte.
    e.sync_dirty_tiles();
    EXPECT_EQ(layer.get_pixel(3, 3), protocol::pack_color({255, 0, 0, 255}));
    EXPECT_EQ(layer.get_pixel(7, 7) >> 24, 0u);

    shape::SvgShape svg;
    svg.x1 = 0, svg.y1 = 0, svg.x2 = 8, svg.y2 = 8;
    svg.svg = "<svg viewBox=\"0 0 1 1\"><path d=\"M 0,0 L 1,0 L 1,1 Z\"/></svg>";
    e.add_vector_shape(svg);
    // The figure joined the same layer, so its index is 1, after the rectangle. The local svg
    // keeps the old text and serves for the comparison.
    e.set_vector_shape_svg(layer.id, 1, "<svg viewBox=\"0 0 1 1\"><path d=\"M 0,0 L 0,1 L 1,1 Z\"/></svg>");
    EXPECT_NE(std::get<shape::SvgShape>(shapes_of(e, layer.id)[1]).svg, svg.svg);
}

// A shape added composites only the part of the canvas it can reach, into a
// new layer or beside others, turned or not; a kind whose reach is not known
// composites the whole canvas. The picture is that of a whole composite.
TEST(VectorOps, AnAddedShapeRecompositesOnlyWhereItCanReach) {
    install_vector_text_hooks();
    auto e = make_engine(256, 256, false);
    // The first composite uses up what a new document has pending, so each later region comes from
    // the shape just added.
    e.render_composite_region();
    // The region's end is exclusive, so 0 to 256 counts as 256. No region at all counts as 0.
    const auto area = [](const std::optional<CompositeRegion>& region) {
        return region ? std::uint64_t{region->rect.x1 - region->rect.x0} * (region->rect.y1 - region->rect.y0) : 0;
    };
    shape::Rect box;
    // The corners are given in reverse, so the reach has to be computed from the smaller and
    // larger of each pair. Taken as they stand they would give a negative width.
    box.x1 = 90, box.y1 = 70, box.x2 = 40, box.y2 = 50;  // as dragged, up and to the left
    box.stroke = 6;
    box.hardness = 0.2f;
    box.color = {0, 0, 0, 255};
    box.fill = true;
    box.fill_color = {255, 0, 0, 255};
    shape::Circle turned;
    // A box 80 wide and 20 high, turned about (190, 130). The turned figure reaches well above row
    // 120 and below row 140, so the unturned box would be too small a region.
    turned.x1 = 150, turned.y1 = 120, turned.x2 = 230, turned.y2 = 140;
    turned.stroke = 3;
    turned.hardness = 0.5f;
    turned.color = {0, 90, 0, 255};
    turned.angle = 1.1f;
    shape::SvgShape figure;
    figure.x1 = 10, figure.y1 = 200, figure.x2 = 60, figure.y2 = 250;
    figure.fill = true;
    figure.fill_color = {0, 0, 255, 255};
    figure.svg = "<svg viewBox=\"0 0 1 1\"><path d=\"M 0,0 L 1,0 L 1,1 Z\"/></svg>";
    struct Case {
        VectorShape shape;
        bool whole;
    };
    // The first shape makes a new vector layer and the other two join it. That covers both ways of
    // adding and explains the count of two layers at the end.
    for (const auto& [added, whole] : {Case{box, false}, Case{turned, false}, Case{figure, true}}) {
        e.add_vector_shape(added);
        const auto region = e.render_composite_region();
        ASSERT_TRUE(region.has_value());
        // Less than a quarter of the canvas, 16384 pixels, leaves room for stroke and soft edges
        // around the shape. The comparison that follows catches a region cut too small, since
        // pixels outside it would be out of date.
        if (whole) EXPECT_EQ(area(region), 256u * 256);
        else EXPECT_LT(area(region), 256u * 256 / 4);
        EXPECT_EQ(e.get_composite_pixels(), e.composite_full());
    }
    EXPECT_EQ(e.document.layers.size(), 2u);
    EXPECT_EQ(e.get_composite_pixels()[(60 * 256 + 65) * 4], 255);  // the box's fill
}

TEST(VectorOps, VectorLayersAreDrawnAgainAfterAResize) {
    install_vector_text_hooks();
    auto e = make_engine(8, 8);
    e.add_vector_shape(rect());
    // The layer is drawn and tiled at the old size first, so there are old pixels that a resize
    // could wrongly scale up.
    e.sync_dirty_tiles();
    e.pre_tile_all_layers();
    ASSERT_TRUE(e.resize_image(24, 24, 1, 72.0f).value());
    // Drawn from the scaled shapes, not the old pixels resampled.
    const protocol::Layer& layer = e.document.layers.back();
    // The copy is cleared and drawn from its shapes alone, which gives the expected picture at the
    // new size.
    protocol::Layer fresh = layer.clone();
    std::fill(fresh.pixels.begin(), fresh.pixels.end(), std::uint8_t{0});
    vector::rasterize_vector_shapes(fresh);
    EXPECT_EQ(layer.pixels, fresh.pixels);
    // The resize itself must have redrawn the layer. No sync is called here, so a layer still
    // marked dirty would show old pixels.
    EXPECT_FALSE(layer.dirty);
    EXPECT_EQ(e.get_composite_pixels(), composite::composite_layers_parallel(e.document.layers, 24, 24));
}

// Pixels of a square layer that differ clearly from the first layer's pixels
// moved as `from` says (where each new pixel was before).
template <class From>
std::size_t differing(const protocol::Layer& before, const protocol::Layer& after, From from) {
    // Only alpha is compared, and a pixel counts when it differs by more than 128, so soft edges
    // do not add up. The casts to int keep the subtraction from wrapping below zero.
    std::size_t n = 0;
    for (std::uint32_t y = 0; y < after.height; ++y)
        for (std::uint32_t x = 0; x < after.width; ++x) {
            const auto [sx, sy] = from(x, y);
            n += std::abs(int(before.get_pixel(sx, sy) >> 24) - int(after.get_pixel(x, y) >> 24)) > 128;
        }
    return n;
}

// Turning or mirroring the image draws every figure as its pixels turned: a
// wide figure turned a quarter stands upright, a star mirrored left to right
// keeps its point up, a speech bubble's tail changes sides, a turned figure
// mirrors its turn; and a figure mirrored on its own (Flip H and V) likewise.
TEST(VectorOps, TurnedAndMirroredFiguresDrawAsTheirPixelsTurn) {
    install_vector_text_hooks();
    constexpr std::uint32_t N = 120;
    // Sets the box, turn and look shared by the figures. The requires test skips the fill for
    // kinds without that member, such as a line, which would not compile otherwise.
    const auto figure = [](auto s, float x1, float y1, float x2, float y2, float angle = 0) {
        s.x1 = x1, s.y1 = y1, s.x2 = x2, s.y2 = y2, s.angle = angle;
        s.stroke = 2;
        s.color = {0, 0, 0, 255};
        if constexpr (requires { s.fill; }) {
            s.fill = true;
            s.fill_color = {255, 0, 0, 255};
        }
        return VectorShape(s);
    };
    shape::SvgShape svg;  // a right triangle, its right angle at the bottom left
    svg.svg = "<svg viewBox=\"0 0 1 1\"><path d=\"M 0,0 L 0,1 L 1,1 Z\"/></svg>";
    shape::Line line;
    line.cap_end = protocol::LineCap::Arrow;
    const std::vector<std::pair<const char*, VectorShape>> figures = {
        {"wide rectangle", figure(shape::Rect{}, 20, 40, 100, 70)},
        {"turned rectangle", figure(shape::Rect{}, 20, 40, 100, 70, 0.5f)},
        {"heart", figure(shape::Heart{}, 20, 40, 100, 80)},
        {"star", figure(shape::Star{}, 25, 25, 95, 95)},
        {"turned star", figure(shape::Star{}, 25, 25, 95, 95, 0.3f)},
        {"speech bubble", figure(shape::Bubble{}, 20, 25, 100, 85)},
        {"crescent", figure(shape::Crescent{}, 20, 25, 100, 95)},
        {"bolt", figure(shape::Bolt{}, 30, 20, 80, 100)},
        {"svg figure", figure(svg, 20, 30, 90, 100, 0.2f)},
        {"line",
         [&] {
             // The helper has already set a stroke of 2, so the line is taken out of the variant
             // again to make it thicker.
             auto l = std::get<shape::Line>(figure(line, 20, 30, 100, 60, 0.3f));
             l.stroke = 6;
             return VectorShape(l);
         }()},
    };
    using Op = std::expected<bool, std::string> (Engine::*)();
    struct Transform {
        const char* name;
        Op op;
        std::pair<std::uint32_t, std::uint32_t> (*from)(std::uint32_t, std::uint32_t);
    };
    // Each function maps a pixel of the new picture to where it was before. For the clockwise turn
    // the new top right (119, 0) comes from (0, 119 - 119), the old top left. The lambdas can use
    // N without capturing it because it is a constant, which lets them convert to plain function
    // pointers.
    const Transform transforms[] = {
        {"quarter turn clockwise", &Engine::rotate_90_clockwise,
         [](std::uint32_t x, std::uint32_t y) { return std::pair{y, N - 1 - x}; }},
        {"quarter turn back", &Engine::rotate_90_counterclockwise,
         [](std::uint32_t x, std::uint32_t y) { return std::pair{N - 1 - y, x}; }},
        {"half turn", &Engine::rotate_180,
         [](std::uint32_t x, std::uint32_t y) { return std::pair{N - 1 - x, N - 1 - y}; }},
        {"flip horizontal", &Engine::flip_horizontal,
         [](std::uint32_t x, std::uint32_t y) { return std::pair{N - 1 - x, y}; }},
        {"flip vertical", &Engine::flip_vertical,
         [](std::uint32_t x, std::uint32_t y) { return std::pair{x, N - 1 - y}; }},
    };
    for (const auto& [name, s] : figures) {
        auto e = make_engine(N, N);
        e.add_vector_shape(s);
        e.sync_dirty_tiles();
        const protocol::Layer before = e.document.layers.back().clone();
        std::size_t painted = 0;
        // Starts at byte 3 and steps by 4, so only alpha is read. The count makes sure a figure
        // was drawn, since two blank layers would agree under any transform.
        for (std::size_t i = 3; i < before.pixels.size(); i += 4) painted += before.pixels[i] > 128;
        ASSERT_GT(painted, 100u) << name;
        // Edges may move by a pixel's anti-aliasing on each axis: no more than
        // twice the pixels along the figure's edge.
        const auto inside = [&](std::uint32_t x, std::uint32_t y) { return (before.get_pixel(x, y) >> 24) > 128; };
        std::size_t allowed = 0;
        // A painted pixel with an unpainted neighbour above, below or beside it lies on the edge
        // and allows two differences. A solid 10 by 10 block has 36 such pixels and allows 72. The
        // loops skip the outermost rows and columns so that x - 1 and y - 1 stay in range.
        for (std::uint32_t y = 1; y + 1 < N; ++y)
            for (std::uint32_t x = 1; x + 1 < N; ++x)
                allowed += 2 * (inside(x, y) &&
                                !(inside(x - 1, y) && inside(x + 1, y) && inside(x, y - 1) && inside(x, y + 1)));
        for (const Transform& t : transforms) {
            // A new engine for each transform keeps one turn from building on another. The sync
            // comes after the transform, so the picture is drawn from the changed shapes.
            auto turned = make_engine(N, N);
            turned.add_vector_shape(s);
            ASSERT_TRUE((turned.*t.op)()) << name;
            turned.sync_dirty_tiles();
            EXPECT_LE(differing(before, turned.document.layers.back(), t.from), allowed) << name << ", " << t.name;
        }
        // A figure mirrored across its own centre lines.
        for (const bool horizontal : {true, false}) {
            VectorShape mirrored = s;
            // Mirrors about the middle of the figure's own box, so the box stays in place and only
            // what is inside it changes sides.
            const protocol::ShapeBox c = s.coords();
            protocol::mirror_shape(mirrored, horizontal, horizontal ? (c.x1 + c.x2) / 2 : (c.y1 + c.y2) / 2);
            auto flipped = make_engine(N, N);
            flipped.add_vector_shape(mirrored);
            flipped.sync_dirty_tiles();
            const float cx = (c.x1 + c.x2) / 2, cy = (c.y1 + c.y2) / 2;
            const auto from = [&](std::uint32_t x, std::uint32_t y) {
                // Pixel x has its centre at x + 0.5, which is where the extra 1 comes from. With a
                // box from 20 to 100, 2 * cx is 120 and pixel 20 comes from 99. A box off the
                // canvas centre gives sources outside the image, and these are clamped before the
                // cast because converting a negative float to unsigned is undefined.
                const float mx = horizontal ? 2 * cx - 1 - float(x) : float(x);
                const float my = horizontal ? float(y) : 2 * cy - 1 - float(y);
                return std::pair{std::uint32_t(std::clamp(mx, 0.0f, float(N - 1))),
                                 std::uint32_t(std::clamp(my, 0.0f, float(N - 1)))};
            };
            EXPECT_LE(differing(before, flipped.document.layers.back(), from), allowed)
                << name << (horizontal ? ", mirrored left to right" : ", mirrored top to bottom");
        }
    }
}

}  // namespace
}  // namespace mesk::engine_api
