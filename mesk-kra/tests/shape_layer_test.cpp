#include "mesk/kra/shape_layer.hpp"
#include "mesk/kra/shape_svg.hpp"
#include "mesk/vector/path_boolean.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace mesk::protocol;
namespace ki = mesk::kra::kra_import;

std::span<const std::uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(KraShapeLayer, SvgSizeAndColours) {
    const std::string a = R"~(<svg viewBox="0 0 100 50" width="400" height="200"/>)~";
    const std::string b = R"~(<svg viewBox="0,0,100,50" width="400" height="200"/>)~";
    const std::string c = R"~(<svg width="210mm" height="297mm"/>)~";
    EXPECT_EQ(ki::read_svg_size(bytes(a)), std::make_pair(100.0f, 50.0f));
    EXPECT_EQ(ki::read_svg_size(bytes(b)), std::make_pair(400.0f, 200.0f));
    EXPECT_EQ(ki::read_svg_size(bytes(c)), std::make_pair(210.0f, 297.0f));
    using C = std::array<std::uint8_t, 4>;
    EXPECT_EQ(ki::parse_svg_color("#ff8000"), (C{255, 128, 0, 255}));
    EXPECT_EQ(ki::parse_svg_color("#ff800080"), (C{255, 128, 0, 128}));
    EXPECT_EQ(ki::parse_svg_color("#fff"), (C{0, 0, 0, 255}));
    EXPECT_EQ(ki::parse_svg_color("red"), (C{0, 0, 0, 255}));
    EXPECT_EQ(ki::parse_svg_color("none"), (C{0, 0, 0, 0}));
    EXPECT_EQ(ki::parse_svg_color("#zz8000"), (C{0, 128, 0, 255}));
}

TEST(KraShapeLayer, ShapesTakeTheirWholeTransform) {
    // Each shape's own transform inside those of its groups, then the canvas
    // scale; a box that the transform skews or mirrors becomes its outline.
    const std::string svg =
        R"~(<svg><rect x="10" y="20" width="30" height="40" stroke="#ff0000" stroke-width="2" fill="none"/>)~"
        R"~(<g transform="translate(100,100)"><RECT x="10" y="20" width="30" height="40" transform="rotate(90) translate(5,5)"/></g>)~"
        R"~(<rect x="10" y="20" width="30" height="40" transform="translate(5 5)"/>)~"
        R"~(<circle cx="50" cy="50" r="10" fill="#00ff00"/><ellipse cx="50" cy="50" rx="10" ry="5" transform="matrix(1 0 0 1 10 0)"/>)~"
        R"~(<rect width="0" height="5"/><circle r="-1"/><ellipse rx="3"/><path d="M0 0L1 1L2 0"/><svg:rect width="1" height="1"/>)~"
        R"~(<g transform="skewX(45)"><rect width="10" height="10"/></g><rect width="10" height="10" transform="scale(-1 1)"/>)~"
        R"~(<polygon points="0,0 10,0 10,10"/><polygon points="0 0 10 0 10 10"/><polyline points="1,1"/><Line x2="4"/></svg>)~";
    const auto shapes = ki::parse_shape_layer_svg(bytes(svg), 2.0f, 2.0f);
    ASSERT_EQ(shapes.size(), 10u);
    const auto box = [](const auto& s) { return std::array{s.x1, s.y1, s.x2, s.y2}; };
    const auto near = [](std::array<float, 4> got, std::array<float, 4> want) {
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-3f) << i;
    };
    const auto& r = std::get<shape::Rect>(shapes[0]);
    near(box(r), {20.0f, 40.0f, 80.0f, 120.0f});
    EXPECT_EQ(r.stroke, 4.0f);
    EXPECT_EQ(r.color, (Color{255, 0, 0, 255}));
    EXPECT_FALSE(r.fill);
    EXPECT_EQ(r.fill_color, (Color{0, 0, 0, 0}));
    // Its centre (25, 40) moved by 5, turned a quarter and moved by 100: (55, 130), then doubled.
    const auto& turned = std::get<shape::Rect>(shapes[1]);
    near(box(turned), {80.0f, 220.0f, 140.0f, 300.0f});
    EXPECT_NEAR(turned.angle, std::numbers::pi_v<float> / 2.0f, 1e-5f);
    EXPECT_EQ(turned.fill_color, (Color{255, 255, 255, 255}));
    near(box(std::get<shape::Rect>(shapes[2])), {30.0f, 50.0f, 90.0f, 130.0f});
    const auto& c = std::get<shape::Circle>(shapes[3]);
    near(box(c), {80.0f, 80.0f, 120.0f, 120.0f});
    EXPECT_TRUE(c.fill);
    near(box(std::get<shape::Circle>(shapes[4])), {100.0f, 90.0f, 140.0f, 110.0f});
    const auto& skewed = std::get<shape::FreePath>(shapes[5]);
    EXPECT_TRUE(skewed.closed);
    ASSERT_EQ(skewed.pts.size(), 4u);
    EXPECT_NEAR(skewed.pts[2].x, 40.0f, 1e-3f);
    EXPECT_NEAR(skewed.pts[2].y, 20.0f, 1e-3f);
    const auto& mirrored = std::get<shape::FreePath>(shapes[6]);
    EXPECT_NEAR(mirrored.pts[1].x, -20.0f, 1e-3f);
    EXPECT_EQ(std::get<shape::FreePath>(shapes[7]).pts.size(), 3u);
    EXPECT_EQ(std::get<shape::FreePath>(shapes[8]).pts.size(), 3u);  // pairs apart by white space alone
    const auto& l = std::get<shape::Line>(shapes[9]);
    EXPECT_EQ(l.x2, 8.0f);
    EXPECT_EQ(l.stroke, 2.0f);
    // A scale that differs across the axes widens strokes by its average.
    const auto stretched = ki::parse_shape_layer_svg(bytes(R"~(<line x2="1" stroke-width="2"/>)~"), 2.0f, 8.0f);
    EXPECT_EQ(std::get<shape::Line>(stretched.at(0)).stroke, 8.0f);
}

// Whether the shapes read from an SVG draw all it holds; where they do not,
// the layer keeps the file's own drawing.
TEST(KraShapeLayer, TellsWhetherTheShapesHoldTheWholeDrawing) {
    const struct {
        const char* svg;
        bool only_shapes;
    } cases[] = {
        {R"~(<svg><g transform="scale(2)"><rect x="1" y="1" width="3" height="3" fill="#ff0000"/></g></svg>)~", true},
        {R"~(<svg><title>t</title><ellipse cx="4" cy="4" rx="2" ry="1"/><polyline points="0,0 3,3"/></svg>)~", true},
        {R"~(<svg><rect width="3" height="3"/><path d="M0 0 L5 5 L9 0"/></svg>)~", false},
        // A path of one straight segment: a line, as Krita writes one.
        {R"~(<svg><defs><marker id="m"><path d="M0 0 L4 2 L0 4 Z"/></marker></defs><path d="M0 0 L5 5" marker-end="url(#m)"/></svg>)~",
         true},
        {R"~(<svg><defs/><rect width="3" height="3" fill="url(#g)"/></svg>)~", false},
        {R"~(<svg><defs><linearGradient id="g"/></defs><rect width="3" height="3"/></svg>)~", false},
        {R"~(<?xml version="1.0"?><!DOCTYPE svg><!-- Krita --><svg><defs/><rect width="3" height="3"/></svg>)~", true},
        {R"~(<svg><text x="1" y="1">Hi</text></svg>)~", false},
        {R"~(<svg><rect width="3")~", false},
        // Straight closed loops under the even-odd rule (a figure with a hole)
        // or the non-zero one, named or not (a custom figure's loops).
        {R"~(<svg><path d="M0 0 L9 0 L9 9 Z M2 2 L4 2 L4 4 Z" fill-rule="evenodd"/></svg>)~", true},
        {R"~(<svg><path d="M0 0 L9 0 L9 9 Z M2 2 L4 2 L4 4 Z"/></svg>)~", true},
        {R"~(<svg><path d="M0 0 L9 0 L9 9 Z M2 2 L4 2 L4 4 Z" fill-rule="nonzero"/></svg>)~", true},
        {R"~(<svg><path d="M0 0 L9 0 L9 9 Z" fill-rule="inherit"/></svg>)~", false},
        // A line's arrow heads, as markers of figures; markers the reader
        // cannot place (on other elements, missing, or holding more) are not.
        {R"~(<svg><defs><marker id="m"><g><path d="M0 0 L4 2 L0 4 Z"/></g></marker></defs><line x2="9" marker-end="url(#m)"/></svg>)~",
         true},
        {R"~(<svg><line x2="9" marker-end="url(#m)"/></svg>)~", false},
        {R"~(<svg><defs><marker id="m"><path d="M0 0 L4 2 L0 4 Z"/></marker></defs><polyline points="0,0 9,0" marker-end="url(#m)"/></svg>)~",
         false},
        {R"~(<svg><defs><marker id="m"><text>t</text></marker></defs><line x2="9" marker-end="url(#m)"/></svg>)~",
         false},
        {R"~(<svg><path d="M0 0 L9 0 C9 9 0 9 0 0 Z" fill-rule="evenodd"/></svg>)~", false},
        {R"~(<svg><path d="M0 0 L9 0 L9 9" fill-rule="evenodd"/></svg>)~", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ki::svg_holds_only_shapes(bytes(c.svg)), c.only_shapes) << c.svg;
}

// A free path with a hole (as Subtract leaves it) is one outline whose loops
// are joined by a cut there and back. Written as a polygon, its stroke would
// outline the cut in every SVG reader; it is written as a path of its loops
// under the even-odd rule, and read back as one free path of the same loops
// with its look.
TEST(KraShapeLayer, AFreePathWithAHoleIsWrittenAsItsLoopsAndReadBack) {
    const std::vector<PointF> outer{{10, 10}, {90, 10}, {90, 90}, {10, 90}};
    const std::vector<PointF> hole{{40, 40}, {60, 40}, {60, 60}, {40, 60}};
    shape::FreePath f;
    f.pts = mesk::vector::path_boolean(mesk::vector::PathBooleanOp::Subtract, outer, hole);
    f.closed = true;
    f.fill = true;
    f.fill_color = {255, 0, 0, 255};
    f.color = {0, 0, 0, 255};
    f.stroke = 3;
    f.opacity = 0.5f;
    ASSERT_EQ(mesk::vector::outline_loops(f.pts).size(), 2u);

    const std::string svg = mesk::kra::kra_export::shapes_to_svg(std::vector<VectorShape>{f}, 100, 100);
    EXPECT_EQ(svg.find("<polygon"), std::string::npos) << svg;
    EXPECT_NE(svg.find("fill-rule='evenodd'"), std::string::npos) << svg;
    ASSERT_TRUE(ki::svg_holds_only_shapes(bytes(svg))) << svg;
    const auto back = ki::parse_shape_layer_svg(bytes(svg), 1.0f, 1.0f);
    ASSERT_EQ(back.size(), 1u);
    const auto& g = std::get<shape::FreePath>(back[0]);
    EXPECT_TRUE(g.closed);
    EXPECT_EQ(std::tuple(g.fill, g.fill_color, g.color, g.stroke, g.opacity),
              std::tuple(f.fill, f.fill_color, f.color, f.stroke, f.opacity));
    // The same loops, whichever corner each starts at and its way round.
    auto corners = [](std::vector<PointF> loop) {
        std::sort(loop.begin(), loop.end(),
                  [](PointF a, PointF b) { return std::pair(a.x, a.y) < std::pair(b.x, b.y); });
        return loop;
    };
    std::vector<std::vector<PointF>> want, got;
    for (const auto& l : mesk::vector::outline_loops(f.pts)) want.push_back(corners(l));
    for (const auto& l : mesk::vector::outline_loops(g.pts)) got.push_back(corners(l));
    std::sort(want.begin(), want.end(), [](const auto& a, const auto& b) {
        return a.size() < b.size() || (a.size() == b.size() && a[0].x < b[0].x);
    });
    std::sort(got.begin(), got.end(), [](const auto& a, const auto& b) {
        return a.size() < b.size() || (a.size() == b.size() && a[0].x < b[0].x);
    });
    EXPECT_EQ(got, want);
}

TEST(KraShapeLayer, TextElements) {
    auto t = ki::parse_text_elements(R"~(<svg><text x="10" y="20" font-size="16" fill="#ff8000" transform="rotate(45 100 200)">Hi</text></svg>)~");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->text, "Hi");
    EXPECT_EQ(t->font, "Arial");
    EXPECT_EQ(t->size, 16.0f);
    EXPECT_EQ(t->color, (Color{255, 128, 0, 255}));
    EXPECT_EQ(t->x, 10.0f);
    EXPECT_EQ(t->angle, 45.0f);
    EXPECT_EQ(ki::parse_text_elements(R"~(<text x="1" y="2" font-size="16px">a</text>)~")->size, 12.0f);
    EXPECT_FALSE(ki::parse_text_elements(R"~(<text x="1" y="2">a</text>)~"));
    EXPECT_FALSE(ki::parse_text_elements(R"~(<text x='1' y='2' font-size='3'>a</text>)~"));
    EXPECT_FALSE(ki::parse_text_elements(R"~(</text><text x="1" y="2" font-size="3">a)~"));

    // As Krita writes it: the root's view box also ends in `x="`, and the
    // text's own attributes are the ones read (the text came back at x 0).
    const auto krita = ki::parse_text_elements(
        R"~(<svg xmlns="http://www.w3.org/2000/svg" width="61pt" height="37pt" viewBox="0 0 61 37"><defs/>)~"
        R"~(<text id="shape0" krita:textVersion="2" fill="#fafafa" stroke-opacity="0" x="30" y="20" )~"
        R"~(font-family="default" font-size="14" fill-opacity="0.5">Hi</text></svg>)~");
    ASSERT_TRUE(krita);
    EXPECT_EQ(krita->x, 30.0f);
    EXPECT_EQ(krita->y, 20.0f);
    EXPECT_EQ(krita->size, 14.0f);
    EXPECT_EQ(krita->font, "default");
    EXPECT_EQ(krita->color, (Color{250, 250, 250, 128}));
}

// A text layer's SVG gives its size in points at the document's resolution
// and its coordinates in pixels through the view box, as the shape layers'
// does: without them other programs read the text 39 % larger.
TEST(KraShapeLayer, TextSvgIsSizedLikeTheShapeSvg) {
    const layer_data::Text t{
        .text = "Hi & bye", .font = "default", .size = 14.0f, .color = {20, 40, 200, 0}, .x = 30.0f, .y = 20.0f};
    const std::string svg = mesk::kra::kra_export::text_layer_svg(t, 600, 300, 300.0f);
    EXPECT_NE(svg.find(R"(width="144pt" height="72pt" viewBox="0 0 600 300")"), std::string::npos) << svg;
    const auto back = ki::parse_text_elements(svg);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, t);
}

// A text colour keeps its alpha through the layer's SVG: a see-through or
// invisible text comes back as it was saved, not opaque.
TEST(KraShapeLayer, TextColourKeepsItsAlpha) {
    for (const std::uint8_t alpha : {0, 1, 128, 254, 255}) {
        mesk::protocol::layer_data::Text t;
        t.text = "Hi";
        t.size = 20;
        t.color = {10, 20, 30, alpha};
        const std::string svg = mesk::kra::kra_export::text_layer_svg(t, 100, 50);
        const auto back = ki::parse_text_elements(svg);
        ASSERT_TRUE(back) << svg;
        EXPECT_EQ(back->color, t.color) << svg;
    }
    // Another writer's opacity in 0..1, clamped.
    EXPECT_EQ(ki::parse_text_elements(R"~(<text x="1" y="2" font-size="3" fill="#ffffff" fill-opacity="2">a</text>)~")
                  ->color[3],
              255);
    EXPECT_EQ(ki::parse_text_elements(R"~(<text x="1" y="2" font-size="3" fill="#ffffff" fill-opacity="0.5">a</text>)~")
                  ->color[3],
              128);
}

// SVG places a text by its first baseline, the editor by its top: the writer
// moves the text down by the font's ascent and the reader takes it back, to
// the exact float, whatever the place. Alignment travels as the text anchor,
// and the text is marked as Krita's current text version (without the mark
// Krita reads the size 39 % larger and writes that back).
TEST(KraShapeLayer, TextIsPlacedByItsBaselineAndAnchor) {
    const ki::TextAscent ascent = [](std::string_view font, float size) {
        return (font == "default" ? 0.9052734375f : 0.8f) * size;
    };
    const struct {
        float x, y, size;
        TextAlignment alignment;
        const char* anchor;
    } cases[] = {
        {10.0f, 5.0f, 24.0f, TextAlignment::Left, nullptr},
        {0.3f, 0.3f, 14.0f, TextAlignment::Center, R"(text-anchor="middle")"},
        {123.456f, -7.25f, 13.3f, TextAlignment::Right, R"(text-anchor="end")"},
        {1e-7f, 4095.9998f, 300.0f, TextAlignment::Left, nullptr},
    };
    for (const auto& c : cases) {
        layer_data::Text t;
        t.text = "Hi";
        t.font = "default";
        t.size = c.size;
        t.color = {1, 2, 3, 255};
        t.x = c.x;
        t.y = c.y;
        t.alignment = c.alignment;
        const std::string svg =
            mesk::kra::kra_export::text_layer_svg(t, 200, 100, 72.0f, {ascent("default", c.size), 0.0f});
        SCOPED_TRACE(svg);
        EXPECT_NE(svg.find(R"(krita:textVersion="2")"), std::string::npos);
        EXPECT_EQ(svg.find("text-anchor") != std::string::npos, c.anchor != nullptr);
        if (c.anchor) {
            EXPECT_NE(svg.find(c.anchor), std::string::npos);
        }
        const auto back = ki::parse_text_elements(svg, ascent);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->y, c.y);
        EXPECT_EQ(back->x, c.x);
        EXPECT_EQ(back->alignment, c.alignment);
        // Without the font's ascent the reader sees the baseline.
        const auto baseline = ki::parse_text_elements(svg);
        ASSERT_TRUE(baseline);
        EXPECT_NEAR(baseline->y, c.y + ascent("default", c.size), 1e-3f * c.size);
    }
    // A text as Krita writes it: its baseline 30 below the top of the page.
    const auto krita = ki::parse_text_elements(
        R"~(<svg xmlns="http://www.w3.org/2000/svg" width="200pt" height="80pt" viewBox="0 0 200 80"><defs/>)~"
        R"~(<text id="shape0" krita:useRichText="true" krita:textVersion="2" fill="#1428c8" x="10" y="30" )~"
        R"~(font-family="Sans" font-size="20">Hello</text></svg>)~",
        ascent);
    ASSERT_TRUE(krita);
    EXPECT_FLOAT_EQ(krita->y, 30.0f - 16.0f);
    EXPECT_EQ(krita->alignment, TextAlignment::Left);
}

// Every text comes back from its SVG as it was: several lines (whatever their
// breaks), vertical text, its effects, a justified alignment, and spaces SVG
// would drop. Before, all of it was written as one horizontal line without
// its effects, and came back so.
TEST(KraShapeLayer, TextComesBackWithItsLinesOrientationAndEffects) {
    namespace fx = text_effect;
    const ki::TextAscent ascent = [](std::string_view, float size) { return 0.75f * size; };
    const struct {
        const char* name;
        std::string text;
        float angle;
        TextAlignment alignment;
        TextOrientation orientation;
        std::vector<TextEffect> effects;
    } cases[] = {
        {"lines", "Hello\nWorld\n\nend", 0.0f, TextAlignment::Left, TextOrientation::Horizontal, {}},
        {"other breaks", "a\r\nb\rc\u2028d", 0.0f, TextAlignment::Left, TextOrientation::Horizontal, {}},
        {"spaces and tab", "  two  spaces \tand tab ", 0.0f, TextAlignment::Left, TextOrientation::Horizontal, {}},
        {"centred lines", "wide line\nab", 12.5f, TextAlignment::Center, TextOrientation::Horizontal, {}},
        {"spaces after the letters of aligned lines",
         "end  \n  \n x ",
         0.0f,
         TextAlignment::Right,
         TextOrientation::Horizontal,
         {}},
        {"vertical", "Up\ndown", 0.1f, TextAlignment::Right, TextOrientation::Vertical, {}},
        {"effects",
         "Fx & <b>",
         -33.3f,
         TextAlignment::Justify,
         TextOrientation::Horizontal,
         {fx::Rotation{15.25f}, fx::Warp{"Arc \"big\" & wide", 37.6f}, fx::Extrude3D{4.0f, 30.0f, {0.1f, -0.2f, 0.3f}},
          fx::Rotation{-1e-3f}}},
        {"vertical with a turn", "V", 0.0f, TextAlignment::Left, TextOrientation::Vertical, {fx::Rotation{-90.0f}}},
    };
    for (const auto& c : cases) {
        layer_data::Text t;
        t.text = c.text;
        t.font = "default";
        t.size = 20.0f;
        t.color = {1, 2, 3, 255};
        t.x = 30.5f;
        t.y = 12.25f;
        t.angle = c.angle;
        t.alignment = c.alignment;
        t.orientation = c.orientation;
        t.effects = c.effects;
        t.unrotated_w = 80.0f;
        const std::string svg = mesk::kra::kra_export::text_layer_svg(t, 200, 100, 72.0f, {15.0f, 23.0f});
        SCOPED_TRACE(std::string(c.name) + ": " + svg);
        auto back = ki::parse_text_elements(svg, ascent);
        ASSERT_TRUE(back);
        back->unrotated_w = t.unrotated_w;
        EXPECT_EQ(*back, t);
    }
}

// What Krita is given to draw: one tspan per line on the baselines the editor
// draws (the second 23 px below the first), each line of a centred text
// centred on the anchor as the editor draws them, vertical text and rotation
// effects as the turn the editor draws, and spaces SVG would drop kept.
TEST(KraShapeLayer, TextSvgDrawsTheLinesAndTurnTheEditorDraws) {
    layer_data::Text t;
    t.text = "ab\n c";
    t.font = "default";
    t.size = 20.0f;
    t.color = {0, 0, 0, 255};
    t.x = 100.0f;
    t.y = 10.0f;
    t.alignment = TextAlignment::Center;
    t.unrotated_w = 60.0f;
    std::string svg = mesk::kra::kra_export::text_layer_svg(t, 200, 100, 72.0f, {15.0f, 23.0f});
    EXPECT_NE(svg.find(R"(x="100" y="25" font-family="default" font-size="20" fill="#000000" text-anchor="middle">)"
                       R"(<tspan x="100" y="25">ab</tspan>)"
                       "<tspan x=\"100\" y=\"48\">\u00a0c</tspan></text>"),
              std::string::npos)
        << svg;
    t.text = "up";
    t.alignment = TextAlignment::Left;
    t.orientation = TextOrientation::Vertical;
    t.angle = 10.0f;
    t.effects = {text_effect::Rotation{5.0f}};
    svg = mesk::kra::kra_export::text_layer_svg(t, 200, 100, 72.0f, {15.0f, 23.0f});
    EXPECT_NE(svg.find(R"~(transform="rotate(105 100 10)">up</text>)~"), std::string::npos) << svg;
}

// Lines as other SVG writers lay them out: a tspan placed by x, y or dy after
// anything else starts a line; other markup only wraps characters.
TEST(KraShapeLayer, TextLinesFromAnotherWritersTspans) {
    const auto read = [](const std::string& content) {
        return ki::parse_text_elements(R"(<text x="1" y="2" font-size="3">)" + content + "</text>")->text;
    };
    EXPECT_EQ(
        read(R"(<tspan x="0" dy="1.2em">one</tspan><tspan x="0" dy="1.2em">two &amp; <tspan>three</tspan></tspan>)"),
        "one\ntwo & three");
    EXPECT_EQ(read(R"(head<tspan x="0" y="9">tail</tspan>)"), "head\ntail");
    EXPECT_EQ(read(R"(<tspan font-weight="bold">bold</tspan> plain)"), "bold plain");
}

// Our texts as Krita saves them again: a text of several lines keeps its
// place on its lines only, and a turned (or vertical) text gets a matrix.
// Before, the first was not read as a text at all and the second came back
// unturned at the place written before the matrix.
TEST(KraShapeLayer, TextSavedAgainByKritaComesBackInPlace) {
    const ki::TextAscent ascent = [](std::string_view, float size) { return 0.75f * size; };
    const std::string head = R"~(<svg xmlns="http://www.w3.org/2000/svg" width="240pt" height="160pt" )~"
                             R"~(viewBox="0 0 240 160"><defs/><text id="shape0" krita:useRichText="true" )~"
                             R"~(krita:textVersion="2" )~";
    const auto lines = ki::parse_text_elements(
        head + R"~(fill="#000000" font-family="DejaVu Sans" font-size="20"><tspan x="20" y="30">Hello</tspan>)~"
               R"~(<tspan x="20" y="53">World</tspan></text></svg>)~",
        ascent);
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->text, "Hello\nWorld");
    EXPECT_EQ(lines->x, 20.0f);
    EXPECT_EQ(lines->y, 15.0f);
    // Written by us as rotate(90 200 10) at x 200, baseline 25.
    const auto turned = ki::parse_text_elements(
        head + R"~(transform="matrix(0 1 -1 0 210 -190)" fill="#000000" x="200" y="25" font-family="DejaVu Sans" )~"
               R"~(font-size="20">Down</text></svg>)~",
        ascent);
    ASSERT_TRUE(turned);
    EXPECT_FLOAT_EQ(turned->x, 200.0f);
    EXPECT_FLOAT_EQ(turned->y, 10.0f);
    EXPECT_FLOAT_EQ(turned->angle, 90.0f);
    // Moved and doubled in size: the baseline's start is at (30, 50).
    const auto moved = ki::parse_text_elements(
        head + R"~(transform="matrix(2 0 0 2 10 -10)" x="10" y="30" font-size="10">Big</text></svg>)~", ascent);
    ASSERT_TRUE(moved);
    EXPECT_FLOAT_EQ(moved->size, 20.0f);
    EXPECT_FLOAT_EQ(moved->x, 30.0f);
    EXPECT_FLOAT_EQ(moved->y, 50.0f - 15.0f);
    EXPECT_FLOAT_EQ(moved->angle, 0.0f);
    const auto shifted =
        ki::parse_text_elements(head + R"~(transform="translate(5, 6)" x="1" y="2" font-size="4">a</text>)~");
    ASSERT_TRUE(shifted);
    EXPECT_EQ(std::pair(shifted->x, shifted->y), std::pair(6.0f, 8.0f));
}

TEST(KraShapeLayer, RasterFitsTheViewBoxToTheCanvas) {
    const std::string svg = R"~(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">)~"
                            R"~(<rect x="5" y="0" width="5" height="10" fill="#0000ff"/></svg>)~";
    auto px = ki::rasterize_svg(bytes(svg), 40, 20);
    ASSERT_TRUE(px) << px.error();
    auto alpha = [&](int x, int y) { return (*px)[(static_cast<std::size_t>(y) * 40 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(30, 10), 255);
    EXPECT_EQ((*px)[(10 * 40 + 30) * 4 + 2], 255);
    EXPECT_EQ(alpha(10, 10), 0);
    EXPECT_FALSE(ki::rasterize_svg(bytes(svg), 0, 20));
    EXPECT_FALSE(ki::rasterize_svg(bytes(std::string("not svg")), 4, 4));
}

}  // namespace
