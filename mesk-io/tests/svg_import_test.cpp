#include "mesk/io/svg_import.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include "mesk/vector/rasterize.hpp"

#include <array>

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
    // The file gives it no outline, so it has none.
    EXPECT_EQ(p[0].stroke, 0.0f);
    EXPECT_EQ(p[0].color[3], 0);
}

// A fill-only icon is drawn with its fill alone: every pixel that shows has
// the fill's colour (no darker outline along its edge), and nothing shows
// more than a pixel beyond the rectangle.
TEST(SvgImport, AFillOnlyShapeIsDrawnWithoutAnOutline) {
    auto r = import_svg(bytes_of(svg("<rect x=\"4\" y=\"4\" width=\"12\" height=\"8\" fill=\"#40c040\"/>",
                                     "width=\"20\" height=\"16\"")));
    ASSERT_TRUE(r) << r.error();
    auto& layer = r->front();
    layer.pixels = mesk::PixelBytes(std::size_t{layer.width} * layer.height * 4, 0);
    mesk::vector::rasterize_vector_shapes(layer);
    std::size_t shown = 0;
    for (std::uint32_t y = 0; y < layer.height; ++y)
        for (std::uint32_t x = 0; x < layer.width; ++x) {
            const std::uint8_t* px = &layer.pixels[(std::size_t{y} * layer.width + x) * 4];
            if (px[3] == 0) continue;
            ++shown;
            EXPECT_TRUE(x >= 4 && x <= 16 && y >= 4 && y <= 12) << x << "," << y;
            EXPECT_EQ((std::array<int, 3>{px[0], px[1], px[2]}), (std::array<int, 3>{0x40, 0xc0, 0x40})) << x << "," << y;
        }
    EXPECT_GE(shown, 12u * 8u);
}

// A ring drawn as one path of two subpaths, the inner one running the other
// way (an icon's hole): the hole stays empty and the ring is whole. Each
// close returns to its own subpath's start.
TEST(SvgImport, AHoleCutBySecondSubpathStaysEmpty) {
    auto r = import_svg(bytes_of(
        svg("<path d=\"M2 2 h16 v16 h-16 z M6 6 v8 h8 v-8 z\" fill=\"#2060c0\"/>", "width=\"20\" height=\"20\"")));
    ASSERT_TRUE(r) << r.error();
    auto& layer = r->front();
    const auto p = paths(*r);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].pts.back(), (mesk::protocol::PointF{6.0f, 6.0f}));
    layer.pixels = mesk::PixelBytes(std::size_t{layer.width} * layer.height * 4, 0);
    mesk::vector::rasterize_vector_shapes(layer);
    const auto alpha = [&](std::uint32_t x, std::uint32_t y) {
        return layer.pixels[(std::size_t{y} * layer.width + x) * 4 + 3];
    };
    for (std::uint32_t y = 0; y < 20; ++y)
        for (std::uint32_t x = 0; x < 20; ++x) {
            const bool ring = x >= 2 && x < 18 && y >= 2 && y < 18 && !(x >= 6 && x < 14 && y >= 6 && y < 14);
            const bool hole = x >= 7 && x < 13 && y >= 7 && y < 13;
            if (hole) EXPECT_EQ(alpha(x, y), 0) << x << "," << y;
            if (ring && (x >= 3 && x < 17 && y >= 3 && y < 17) && !(x >= 5 && x < 15 && y >= 5 && y < 15))
                EXPECT_EQ(alpha(x, y), 255) << x << "," << y;
        }
}

// One-pixel outlines placed on pixel centres, as icons draw them: each covers
// exactly its row or column of pixels (what other SVG readers show), rather
// than nothing for lying half a pixel from two rows. An open line's ends are
// round: they reach half a pixel past its end points.
TEST(SvgImport, AnOutlineCoversThePixelsTheFileMeans) {
    auto r =
        import_svg(bytes_of(svg("<rect x=\"4.5\" y=\"4.5\" width=\"14\" height=\"14\" fill=\"none\" "
                                "stroke=\"#000000\" stroke-width=\"1\"/>"
                                "<line x1=\"2\" y1=\"21.5\" x2=\"22\" y2=\"21.5\" stroke=\"#c00000\"/>",
                                "width=\"24\" height=\"24\"")));
    ASSERT_TRUE(r) << r.error();
    auto& layer = r->front();
    layer.pixels = mesk::PixelBytes(std::size_t{layer.width} * layer.height * 4, 0);
    mesk::vector::rasterize_vector_shapes(layer);
    for (std::uint32_t y = 0; y < 24; ++y)
        for (std::uint32_t x = 0; x < 24; ++x) {
            const bool frame = x >= 4 && x <= 18 && y >= 4 && y <= 18 && (x == 4 || x == 18 || y == 4 || y == 18);
            const bool line = y == 21 && x >= 2 && x < 22;
            const bool line_end = y == 21 && (x == 1 || x == 22);
            const std::uint8_t* px = &layer.pixels[(std::size_t{y} * 24 + x) * 4];
            const std::array<int, 4> want = frame      ? std::array<int, 4>{0, 0, 0, 255}
                                            : line     ? std::array<int, 4>{0xc0, 0, 0, 255}
                                            : line_end ? std::array<int, 4>{0xc0, 0, 0, 128}
                                                       : std::array<int, 4>{0, 0, 0, 0};
            EXPECT_EQ((std::array<int, 4>{px[0], px[1], px[2], px[3]}), want) << x << "," << y;
        }
}

// A filled and outlined shape: the outline is centred on the edge of the
// fill on every side, as GIMP's import of the same file draws it (these are
// its pixels along the middle row of the rectangle and of the path).
TEST(SvgImport, AnOutlineLiesOnTheEdgeOfItsFill) {
    for (const char* shape : {"<rect x=\"2\" y=\"2\" width=\"7\" height=\"7\"", "<path d=\"M2 2 H9 V9 H2 Z\""}) {
        auto r = import_svg(
            bytes_of(svg(std::string(shape) + " fill=\"#0000ff\" stroke=\"#ff0000\"/>", "width=\"12\" height=\"12\"")));
        ASSERT_TRUE(r) << r.error();
        auto& layer = r->front();
        layer.pixels = mesk::PixelBytes(std::size_t{layer.width} * layer.height * 4, 0);
        mesk::vector::rasterize_vector_shapes(layer);
        using Px = std::array<int, 4>;
        const Px outside{255, 0, 0, 128}, edge{128, 0, 127, 255}, inside{0, 0, 255, 255}, none{0, 0, 0, 0};
        const Px row[12] = {none, outside, edge, inside, inside, inside, inside, inside, edge, outside, none, none};
        for (std::uint32_t i = 0; i < 12; ++i) {
            const std::uint8_t* across = &layer.pixels[(std::size_t{5} * 12 + i) * 4];
            const std::uint8_t* down = &layer.pixels[(std::size_t{i} * 12 + 5) * 4];
            EXPECT_EQ((Px{across[0], across[1], across[2], across[3]}), row[i]) << shape << " column " << i;
            EXPECT_EQ((Px{down[0], down[1], down[2], down[3]}), row[i]) << shape << " row " << i;
        }
    }
}

// A group's opacity applies to the group as a whole: two shapes overlapping
// in a half-opaque group show one even colour, their overlap no darker. The
// group comes as a layer of its own, with that opacity and its shapes at
// their own, between the layers of what lies below and above it. A
// translucent group of one plain shape keeps its opacity in the shape's
// paint, and a group inside the translucent one in its shapes' paints.
TEST(SvgImport, AGroupsOpacityAppliesToTheGroupAsAWhole) {
    auto r = import_svg(bytes_of(
        svg("<rect width=\"20\" height=\"20\" fill=\"#0000ff\"/>"
            "<g id=\"pair\" opacity=\"0.5\"><rect x=\"2\" y=\"2\" width=\"10\" height=\"10\" fill=\"#ff0000\"/>"
            "<g opacity=\"0.4\"><rect x=\"6\" y=\"6\" width=\"10\" height=\"10\" fill=\"#ff0000\"/></g></g>"
            "<g opacity=\"0.5\"><rect x=\"30\" width=\"4\" height=\"4\" fill=\"#00ff00\"/></g>"
            "<rect x=\"40\" width=\"4\" height=\"4\" fill=\"#00ff00\" stroke=\"#000000\" opacity=\"0.25\"/>",
            "width=\"50\" height=\"20\"")));
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->size(), 4u);
    const auto shapes = [&](std::size_t i) {
        return std::get<mesk::protocol::layer_data::Vector>((*r)[i].data).shapes;
    };
    using C = mesk::protocol::Color;
    EXPECT_EQ((*r)[0].name, "SVG Import");
    EXPECT_EQ((*r)[0].opacity, 1.0f);
    ASSERT_EQ(shapes(0).size(), 1u);
    EXPECT_EQ((*r)[1].name, "pair");
    EXPECT_EQ((*r)[1].opacity, 0.5f);
    ASSERT_EQ(shapes(1).size(), 2u);
    EXPECT_EQ(std::get<FreePath>(shapes(1)[0]).fill_color, (C{255, 0, 0, 255}));
    EXPECT_EQ(std::get<FreePath>(shapes(1)[1]).fill_color, (C{255, 0, 0, 102}));
    EXPECT_EQ((*r)[2].name, "SVG Import");
    EXPECT_EQ((*r)[2].opacity, 1.0f);
    ASSERT_EQ(shapes(2).size(), 1u);
    EXPECT_EQ(std::get<FreePath>(shapes(2)[0]).fill_color, (C{0, 255, 0, 128}));
    // A translucent shape whose outline lies over its fill is one too.
    EXPECT_EQ((*r)[3].opacity, 0.25f);
    ASSERT_EQ(shapes(3).size(), 1u);
    EXPECT_EQ(std::get<FreePath>(shapes(3)[0]).fill_color, (C{0, 255, 0, 255}));
    EXPECT_EQ(std::get<FreePath>(shapes(3)[0]).color, (C{0, 0, 0, 255}));
    for (const auto& layer : *r) {
        EXPECT_EQ(layer.width, 50u);
        EXPECT_EQ(layer.height, 20u);
        EXPECT_EQ(layer.layer_type, mesk::protocol::LayerType::Vector);
    }
}

// Paint the shape model cannot hold comes in as the nearest plain paint: a
// gradient as the mean of its stops (also stops it borrows from the gradient
// it refers to), a reference to nothing as its fallback colour or as no

// Something inside a translucent group that needs a layer of its own as
// well (two shapes overlapping in a translucent inner group, a translucent
// shape outlining its fill) makes the outer group a group of layers: the
// shapes before the inner node, the inner node at its own opacity and its
// paints whole, the shapes after it; the group, holding them, at its
// opacity. Nothing of either opacity is left in the paints, so the overlaps
// show as the file means them.
TEST(SvgImport, ATranslucentGroupInsideATranslucentGroupComesAsAGroupOfLayers) {
    struct Case {
        const char* inner;
        std::size_t inner_shapes;
    };
    const Case cases[] = {
        {"<g id=\"inner\" opacity=\"0.4\"><rect x=\"4\" width=\"6\" height=\"6\" fill=\"#0000ff\"/>"
         "<rect x=\"6\" width=\"6\" height=\"6\" fill=\"#0000ff\"/></g>",
         2},
        {"<rect id=\"inner\" x=\"4\" width=\"6\" height=\"6\" fill=\"#0000ff\" stroke=\"#0000ff\" opacity=\"0.4\"/>",
         1},
    };
    using C = mesk::protocol::Color;
    using mesk::protocol::LayerType;
    for (const Case& c : cases) {
        auto r = import_svg(bytes_of(svg(std::string("<g id=\"outer\" opacity=\"0.5\">"
                                                     "<rect width=\"4\" height=\"4\" fill=\"#ff0000\"/>") +
                                             c.inner + "<rect x=\"20\" width=\"4\" height=\"4\" fill=\"#00ff00\"/></g>",
                                         "width=\"30\" height=\"10\"")));
        ASSERT_TRUE(r) << r.error();
        ASSERT_EQ(r->size(), 4u) << c.inner;
        const auto& layers = *r;
        const auto fill = [&](std::size_t layer, std::size_t shape) {
            return std::get<FreePath>(std::get<mesk::protocol::layer_data::Vector>(layers[layer].data).shapes.at(shape))
                .fill_color;
        };
        const auto& group = layers[3];
        EXPECT_EQ(group.layer_type, LayerType::Group) << c.inner;
        EXPECT_EQ(group.name, "outer");
        EXPECT_EQ(group.opacity, 0.5f);
        EXPECT_FALSE(group.parent_id);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(layers[i].layer_type, LayerType::Vector) << c.inner << " layer " << i;
            EXPECT_EQ(layers[i].parent_id, group.id) << c.inner << " layer " << i;
        }
        EXPECT_EQ(layers[0].opacity, 1.0f);
        EXPECT_EQ(fill(0, 0), (C{255, 0, 0, 255}));
        EXPECT_EQ(layers[1].name, "inner");
        EXPECT_EQ(layers[1].opacity, 0.4f);
        EXPECT_EQ(std::get<mesk::protocol::layer_data::Vector>(layers[1].data).shapes.size(), c.inner_shapes);
        EXPECT_EQ(fill(1, 0), (C{0, 0, 255, 255})) << c.inner;
        EXPECT_EQ(layers[2].opacity, 1.0f);
        EXPECT_EQ(fill(2, 0), (C{0, 255, 0, 255}));
    }
}
// paint at all. Opacity comes with the colour.
TEST(SvgImport, GradientsBecomeTheMeanOfTheirStopsAndOpacityIsKept) {
    const std::string defs =
        "<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#ff0000\"/>"
        "<stop offset=\"1\" style=\"stop-color:#0000ff\"/></linearGradient>"
        "<radialGradient id=\"r\" xlink:href=\"#g\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"/>"
        "<pattern id=\"p\" width=\"2\" height=\"2\"/></defs>";
    auto r = import_svg(bytes_of(svg(defs + "<rect width=\"4\" height=\"4\" fill=\"url(#g)\"/>"
                                            "<rect width=\"4\" height=\"4\" fill=\"url(#r)\" stroke=\"url(#g)\"/>"
                                            "<rect width=\"4\" height=\"4\" fill=\"url(#missing) #00ff00\"/>"
                                            "<rect width=\"4\" height=\"4\" fill=\"url(#missing)\" stroke=\"red\"/>"
                                            "<rect width=\"4\" height=\"4\" fill=\"#ffffff\" fill-opacity=\"0.5\" "
                                            "stroke=\"#000000\" stroke-opacity=\"0.2\" stroke-width=\"2\"/>")));
    ASSERT_TRUE(r) << r.error();
    auto p = paths(*r);
    ASSERT_EQ(p.size(), 5u);
    using C = mesk::protocol::Color;
    EXPECT_EQ(p[0].fill_color, (C{128, 0, 128, 255}));
    EXPECT_EQ(p[1].fill_color, (C{128, 0, 128, 255}));
    EXPECT_EQ(p[1].color, (C{128, 0, 128, 255}));
    EXPECT_EQ(p[1].stroke, 1.0f);
    EXPECT_TRUE(p[2].fill);
    EXPECT_EQ(p[2].fill_color, (C{0, 255, 0, 255}));
    EXPECT_FALSE(p[3].fill);
    EXPECT_EQ(p[3].color, (C{255, 0, 0, 255}));
    EXPECT_EQ(p[4].fill_color, (C{255, 255, 255, 128}));
    EXPECT_EQ(p[4].color, (C{0, 0, 0, 51}));
    EXPECT_EQ(p[4].stroke, 2.0f);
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
