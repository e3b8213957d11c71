#include "mesk/vector/rasterize.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>

#include "layer_fixture.hpp"
#include "mesk/vector/path_boolean.hpp"
#include "mesk/vector/stroke.hpp"

namespace mesk::vector {
namespace {

namespace shape = protocol::shape;
using protocol::PointF;
using protocol::VectorShape;
using testing::alpha_at;
using testing::blank_layer;
using testing::painted;

constexpr protocol::Color kBlack{0, 0, 0, 255};
constexpr protocol::Color kWhite{255, 255, 255, 255};
constexpr protocol::Color kRed{255, 0, 0, 255};

template <typename S>
S boxed(float x1, float y1, float x2, float y2) {
    S s{};
    s.x1 = x1, s.y1 = y1, s.x2 = x2, s.y2 = y2;
    s.stroke = 2.0f;
    s.color = kBlack;
    return s;
}

protocol::Layer vector_layer(std::uint32_t w, std::uint32_t h, std::vector<VectorShape> shapes) {
    auto l = blank_layer(w, h);
    l.layer_type = protocol::LayerType::Vector;
    l.data = protocol::layer_data::Vector{std::move(shapes)};
    return l;
}

protocol::Layer draw(const VectorShape& s, std::uint32_t w = 100, std::uint32_t h = 100) {
    auto l = vector_layer(w, h, {s});
    rasterize_vector_shapes(l);
    return l;
}

float dist(PointF a, PointF b) { return std::hypot(a.x - b.x, a.y - b.y); }

TEST(ShapeOutline, PointCountsPerKind) {
    auto star = boxed<shape::Star>(0, 0, 40, 40);
    auto poly = boxed<shape::Polygon>(0, 0, 40, 40);
    auto rounded = boxed<shape::Rect>(0, 0, 40, 20);
    rounded.radius = 4;
    auto one_point_star = star;
    one_point_star.points = 1;
    auto no_point_star = star;
    no_point_star.points = 0;
    auto huge_star = star;
    huge_star.points = kMaxShapeVertices + 1;
    auto huge_poly = poly;
    huge_poly.sides = 4'000'000'000u;
    const struct {
        VectorShape shape;
        std::size_t points;
    } cases[] = {
        {boxed<shape::Rect>(0, 0, 40, 20), 4},
        {rounded, 36},
        {boxed<shape::Circle>(0, 0, 20, 20), 120},
        {boxed<shape::Circle>(0, 0, 4, 4), 32},
        {star, 10},
        {one_point_star, 2},
        {no_point_star, 0},
        {huge_star, 0},
        {poly, 6},
        {huge_poly, 0},
        {boxed<shape::Rhombus>(0, 0, 40, 20), 4},
        {boxed<shape::Heart>(0, 0, 40, 20), 32},
        {boxed<shape::Bubble>(0, 0, 40, 20), 59},
        {boxed<shape::Gear>(0, 0, 40, 20), 16},
        {boxed<shape::Cross>(0, 0, 40, 20), 12},
        {boxed<shape::Crescent>(0, 0, 40, 20), 130},
        {boxed<shape::Bolt>(0, 0, 40, 20), 6},
        {boxed<shape::Arrow4>(0, 0, 40, 20), 16},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shape_outline(c.shape).size(), c.points) << "kind " << static_cast<int>(c.shape.kind());
    for (std::uint32_t sides : {0u, 1u, 2u, 3u, 4u}) {
        auto p = poly;
        p.sides = sides;
        const auto out = shape_outline(p);
        EXPECT_EQ(out.size(), std::max(sides, 3u));
        EXPECT_NEAR(out[0].x, 20.0f, 1e-4f);  // first vertex straight above the centre
        EXPECT_NEAR(out[0].y, 0.0f, 1e-4f);
    }
}

TEST(ShapeOutline, GeometryDetails) {
    // A square whose corner radius exceeds half its side becomes a circle.
    auto r = boxed<shape::Rect>(0, 0, 20, 20);
    r.radius = 50;
    for (const auto& p : shape_outline(r)) EXPECT_NEAR(dist(p, {10, 10}), 10.0f, 1e-4f);

    // Inner star vertices at 0.1 of the outer radius when inner_radius is 0.
    auto s = boxed<shape::Star>(0, 0, 40, 20);
    s.inner_radius = 0;
    const auto star = shape_outline(s);
    EXPECT_NEAR(dist(star[0], {20, 10}), 10.0f, 1e-4f);
    EXPECT_NEAR(dist(star[1], {20, 10}), 1.0f, 1e-4f);

    // The heart's lower tip lies a sixteenth below the box.
    const auto heart = shape_outline(boxed<shape::Heart>(0, 0, 32, 32));
    EXPECT_NEAR(heart[16].y, 16.0f + 16.0f * 17.0f / 16.0f, 1e-3f);

    // The crescent's inner arc starts at the outer arc's end and ends at its start.
    const auto cr = shape_outline(boxed<shape::Crescent>(10, 10, 90, 60));
    EXPECT_NEAR(dist(cr[65], cr[64]), 0.0f, 1e-3f);
    EXPECT_NEAR(dist(cr[129], cr[0]), 0.0f, 1e-3f);

    // Swapping x1 and x2 mirrors the bolt; swapping both corners reverses it.
    const auto bolt = shape_outline(boxed<shape::Bolt>(0, 0, 40, 60));
    const auto mirrored = shape_outline(boxed<shape::Bolt>(40, 0, 0, 60));
    const auto reversed = shape_outline(boxed<shape::Bolt>(40, 60, 0, 0));
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(mirrored[i].x, 40.0f - bolt[i].x, 1e-4f);
        EXPECT_NEAR(mirrored[i].y, bolt[i].y, 1e-4f);
        EXPECT_NEAR(reversed[i].x, bolt[5 - i].x, 1e-4f);
        EXPECT_NEAR(reversed[i].y, bolt[5 - i].y, 1e-4f);
    }
}

TEST(RasterizeVectorShapes, EmptyListAndOtherContentStayUntouched) {
    auto empty = vector_layer(20, 20, {});
    rasterize_vector_shapes(empty);
    EXPECT_EQ(painted(empty), 0);

    auto raster = blank_layer(20, 20);
    auto rect = boxed<shape::Rect>(2, 2, 18, 18);
    rect.fill = true;
    rect.fill_color = kRed;
    raster.data = protocol::layer_data::Raster{};
    rasterize_vector_shapes(raster);
    EXPECT_EQ(painted(raster), 0);
}

TEST(RasterizeVectorShapes, LaterShapesCoverEarlierOnes) {
    auto a = boxed<shape::Rect>(10, 10, 60, 60);
    a.fill = true;
    a.fill_color = kRed;
    auto b = boxed<shape::Rect>(30, 30, 80, 80);
    b.fill = true;
    b.fill_color = kWhite;
    auto l = vector_layer(100, 100, {a, b});
    rasterize_vector_shapes(l);
    EXPECT_EQ(l.get_pixel(45, 45), protocol::pack_color(kWhite));
    EXPECT_EQ(l.get_pixel(20, 20), protocol::pack_color(kRed));
}

// A filled and outlined rectangle: the outline is centred on the fill's
// edge on all four sides, half inside and half outside, as other SVG
// renderers draw it (GIMP's import of the same rectangle gives these pixels).
TEST(RasterizeVectorShapes, AnOutlineIsCentredOnTheEdgeOfItsFill) {
    struct Case {
        float stroke;
        std::vector<std::uint32_t> pixels;  // columns 0..10 of a middle row
    };
    constexpr std::uint32_t kBlueFill = 0xFFFF0000u, kRedLine = 0xFF0000FFu;
    const Case cases[] = {
        {1.0f,
         {0u, 0x800000FFu, 0xFF7F0080u, kBlueFill, kBlueFill, kBlueFill, kBlueFill, kBlueFill, 0xFF7F0080u, 0x800000FFu,
          0u}},
        {2.0f, {0u, kRedLine, kRedLine, kBlueFill, kBlueFill, kBlueFill, kBlueFill, kBlueFill, kRedLine, kRedLine, 0u}},
    };
    for (const Case& c : cases) {
        auto rect = boxed<shape::Rect>(2, 2, 9, 9);
        rect.stroke = c.stroke;
        rect.color = kRed;
        rect.fill = true;
        rect.fill_color = {0, 0, 255, 255};
        const auto l = draw(rect, 11, 11);
        for (int i = 0; i <= 10; ++i) {
            EXPECT_EQ(l.get_pixel(i, 5), c.pixels[static_cast<std::size_t>(i)])
                << "stroke " << c.stroke << " column " << i;
            EXPECT_EQ(l.get_pixel(5, i), c.pixels[static_cast<std::size_t>(i)])
                << "stroke " << c.stroke << " row " << i;
        }
    }
}

TEST(RasterizeVectorShapes, LineEndsTakeTheirCaps) {
    // A horizontal line from x 20 to 80, 8 wide: the end at x 80 with each cap.
    auto line = boxed<shape::Line>(20, 50, 80, 50);
    line.stroke = 8;
    line.color = kBlack;
    const auto with_end = [&](protocol::LineCap cap) {
        auto l = line;
        l.cap_end = cap;
        return draw(l);
    };
    const auto round = with_end(protocol::LineCap::Round);
    const auto flat = with_end(protocol::LineCap::Flat);
    const auto square = with_end(protocol::LineCap::Square);
    const auto arrow = with_end(protocol::LineCap::Arrow);
    // Round: the end bulges past the end point, but not at its corners.
    EXPECT_NE(round.get_pixel(82, 50) >> 24, 0u);
    EXPECT_EQ(round.get_pixel(83, 53) >> 24, 0u);
    // Flat: nothing past the end point, full width up to it.
    EXPECT_EQ(flat.get_pixel(82, 50) >> 24, 0u);
    EXPECT_NE(flat.get_pixel(79, 53) >> 24, 0u);
    // Square: half the width past the end point, corners included.
    EXPECT_NE(square.get_pixel(83, 53) >> 24, 0u);
    EXPECT_EQ(square.get_pixel(86, 50) >> 24, 0u);
    // Arrow: a head wider than the line whose tip is the end point.
    EXPECT_NE(arrow.get_pixel(70, 56) >> 24, 0u);
    EXPECT_EQ(round.get_pixel(70, 56) >> 24, 0u);
    EXPECT_EQ(arrow.get_pixel(82, 50) >> 24, 0u);
    // The start keeps its round end whatever the other end's cap.
    EXPECT_EQ(round.get_pixel(17, 50), flat.get_pixel(17, 50));
}

TEST(RasterizeVectorShapes, DegenerateShapesDrawNothing) {

    auto point_line = boxed<shape::Line>(10, 10, 10, 10);
    point_line.stroke = 20;
    EXPECT_EQ(painted(draw(point_line)), 0);
    auto point_rect = boxed<shape::Rect>(10, 10, 10, 10);
    point_rect.fill = true;
    EXPECT_EQ(painted(draw(point_rect)), 0);
    auto one_point = protocol::shape::FreePath{};
    one_point.pts = {{5, 5}};
    one_point.stroke = 5;
    one_point.color = kBlack;
    EXPECT_EQ(painted(draw(one_point)), 0);
}

TEST(RasterizeVectorShapes, RotationTurnsAboutTheBoxCentre) {
    auto r = boxed<shape::Rect>(20, 40, 80, 60);
    r.fill = true;
    r.fill_color = kRed;
    const auto flat = draw(r);
    r.angle = std::numbers::pi_v<float> / 2;
    const auto turned = draw(r);
    // Turned a quarter, the 60 x 20 box stands 20 x 60 about (50, 50).
    EXPECT_EQ(alpha_at(flat, 50, 30), 0);
    EXPECT_EQ(alpha_at(turned, 50, 30), 255);
    EXPECT_EQ(alpha_at(flat, 25, 50), 255);
    EXPECT_EQ(alpha_at(turned, 25, 50), 0);

    // A tiny angle turns a Rect but not an SVG shape. On a huge box the turn
    // moves the left edge near the top by a tenth of a pixel.
    auto rect = boxed<shape::Rect>(0, 0, 2e6f, 2e6f);
    rect.stroke = 0;
    rect.color = {0, 0, 0, 0};
    rect.fill = true;
    rect.fill_color = kRed;
    auto tiny = rect;
    tiny.angle = 1e-7f;
    EXPECT_EQ(alpha_at(draw(rect, 8, 8), 0, 5), 255);
    EXPECT_EQ(alpha_at(draw(tiny, 8, 8), 0, 5), 230);
    auto svg = boxed<shape::SvgShape>(10, 10, 90, 90);
    svg.svg = "<svg viewBox=\"0 0 1 1\"><path d=\"M 0,0 L 1,0 L 1,1 Z\"/></svg>";
    auto svg_tiny = svg;
    svg_tiny.angle = 1e-7f;
    EXPECT_EQ(draw(svg).pixels, draw(svg_tiny).pixels);
}

TEST(RasterizeVectorShapes, ArrowHeads) {
    // A zero-length arrow still draws a head pointing along +x.
    auto dot = boxed<shape::Arrow>(50, 50, 50, 50);
    dot.stroke = 2;
    const auto l = draw(dot);
    EXPECT_GT(painted(l), 0);
    EXPECT_EQ(alpha_at(l, 55, 50), 0);
    EXPECT_GT(alpha_at(l, 45, 50 - 3), 0);

    // The thick head is 2.5 / 1.8 times as long.
    auto thin = boxed<shape::Arrow>(10, 50, 90, 50);
    thin.stroke = 6;
    auto thick = thin;
    thick.thick = true;
    // Measured to the outline's edge (the pixels it covers at least half),
    // which lies half the stroke beyond the head's corners, above the shaft.
    auto leftmost = [](const protocol::Layer& img) {
        for (int x = 0; x < 100; ++x)
            for (int y = 0; y < 46; ++y)
                if (alpha_at(img, x, y) >= 128) return x;
        return 100;
    };
    const float head_thin = 90.0f - static_cast<float>(leftmost(draw(thin))) - 3.0f;
    const float head_thick = 90.0f - static_cast<float>(leftmost(draw(thick))) - 3.0f;
    EXPECT_NEAR(head_thick / head_thin, 2.5f / 1.8f, 0.05f);

    // With fill, the head's inner stroke half takes the fill colour.
    thin.fill = true;
    thin.fill_color = kRed;
    thin.stroke = 4;
    const auto filled = draw(thin);
    EXPECT_EQ(filled.get_pixel(88, 50), protocol::pack_color(kRed));
}

TEST(RasterizeVectorShapes, AFilledCylinderIsSolidAndAGearHasAHole) {
    auto c = boxed<shape::Cylinder>(20, 10, 80, 90);
    c.fill = true;
    c.fill_color = kRed;
    const auto cyl = draw(c);
    for (const auto [x, y] : {std::pair{50, 50}, std::pair{30, 60}, std::pair{50, 12}, std::pair{50, 88}})
        EXPECT_EQ(cyl.get_pixel(x, y), protocol::pack_color(kRed)) << x << "," << y;  // body and both ends
    EXPECT_EQ(cyl.get_pixel(20, 50), protocol::pack_color(kBlack));  // side stroke
    EXPECT_EQ(alpha_at(cyl, 10, 50), 0);
    // A translucent fill covers the body once, evenly.
    c.fill_color = {255, 0, 0, 128};
    c.color = {0, 0, 0, 0};
    const auto faint = draw(c);
    EXPECT_EQ(alpha_at(faint, 50, 50), 128);
    EXPECT_EQ(alpha_at(faint, 50, 14), 128);

    auto g = boxed<shape::Gear>(0, 0, 100, 100);
    g.fill = true;
    g.fill_color = kRed;
    g.stroke = 2;
    for (const float angle : {0.0f, 0.5f}) {
        g.angle = angle;
        const auto gear = draw(g);
        EXPECT_EQ(alpha_at(gear, 50, 50), 0) << angle;                        // a hole through the middle
        EXPECT_EQ(gear.get_pixel(50, 70), protocol::pack_color(kRed)) << angle;  // the body around it
    }
    g.angle = 0.0f;
    EXPECT_EQ(draw(g).get_pixel(50 + 12, 50), protocol::pack_color(kBlack));  // the hole's rim at radius m / 4
}

TEST(RasterizeVectorShapes, SvgSubPathsFillAsOneShapeUnderTheNonZeroRule) {
    // A ring: the inner square runs the other way round and stays open; a
    // second square running the same way as the first adds to it instead.
    auto ring = boxed<shape::SvgShape>(0, 0, 100, 100);
    ring.color = {0, 0, 0, 0};
    ring.fill = true;
    ring.fill_color = kRed;
    ring.svg = "<svg viewBox=\"0 0 10 10\"><path d=\"M 1,1 L 9,1 L 9,9 L 1,9 Z M 3,3 L 3,7 L 7,7 L 7,3 Z\"/></svg>";
    const auto holed = draw(ring);
    EXPECT_EQ(alpha_at(holed, 50, 50), 0);
    EXPECT_EQ(holed.get_pixel(20, 50), protocol::pack_color(kRed));
    ring.svg = "<svg viewBox=\"0 0 10 10\"><path d=\"M 1,1 L 9,1 L 9,9 L 1,9 Z M 3,3 L 7,3 L 7,7 L 3,7 Z\"/></svg>";
    EXPECT_EQ(draw(ring).get_pixel(50, 50), protocol::pack_color(kRed));
}

TEST(RasterizeVectorShapes, SvgShapesAreStrokedClosedAndFreePathsAsTheirFlagSays) {
    auto svg = boxed<shape::SvgShape>(10, 10, 90, 90);
    svg.svg = "<svg viewBox=\"0 0 1 1\"><path d=\"M 0,0 L 1,0 L 1,1\"/></svg>";
    const auto open = draw(svg);
    EXPECT_GT(alpha_at(open, 50, 50), 0);  // the closing diagonal
    auto broken = svg;
    broken.svg = "<svg";
    EXPECT_EQ(painted(draw(broken)), 0);

    protocol::shape::FreePath fp;
    fp.pts = {{10, 10}, {90, 10}, {90, 90}};
    fp.closed = true;
    fp.stroke = 2;
    fp.color = kBlack;
    EXPECT_GT(alpha_at(draw(fp), 50, 50), 0);  // the stroke back to the first point
    fp.closed = false;
    EXPECT_EQ(alpha_at(draw(fp), 50, 50), 0);
    fp.fill = true;
    fp.fill_color = kRed;
    EXPECT_EQ(draw(fp).get_pixel(70, 30), protocol::pack_color(kRed));
}

// A square with a square hole, as Subtract gives it: one outline whose hole
// is joined on by a cut there and back. The hole stays open, and neither the
// fill nor the stroke shows the cut. (The stroke drew it as a line from the
// outer corner to the hole's.)
TEST(RasterizeVectorShapes, AFreePathWithAHoleShowsNoCut) {
    const std::vector<PointF> outer{{10, 10}, {90, 10}, {90, 90}, {10, 90}};
    const std::vector<PointF> hole{{40, 40}, {60, 40}, {60, 60}, {40, 60}};
    shape::FreePath fp;
    fp.pts = path_boolean(PathBooleanOp::Subtract, outer, hole);
    ASSERT_GT(fp.pts.size(), 8u);  // joined by a cut
    fp.closed = true;
    fp.fill = true;
    fp.fill_color = kRed;
    for (const float stroke : {0.0f, 2.0f}) {
        SCOPED_TRACE(stroke);
        fp.stroke = stroke;
        fp.color = stroke > 0 ? kBlack : protocol::Color{0, 0, 0, 0};
        const auto l = draw(fp);
        EXPECT_EQ(alpha_at(l, 50, 50), 0);
        // Along the cut, wherever it runs from the outline to the hole: fill.
        for (int i = 14; i <= 86; ++i)
            for (const auto& [x, y] : {std::pair{i, 25}, {i, 75}, {25, i}, {75, i}, {i, i}, {i, 100 - i}})
                if (x < 38 || x > 62 || y < 38 || y > 62) {
                    ASSERT_EQ(l.get_pixel(x, y), protocol::pack_color(kRed)) << x << "," << y;
                }
        // Both loops are outlined.
        if (stroke > 0) {
            EXPECT_EQ(l.get_pixel(10, 50), protocol::pack_color(kBlack));
            EXPECT_EQ(l.get_pixel(40, 50), protocol::pack_color(kBlack));
        }
    }
}

TEST(RasterizeVectorShapes, OpacityScalesTheStampAlphaAndHardnessStaysSet) {
    auto dot = boxed<shape::Line>(50, 50, 50.1f, 50);
    dot.stroke = 10;
    dot.opacity = 0.5f;
    dot.hardness = 0.3f;
    const auto l = draw(dot);
    // Half opacity is half alpha, however many points of the line are near.
    EXPECT_EQ(alpha_at(l, 50, 50), 128);
    EXPECT_EQ(stroke_hardness(), 0.3f);
    set_stroke_hardness(1.0f);
}

// Every kind, filled and stroked in the box (30, 40)-(70, 60): it draws, stays
// near its box, and a turn about the box centre moves its pixels.
TEST(RasterizeVectorShapes, EveryKindDrawsInItsBoxAndTurns) {
    auto with_style = [](auto s) {
        s.stroke = 2;
        s.color = kBlack;
        if constexpr (requires { s.fill; }) {
            s.fill = true;
            s.fill_color = kRed;
        }
        return s;
    };
    auto svg = boxed<shape::SvgShape>(30, 40, 70, 60);
    svg.svg = "<svg viewBox=\"0 0 1 1\"><path d=\"M 0.5,0 L 1,0.5 L 0.5,1 L 0,0.5 Z\"/></svg>";
    shape::FreePath fp;
    fp.pts = {{30, 40}, {70, 45}, {50, 60}};
    const VectorShape shapes[] = {
        with_style(boxed<shape::Line>(30, 40, 70, 60)),     with_style(boxed<shape::Rect>(30, 40, 70, 60)),
        with_style(boxed<shape::Circle>(30, 40, 70, 60)),   with_style(boxed<shape::Arrow>(30, 50, 70, 50)),
        with_style(boxed<shape::Star>(30, 40, 70, 60)),     with_style(boxed<shape::Polygon>(30, 40, 70, 60)),
        with_style(boxed<shape::Rhombus>(30, 40, 70, 60)),  with_style(boxed<shape::Cylinder>(30, 40, 70, 60)),
        with_style(boxed<shape::Heart>(30, 40, 70, 60)),    with_style(boxed<shape::Bubble>(30, 40, 70, 60)),
        with_style(boxed<shape::Gear>(30, 40, 70, 60)),     with_style(boxed<shape::Cross>(30, 40, 70, 60)),
        with_style(boxed<shape::Crescent>(30, 40, 70, 60)), with_style(boxed<shape::Bolt>(30, 40, 70, 60)),
        with_style(boxed<shape::Arrow4>(30, 40, 70, 60)),   with_style(svg),
        with_style(fp),
    };
    static_assert(std::size(shapes) == protocol::kShapeKindCount);
    for (const auto& s : shapes) {
        const int kind = static_cast<int>(s.kind());
        const auto flat = draw(s);
        EXPECT_GT(painted(flat), 20) << "kind " << kind;
        bool has_fill = false;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                const std::uint32_t p = flat.get_pixel(x, y);
                if (p == protocol::pack_color(kRed)) has_fill = true;
                // Nothing far outside the box (the bubble's tail and the
                // heart's tip reach a little below it).
                if (x < 26 || x > 74 || y < 36 || y > 74) EXPECT_EQ(p >> 24, 0u) << "kind " << kind;
            }
        EXPECT_EQ(has_fill, s.kind() != protocol::ShapeKind::Line) << "kind " << kind;

        auto turned = s;
        std::visit(
            [](auto& v) {
                if constexpr (requires { v.angle; }) v.angle = 0.3f;
            },
            static_cast<VectorShape::variant&>(turned));
        if (s.kind() == protocol::ShapeKind::FreePath) {
            EXPECT_EQ(draw(turned).pixels, flat.pixels);  // a free path is never turned
        } else {
            EXPECT_NE(draw(turned).pixels, flat.pixels) << "kind " << kind;
        }
    }
}

TEST(EllipseOutline, StartsRightAndRunsClockwise) {
    const auto e = ellipse_outline(10, 10, 10, 10);
    ASSERT_EQ(e.size(), 120u);
    EXPECT_EQ(e[0].x, 20.0f);
    EXPECT_EQ(e[0].y, 10.0f);
    EXPECT_GT(e[1].y, 10.0f);  // y grows downward: clockwise on screen
    EXPECT_EQ(ellipse_outline(0, 0, 1e30f, 1e30f).size(), 1'000'000u);  // bounded for hostile radii
}

}  // namespace
}  // namespace mesk::vector
