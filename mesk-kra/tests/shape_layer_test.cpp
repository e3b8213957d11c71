#include "mesk/kra/shape_layer.hpp"

#include <gtest/gtest.h>

#include <string>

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

TEST(KraShapeLayer, ShapesAreScaledAndTranslated) {
    const std::string svg =
        R"~(<svg><rect x="10" y="20" width="30" height="40" stroke="#ff0000" stroke-width="2" fill="none"/>)~"
        R"~(<g transform="translate(100,100)"><RECT x="10" y="20" width="30" height="40" transform="rotate(30) translate(5,5)"/></g>)~"
        R"~(<rect x="10" y="20" width="30" height="40" transform="translate(5 5)"/>)~"
        R"~(<circle cx="50" cy="50" r="10" fill="#00ff00"/><ellipse cx="50" cy="50" rx="10" ry="10"/>)~"
        R"~(<rect width="0" height="5"/><circle r="-1"/><ellipse rx="3"/><path d="M0 0L1 1"/><svg:rect width="1" height="1"/>)~"
        R"~(<polygon points="0,0 10,0 10,10"/><polygon points="0 0 10 0 10 10"/><polyline points="1,1"/><Line x2="4"/></svg>)~";
    const auto shapes = ki::parse_shape_layer_svg(bytes(svg), 2.0f, 3.0f);
    ASSERT_EQ(shapes.size(), 7u);
    const auto& r = std::get<shape::Rect>(shapes[0]);
    EXPECT_EQ((std::array{r.x1, r.y1, r.x2, r.y2}), (std::array{20.0f, 60.0f, 80.0f, 180.0f}));
    EXPECT_EQ(r.stroke, 4.0f);
    EXPECT_EQ(r.color, (Color{255, 0, 0, 255}));
    EXPECT_FALSE(r.fill);
    EXPECT_EQ(r.fill_color, (Color{0, 0, 0, 0}));
    const auto& moved = std::get<shape::Rect>(shapes[1]);
    EXPECT_EQ((std::array{moved.x1, moved.y1}), (std::array{30.0f, 75.0f}));
    EXPECT_EQ(moved.fill_color, (Color{255, 255, 255, 255}));
    EXPECT_EQ(std::get<shape::Rect>(shapes[2]).x1, 20.0f);
    const auto& c = std::get<shape::Circle>(shapes[3]);
    EXPECT_EQ((std::array{c.x1, c.y1, c.x2, c.y2}), (std::array{80.0f, 130.0f, 120.0f, 170.0f}));
    EXPECT_TRUE(c.fill);
    const auto& e = std::get<shape::Circle>(shapes[4]);
    EXPECT_EQ((std::array{e.x1, e.y1, e.x2, e.y2}), (std::array{80.0f, 120.0f, 120.0f, 180.0f}));
    const auto& p = std::get<shape::FreePath>(shapes[5]);
    EXPECT_TRUE(p.closed);
    EXPECT_EQ(p.pts.size(), 3u);
    const auto& l = std::get<shape::Line>(shapes[6]);
    EXPECT_EQ(l.x2, 8.0f);
    EXPECT_EQ(l.stroke, 2.0f);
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
