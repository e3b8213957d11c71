// The overlay's drawing checked as recorded geometry: shape drag previews,
// the dragged shape's outline, the main layer, the pressure bar and the
// clone brush preview.
#include "panels/canvas/overlay.hpp"
#include "panels/canvas/shape_overlay.hpp"
#include "overlay_geometry.hpp"

#include <mesk/ui/offscreen.hpp>

#include <gtest/gtest.h>

#include <cmath>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::canvas;
using namespace mesk::ordra_gui::test;
using mesk::protocol::ToolKind;
namespace ui = mesk::ui;
namespace shape = mesk::protocol::shape;

namespace {

// A 100 x 100 document in a 100 x 100 widget: the canvas origin is (0, 0).
CanvasProgram program(float zoom = 1) {
    CanvasProgram p;
    p.canvas_width = 100;
    p.canvas_height = 100;
    p.zoom = zoom;
    return p;
}

const ui::Rect kBounds{0, 0, 100, 100};

ui::Geometry preview(ToolKind tool, Quad drag, float zoom = 1, std::uint32_t star = 5, std::uint32_t sides = 6,
                     float radius = 0) {
    CanvasProgram p = program(zoom);
    p.tool.kind = tool;
    p.shape_drag = drag;
    p.star_points = star;
    p.polygon_sides = sides;
    p.rect_radius = radius;
    // Keep the drag's origin at the widget's corner at any zoom.
    const ui::Rect bounds{0, 0, 100 * zoom, 100 * zoom};
    ui::Frame f({bounds.width, bounds.height});
    p.draw_shape_preview(f, bounds);
    return std::move(f).into_geometry();
}

ui::Geometry outline(const mesk::protocol::VectorShape& s, float zoom = 1) {
    ui::Frame f({200, 200});
    draw_shape_overlay(f, s, 0, 0, zoom, ui::Stroke{});
    return std::move(f).into_geometry();
}

ui::Geometry main_layer(const CanvasProgram& p, const CanvasInteractionState& s = {}) {
    ui::Frame f({kBounds.width, kBounds.height});
    p.draw_main_layer(f, s, kBounds);
    return std::move(f).into_geometry();
}

}  // namespace

TEST(ShapeDragPreview, PathsByTool) {
    struct Case {
        const char* what;
        ToolKind tool;
        Quad drag;
        std::uint32_t star = 5, sides = 6;
        std::size_t paths;
        std::size_t first_points;  // end points in the first path (a closed path repeats none)
    } cases[] = {
        {"press without movement: circle of radius z", ToolKind::VectorCircle, {50, 50, 50, 50}, 5, 6, 1, 33},
        {"star_points 2 gives 3 points", ToolKind::VectorStar, {10, 10, 60, 60}, 2, 6, 1, 6},
        {"star_points 3 gives 3 points", ToolKind::VectorStar, {10, 10, 60, 60}, 3, 6, 1, 6},
        {"polygon_sides 0 is a triangle", ToolKind::VectorPolygon, {10, 10, 60, 60}, 5, 0, 1, 3},
        {"cylinder: two ellipses and two sides", ToolKind::VectorCylinder, {10, 10, 60, 60}, 5, 6, 4, 37},
        {"bubble: ellipse and tail", ToolKind::VectorBubble, {10, 10, 60, 60}, 5, 6, 2, 49},
        {"gear: teeth and hub", ToolKind::VectorGear, {10, 10, 60, 60}, 5, 6, 2, 16},
        {"crescent: one path of both arcs", ToolKind::VectorCrescent, {10, 10, 60, 60}, 5, 6, 1, 98},
        {"arrow: shaft and two barbs", ToolKind::VectorArrow, {10, 10, 60, 10}, 5, 6, 3, 2},
        {"select tool: a plain rectangle", ToolKind::Select, {10, 10, 60, 40}, 5, 6, 1, 4},
        {"custom shape: a plain rectangle", ToolKind::CustomShape, {10, 10, 60, 40}, 5, 6, 1, 4},
    };
    for (const auto& c : cases) {
        auto s = strokes(preview(c.tool, c.drag, 1, c.star, c.sides));
        ASSERT_EQ(s.size(), c.paths) << c.what;
        EXPECT_EQ(points(s[0].path).size(), c.first_points) << c.what;
        EXPECT_EQ(s[0].stroke.dash, (std::vector<float>{5, 5})) << c.what;
    }
}

TEST(ShapeDragPreview, DirectionRadiusAndZoom) {
    // Dragging up-left gives the same box as down-right; the line keeps its direction.
    EXPECT_EQ(extent(strokes(preview(ToolKind::VectorRhombus, {60, 40, 10, 10}))[0].path),
              extent(strokes(preview(ToolKind::VectorRhombus, {10, 10, 60, 40}))[0].path));
    auto line = points(strokes(preview(ToolKind::VectorLine, {60, 40, 10, 10}))[0].path);
    EXPECT_EQ(line.front().x, 60);
    EXPECT_EQ(line.back().x, 10);

    // At zoom 4 the arrow's barbs are 12 px long and the dashed line 0.5 wide.
    auto arrow = strokes(preview(ToolKind::VectorArrow, {0, 0, 10, 0}, 4));
    ASSERT_EQ(arrow.size(), 3u);
    auto barb = points(arrow[1].path);
    EXPECT_NEAR(std::hypot(barb[1].x - barb[0].x, barb[1].y - barb[0].y), 12, 1e-3);
    EXPECT_FLOAT_EQ(barb[0].x, 40);  // at the pointer
    EXPECT_FLOAT_EQ(arrow[0].stroke.width, 0.5f);

    // A corner radius above half the shorter side is clamped to it: the top
    // edge of a 50 x 20 box starts 10 px in.
    auto rounded = points(strokes(preview(ToolKind::VectorRect, {0, 0, 50, 20}, 1, 5, 6, 100))[0].path);
    EXPECT_FLOAT_EQ(rounded[0].x, 10);
    EXPECT_FLOAT_EQ(rounded[1].x, 40);
}

TEST(ShapeOverlay, OutlinesByKind) {
    shape::Circle big;
    big.x2 = big.y2 = 10;
    shape::Circle small;
    small.x2 = small.y2 = 2;
    shape::Star star;
    star.x2 = star.y2 = 20;
    star.points = 1;
    star.inner_radius = std::nanf("");
    shape::Polygon poly;
    poly.x2 = poly.y2 = 20;
    poly.sides = 2;
    shape::FreePath free;
    free.pts = {{0, 0}, {10, 0}, {10, 10}};
    free.closed = true;
    shape::FreePath empty;
    struct Case {
        const char* what;
        mesk::protocol::VectorShape s;
        std::size_t paths;
        std::size_t first_points;
        bool first_closed;
    } cases[] = {
        {"10 x 10 circle: 60 segments", big, 1, 61, true},
        {"2 x 2 circle: 32 segments", small, 1, 33, true},
        {"star with 1 point: 3 points", star, 1, 6, true},
        {"polygon with 2 sides: a triangle", poly, 1, 3, true},
        {"closed free path drawn open", free, 1, 3, false},
        {"empty free path draws nothing", empty, 0, 0, false},
    };
    for (const auto& c : cases) {
        auto s = strokes(outline(c.s));
        ASSERT_EQ(s.size(), c.paths) << c.what;
        if (c.paths == 0) continue;
        EXPECT_EQ(points(s[0].path).size(), c.first_points) << c.what;
        EXPECT_EQ(closed(s[0].path), c.first_closed) << c.what;
    }
}

TEST(ShapeOverlay, RotatedCylinderStaysUprightAndTheArrowTurns) {
    shape::Cylinder cyl;
    cyl.x1 = 10, cyl.y1 = 20, cyl.x2 = 50, cyl.y2 = 80, cyl.angle = 0.7f;
    auto s = strokes(outline(cyl));
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(points(s[2].path).front().x, 10);  // left side, unrotated
    EXPECT_EQ(points(s[3].path).back().x, 50);
    auto e = extent(s[0].path);
    EXPECT_NEAR(e[0], 10, 1e-3);
    EXPECT_NEAR(e[2], 50, 1e-3);

    // An arrow turned by 90 degrees: the barbs sit at the drawn tip, symmetric about the shaft.
    shape::Arrow arrow;
    arrow.x1 = 0, arrow.y1 = 50, arrow.x2 = 100, arrow.y2 = 50, arrow.angle = 1.5707964f;
    auto a = strokes(outline(arrow));
    ASSERT_EQ(a.size(), 3u);
    const auto tip = points(a[0].path).back();
    EXPECT_NEAR(tip.x, 50, 1e-3);
    EXPECT_NEAR(tip.y, 100, 1e-3);
    const auto b1 = points(a[1].path).back(), b2 = points(a[2].path).back();
    EXPECT_NEAR(b1.y, b2.y, 1e-3);
    EXPECT_NEAR(b1.x - 50, 50 - b2.x, 1e-3);
}

TEST(OverlayMainLayer, SelectionPolygonTransformAndCrop) {
    // The rectangle selection line is 0.5 wide at zoom 4, and hidden while a transform floats.
    CanvasProgram p = program(4);
    p.selection_drag = Quad{1, 1, 5, 5};
    auto sel = strokes(main_layer(p));
    ASSERT_EQ(sel.size(), 1u);
    EXPECT_FLOAT_EQ(sel[0].stroke.width, 0.5f);
    TransformBox t;
    t.pixels.assign(4, 255);
    t.source_width = t.source_height = 1;
    t.x = t.y = 0, t.width = t.height = 4;
    p.transform_box = t;
    auto floating = strokes(main_layer(p));
    EXPECT_FALSE(floating.empty());
    EXPECT_TRUE(std::none_of(floating.begin(), floating.end(), [](const auto& st) {
        return st.stroke.color == ui::Color::rgba(0.0f, 0.6f, 1.0f, 1.0f);
    }));

    // One polygon vertex draws nothing; two draw a segment and two dots.
    CanvasProgram poly = program();
    poly.polygon_points = {{10, 10}};
    EXPECT_TRUE(main_layer(poly).commands.empty());
    poly.polygon_points.push_back({20, 20});
    auto g = main_layer(poly);
    EXPECT_EQ(strokes(g).size(), 1u);
    EXPECT_EQ(fills(g).size(), 2u);

    // A crop covering the canvas draws no shading; past the right edge, no right band.
    CanvasProgram crop = program();
    crop.crop_visible = true;
    crop.crop_rect = Quad{0, 0, 100, 100};
    auto whole = fills(main_layer(crop));
    EXPECT_TRUE(std::none_of(whole.begin(), whole.end(), [](const auto& f) { return f.color.a == 0.5f; }));
    crop.crop_rect = Quad{50, 20, 80, 50};
    auto past = fills(main_layer(crop));
    EXPECT_EQ(std::count_if(past.begin(), past.end(), [](const auto& f) { return f.color.a == 0.5f; }), 3);
    // At zoom 4 the crop handles are 2 x 2.
    crop.zoom = 4;
    auto handles = fills(main_layer(crop));
    const auto e = extent(handles.back().path);
    EXPECT_FLOAT_EQ(e[2] - e[0], 2);
}

TEST(OverlayMainLayer, TextAndShapeBoxHandles) {
    CanvasProgram p = program();
    p.text_box = TextBox{1, 10, 10, 40, 20, 10, 10, 0, TextOrigin::TopLeft};
    auto white_squares = [](const ui::Geometry& g, float side) {
        auto f = fills(g);
        return std::count_if(f.begin(), f.end(), [&](const auto& x) {
            const auto e = extent(x.path);
            return x.color == ui::Color::White && std::fabs(e[2] - e[0] - side) < 1e-3;
        });
    };
    EXPECT_EQ(white_squares(main_layer(p), 12), 7);
    p.text_box->origin = TextOrigin::Center;
    EXPECT_EQ(white_squares(main_layer(p), 12), 8);

    // Hovering the rotate knob turns it white and adds the yellow sign.
    CanvasProgram s = program();
    s.shape_box = Quad{20, 40, 60, 70};
    CanvasInteractionState st;
    st.hovered_shape_handle = TransformHandle::Rotate;
    auto g = main_layer(s, st);
    EXPECT_EQ(white_squares(g, 8), 9);  // eight handles and the knob (radius 4) in white
    st.hovered_shape_handle = TransformHandle::None;
    EXPECT_EQ(white_squares(main_layer(s, st), 8), 8);  // the knob is blue again
    const auto yellow = ui::Color::rgba(1.0f, 0.9f, 0.2f, 1.0f);
    auto all = strokes(g);
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [&](const auto& x) { return x.stroke.color == yellow; }), 3);
    // A box under half a pixel high shows no outline or handles, but hovering inside still shows the move sign.
    s.shape_box = Quad{20, 40, 60, 40.2f};
    st.hovered_shape_handle = TransformHandle::Inside;
    auto thin = strokes(main_layer(s, st));
    EXPECT_EQ(thin.size(), 12u);
    EXPECT_TRUE(std::all_of(thin.begin(), thin.end(), [&](const auto& x) { return x.stroke.color == yellow; }));
}

TEST(OverlayPressureBar, ColourAndLength) {
    struct Case {
        float fraction;
        std::size_t fill_count;
        float length;
        ui::Color colour;
    } cases[] = {
        {0.25f, 2, 30, ui::Color::rgba(0.86f, 0.31f, 0.31f, 1.0f)},
        {0.5f, 2, 60, ui::Color::rgba(0.86f, 0.71f, 0.24f, 1.0f)},
        {0.8f, 2, 96, ui::Color::rgba(0.31f, 0.78f, 0.47f, 1.0f)},
        {0.003f, 1, 120, ui::Color::rgba(0.15f, 0.15f, 0.15f, 0.8f)},  // the track only
    };
    for (const auto& c : cases) {
        ui::Frame f({300, 200});
        draw_pressure_bar(f, {0, 0, 300, 200}, c.fraction);
        auto g = std::move(f).into_geometry();
        auto fl = fills(g);
        ASSERT_EQ(fl.size(), c.fill_count) << c.fraction;
        const auto e = extent(fl.back().path);
        EXPECT_NEAR(e[2] - e[0], c.length, 1e-3) << c.fraction;
        EXPECT_EQ(e[1], 182);
        EXPECT_EQ(fl.back().color, c.colour);
        EXPECT_EQ(strokes(g).size(), 1u);
    }
    ui::Frame full({300, 200});
    draw_pressure_bar(full, {0, 0, 300, 200}, 1.0f);
    EXPECT_TRUE(full.geometry().commands.empty());
}

TEST(OverlayClonePreview, SizeMirrorAndCache) {
    // A 20 x 10 composite whose pixel (x, y) is (x, y, 7, 255).
    std::vector<std::uint8_t> px(20 * 10 * 4);
    for (std::uint32_t y = 0; y < 10; ++y)
        for (std::uint32_t x = 0; x < 20; ++x) {
            auto* q = &px[(y * 20 + x) * 4];
            q[0] = std::uint8_t(x), q[1] = std::uint8_t(y), q[2] = 7, q[3] = 255;
        }
    CloneAidSettings cs;
    cs.size = 1.5f;
    EXPECT_EQ(clone_preview_pixels(px, 20, 10, 5, 5, cs).width, 2u);
    cs.size = 300;
    auto big = clone_preview_pixels(px, 20, 10, 5, 5, cs);
    EXPECT_EQ(big.width, 256u);
    EXPECT_EQ(big.height, 256u);

    // A 5-pixel preview at (10, 5): the centre copies the sample point; the
    // mirrored one reads the other side.
    cs.size = 5;
    cs.smooth = 0;
    auto plain = clone_preview_pixels(px, 20, 10, 10, 5, cs);
    ASSERT_EQ(plain.width, 5u);
    auto at = [&](const mesk::ui::RgbaPixels& img, int i, int j) { return &img.bytes[(j * 5 + i) * 4]; };
    EXPECT_EQ(at(plain, 2, 2)[0], 10);
    EXPECT_EQ(at(plain, 2, 2)[3], 255);
    EXPECT_EQ(at(plain, 3, 2)[0], 11);
    cs.mirror_x = true;
    EXPECT_EQ(at(clone_preview_pixels(px, 20, 10, 10, 5, cs), 3, 2)[0], 9);
    // Near the edge the outside part stays transparent.
    cs.mirror_x = false;
    EXPECT_EQ(at(clone_preview_pixels(px, 20, 10, 0, 0, cs), 0, 0)[3], 0);

    // The draw caches the image: an unchanged key reuses it, a move rebuilds.
    CanvasProgram p = program();
    p.canvas_width = 20, p.canvas_height = 10;
    p.tool.kind = ToolKind::CloneStamp;
    p.clone_source = Point2{5, 5};
    p.clone_settings.size = 5;
    p.clone_source_snapshot =
        CloneSourceSnapshot{std::make_shared<mesk::ordra_canvas_core::SharedCompositePixels>(px), 20, 10};
    CanvasInteractionState st;
    ui::Frame f1({100, 100});
    ASSERT_TRUE(p.draw_clone_preview(f1, st, kBounds, ui::Cursor::at({50, 50})));
    const auto first = st.preview_image->value().id();
    ui::Frame f2({100, 100});
    p.draw_clone_preview(f2, st, kBounds, ui::Cursor::at({50, 50}));
    EXPECT_EQ(st.preview_image->value().id(), first);
    p.clone_source = Point2{8, 5};
    ui::Frame f3({100, 100});
    p.draw_clone_preview(f3, st, kBounds, ui::Cursor::at({50, 50}));
    EXPECT_NE(st.preview_image->value().id(), first);
    auto img = std::get<ui::Geometry::ImageCmd>(std::move(f3).into_geometry().commands.at(0));
    EXPECT_FLOAT_EQ(img.opacity, 0.5f);
    EXPECT_FLOAT_EQ(img.bounds.width, 5);
}

TEST(OverlayCursorLayer, BrushOutlineCrosshairAndBadge) {
    CanvasProgram p = program(2);
    p.tool.kind = ToolKind::Brush;
    p.brush_size = 10;
    p.selection_mode = SelectionCombineMode::Add;
    CanvasInteractionState st;
    ui::Frame f({100, 100});
    ASSERT_TRUE(p.draw_cursor_layer(f, st, kBounds, ui::Cursor::at({40, 40})));
    auto s = strokes(f.geometry());
    // Outline of radius 10 (10 px at zoom 2), two crosshair arms, the Add badge (2 under, 2 over).
    ASSERT_EQ(s.size(), 7u);
    const auto e = extent(s[0].path);
    EXPECT_NEAR(e[2] - e[0], 20, 1e-3);
    EXPECT_EQ(s[1].stroke.color, ui::Color::White);
    // The Clone Stamp without a source draws an orange crosshair.
    p.tool.kind = ToolKind::CloneStamp;
    ui::Frame g({100, 100});
    p.draw_cursor_layer(g, st, kBounds, ui::Cursor::at({40, 40}));
    EXPECT_EQ(strokes(g.geometry())[2].stroke.color, ui::Color::rgba(1.0f, 0.65f, 0.15f, 1.0f));
    // Hovering a text-box handle hides the whole layer; outside the widget too.
    p.text_box = TextBox{};
    st.hovered_text_handle = BoxHandle::TopRight;
    ui::Frame h({100, 100});
    EXPECT_FALSE(p.draw_cursor_layer(h, st, kBounds, ui::Cursor::at({40, 40})));
    st.hovered_text_handle = BoxHandle::None;
    EXPECT_FALSE(p.draw_cursor_layer(h, st, kBounds, ui::Cursor::at({140, 40})));
}

TEST(OverlayDraw, LayersInOrder) {
    CanvasProgram p = program();
    p.tool.kind = ToolKind::Select;
    p.pen_pressure = 0.5f;
    CanvasInteractionState st;
    auto renderer = ui::make_measuring_renderer();
    // No main layer, a cursor layer, the pressure bar.
    EXPECT_EQ(p.draw(st, *renderer, kBounds, ui::Cursor::at({10, 10})).size(), 2u);
    p.gradient_line = Quad{10, 10, 50, 50};
    auto layers = p.draw(st, *renderer, kBounds, ui::Cursor::unavailable());
    ASSERT_EQ(layers.size(), 2u);  // main layer and bar; no cursor without a pointer
    EXPECT_EQ(strokes(layers[0]).size(), 1u);
    EXPECT_EQ(fills(layers[0]).size(), 2u);  // the gradient line's two end dots
}
