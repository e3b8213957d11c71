#include "mesk/io/svg_import.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string_view>

using namespace mesk::io;
using mesk::protocol::shape::FreePath;

namespace {

std::span<const std::uint8_t> bytes_of(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::vector<FreePath> paths(const std::vector<mesk::protocol::Layer>& layers) {
    std::vector<FreePath> out;
    const auto& v = std::get<mesk::protocol::layer_data::Vector>(layers.at(0).data);
    for (const auto& s : v.shapes) out.push_back(std::get<FreePath>(s));
    return out;
}

std::string svg(std::string_view body, std::string_view size = "width=\"100.2\" height=\"50\"") {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + std::string(size) + ">" + std::string(body) + "</svg>";
}

}  // namespace

TEST(SvgImport, RectBecomesOneClosedPathOnACeiledCanvas) {
    auto r = import_svg(bytes_of(svg("<rect x=\"1\" y=\"2\" width=\"10\" height=\"5\" fill=\"#00ff00\"/>")));
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->size(), 1u);
    const auto& layer = r->front();
    EXPECT_EQ(layer.name, "SVG Import");
    EXPECT_EQ(layer.layer_type, mesk::protocol::LayerType::Vector);
    EXPECT_EQ(layer.width, 101u);
    EXPECT_EQ(layer.height, 50u);
    EXPECT_TRUE(layer.pixels.empty());  // made where it is drawn
    auto p = paths(*r);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_TRUE(p[0].closed);
    ASSERT_EQ(p[0].pts.size(), 5u);
    EXPECT_EQ(p[0].pts.front(), p[0].pts.back());
    EXPECT_TRUE(p[0].fill);
    EXPECT_EQ(p[0].fill_color, (mesk::protocol::Color{0, 255, 0, 255}));
    EXPECT_EQ(p[0].stroke, 1.0f);
    EXPECT_EQ(p[0].color, (mesk::protocol::Color{0, 0, 0, 255}));
}

TEST(SvgImport, StrokesSubpathsCurvesAndGroups) {
    auto r = import_svg(bytes_of(svg(
        "<path d=\"M0 0 L10 0 M20 0 L30 0\" fill=\"none\" stroke=\"#ff0000\" stroke-width=\"3\"/>"
        "<g transform=\"translate(10 20)\"><path d=\"M0 0 C 0 10 10 10 10 0\"/></g>"
        "<path d=\"M0 0 C 0 10 10 10 10 0\"/>"
        "<path d=\"M5 5\"/>")));
    ASSERT_TRUE(r) << r.error();
    auto p = paths(*r);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].pts.size(), 4u);  // both subpaths in one list
    EXPECT_FALSE(p[0].fill);
    EXPECT_EQ(p[0].fill_color, (mesk::protocol::Color{0, 0, 0, 64}));
    EXPECT_EQ(p[0].color, (mesk::protocol::Color{255, 0, 0, 255}));
    EXPECT_EQ(p[0].stroke, 3.0f);
    ASSERT_EQ(p[1].pts.size(), 9u);  // a move and eight curve points
    ASSERT_EQ(p[2].pts.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_FLOAT_EQ(p[1].pts[i].x, p[2].pts[i].x + 10.0f);
        EXPECT_FLOAT_EQ(p[1].pts[i].y, p[2].pts[i].y + 20.0f);
    }
}

TEST(SvgImport, FailuresAndGzip) {
    EXPECT_EQ(import_svg(bytes_of(svg("<path d=\"M5 5\"/>"))).error(), "SVG contains no convertible path elements");
    EXPECT_FALSE(import_svg(bytes_of("<svg")).has_value());
    const std::string text = svg("<rect width=\"4\" height=\"4\"/>");
    std::vector<std::uint8_t> gz(text.size() + 64);
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    zs.avail_in = static_cast<uInt>(text.size());
    zs.next_out = gz.data();
    zs.avail_out = static_cast<uInt>(gz.size());
    deflate(&zs, Z_FINISH);
    gz.resize(zs.total_out);
    deflateEnd(&zs);
    auto plain = import_svg(bytes_of(text));
    auto packed = import_svg(gz);
    ASSERT_TRUE(packed) << packed.error();
    EXPECT_EQ(paths(*packed)[0].pts, paths(*plain)[0].pts);
}
