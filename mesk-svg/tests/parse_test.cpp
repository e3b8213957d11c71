/*
 * Checks the SVG reader from the outside: small documents or attribute strings go in, and the
 * resulting tree, colours, transforms or error texts are compared with values worked out by hand.
 * Most document tests build their text with wrap, call parse, assert success before touching the
 * result, and then reach paths through first_path or by child index. Child indexes therefore also
 * pin down which elements leave a node in the tree and which leave none. Path data, colours and
 * transforms are also tested directly through their own parse functions.
 */
#include "mesk/svg/parse.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

namespace mesk::svg {
namespace {

using K = SegmentKind;

// Searches depth first and commits to the first group it meets: if that group holds no path, later
// siblings are not tried. A fixture must therefore put the wanted path ahead of, or inside, the
// first group.
const Path& first_path(const Group& g) {
    for (const auto& c : g.children) {
        if (const auto* p = std::get_if<Path>(&c)) return *p;
        if (const auto* sub = std::get_if<Group>(&c)) return first_path(*sub);
    }
    // Being static, the empty path outlives the call, so the returned reference stays valid.
    // ADD_FAILURE marks the test as failed but lets it run on.
    static const Path none;
    ADD_FAILURE() << "no path";
    return none;
}

// Drops the points so that a matcher can compare the order of the commands alone.
std::vector<K> kinds(const std::vector<Segment>& s) {
    std::vector<K> out;
    for (const auto& seg : s) out.push_back(seg.kind);
    return out;
}

// The attributes are pasted straight after the closing quote of the namespace, so attrs must begin
// with its own space.
std::string wrap(const std::string& body, const std::string& attrs = "") {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\"" + attrs + ">" + body + "</svg>";
}

TEST(SvgPathData, CommandsResolveToAbsoluteSegments) {
    // One string covers relative and absolute commands, implicit repeats and tight number spacing.
    // From (1, 1), the pair 2 0 leads to (3, 1), v2 to (3, 3) and h-2 to (1, 3).
    const auto s = parse_path_data("m1 1 2 0 v2 h-2 z M10,10 L20-5 Q 1 2 3 4 T 5 6 C1 1 2 2 3 3 S 4 4 5 5");
    EXPECT_THAT(kinds(s), ::testing::ElementsAre(K::MoveTo, K::LineTo, K::LineTo, K::LineTo, K::Close, K::MoveTo,
                                                 K::LineTo, K::QuadTo, K::QuadTo, K::CubicTo, K::CubicTo));
    EXPECT_EQ(s[1].p[0], (Point{3, 1}));   // implicit line after a relative move
    EXPECT_EQ(s[2].p[0], (Point{3, 3}));
    EXPECT_EQ(s[3].p[0], (Point{1, 3}));
    // No separator stands in 20-5; the minus sign alone ends the first number and starts the
    // second.
    EXPECT_EQ(s[6].p[0], (Point{20, -5}));
    // The control (1, 2) is mirrored about the current point (3, 4): 2 * 3 - 1 = 5 and 2 * 4 - 2 =
    // 6.
    EXPECT_EQ(s[8].p[0], (Point{5, 6}));   // reflected control of the smooth quad
    // Here (2, 2) is mirrored about (3, 3), which gives (4, 4).
    EXPECT_EQ(s[10].p[0], (Point{4, 4}));  // reflected control of the smooth cubic
}

TEST(SvgPathData, ArcsBecomeCubicsEndingOnTheEndPoint) {
    // In 0010 the two flags take one character each, which leaves 10 as the x of the end point.
    // The arc is relative and starts at (20, 0), so it ends at (30, 0).
    const auto s = parse_path_data("M0 0 A10 10 0 1 1 20 0 a5 5 0 0010 0");
    // Must stop the test when too few segments came back, because fixed indexes are read below.
    ASSERT_GE(s.size(), 4u);
    for (std::size_t i = 1; i < s.size(); ++i) EXPECT_EQ(s[i].kind, K::CubicTo);
    // A half circle of radius 10 needs two quarter pieces; the packed flags of
    // the second arc still read.
    EXPECT_EQ(s[2].end(), (Point{20, 0}));
    EXPECT_EQ(s.back().end(), (Point{30, 0}));
    // The midpoint of the first half circle lies 10 above or below the chord.
    EXPECT_NEAR(std::fabs(s[1].end().y), 10.0f, 1e-4f);
}

// The pair begun by L 2 is incomplete at the x, so no segment is made for it, and the valid L 3 3
// behind it is not read either. Data that does not open with a move yields nothing at all.
TEST(SvgPathData, StopsAtTheFirstErrorKeepingWhatCameBefore) {
    EXPECT_THAT(kinds(parse_path_data("M0 0 L1 1 L 2 x L 3 3")), ::testing::ElementsAre(K::MoveTo, K::LineTo));
    EXPECT_TRUE(parse_path_data("L1 1").empty());
    EXPECT_TRUE(parse_path_data("").empty());
}

TEST(SvgParse, BasicShapesBecomePaths) {
    auto doc = parse(wrap("<rect x=\"1\" y=\"2\" width=\"3\" height=\"4\"/>"));
    ASSERT_TRUE(doc) << doc.error();
    const auto& rect = first_path(doc->root);
    EXPECT_THAT(kinds(rect.segments), ::testing::ElementsAre(K::MoveTo, K::LineTo, K::LineTo, K::LineTo, K::Close));
    // The third point is the corner opposite the start: 1 + 3 = 4 and 2 + 4 = 6.
    EXPECT_EQ(rect.segments[2].p[0], (Point{4, 6}));

    doc = parse(wrap("<circle cx=\"5\" cy=\"5\" r=\"2\"/>"));
    ASSERT_TRUE(doc);
    EXPECT_THAT(kinds(first_path(doc->root).segments),
                ::testing::ElementsAre(K::MoveTo, K::CubicTo, K::CubicTo, K::CubicTo, K::CubicTo, K::Close));
    // The outline starts at the rightmost point of the circle, 5 + 2 = 7 on the x axis and level
    // with the centre.
    EXPECT_EQ(first_path(doc->root).segments[0].p[0], (Point{7, 5}));

    // Only rx is given, yet all four corners must be rounded, because SVG lets a missing ry follow
    // rx.
    doc = parse(wrap("<rect width=\"10\" height=\"10\" rx=\"2\"/>"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(std::ranges::count(kinds(first_path(doc->root).segments), K::CubicTo), 4);

    // Both children could be drawn, but a switch keeps just the first that qualifies, so its group
    // has one child.
    doc = parse(wrap("<switch><path d=\"M0 0 L1 1\"/><path d=\"M0 0 L2 2\"/></switch>"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(std::get<Group>(doc->root.children.at(0)).children.size(), 1u);

    // A polygon closes itself without repeating its first point, while a line stays open.
    doc = parse(wrap("<polygon points=\"0,0 4,0 4,4\"/><line x1=\"1\" y1=\"1\" x2=\"2\" y2=\"2\"/>"));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->root.children.size(), 2u);
    EXPECT_THAT(kinds(std::get<Path>(doc->root.children[0]).segments),
                ::testing::ElementsAre(K::MoveTo, K::LineTo, K::LineTo, K::Close));
    EXPECT_THAT(kinds(std::get<Path>(doc->root.children[1]).segments), ::testing::ElementsAre(K::MoveTo, K::LineTo));
}

TEST(SvgParse, TransformsAreComposedIntoAbsoluteOnes) {
    auto doc = parse(wrap("<g transform=\"translate(10,20)\"><path transform=\"scale(2)\" d=\"M1 1 L2 2\"/></g>",
                          " width=\"100\" height=\"100\""));
    ASSERT_TRUE(doc);
    const auto& p = first_path(doc->root);
    EXPECT_EQ(p.segments[0].p[0], (Point{1, 1}));  // points stay in the path's own coordinates
    // The inner scale acts first: (1, 1) becomes (2, 2), then the group's translation makes it
    // (12, 22).
    EXPECT_EQ(p.abs_transform.apply({1, 1}), (Point{12, 22}));

    // The view box is fitted into the document size.
    doc = parse(wrap("<path d=\"M10 10 L20 20\"/>", " width=\"200\" height=\"100\" viewBox=\"0 0 20 20\""));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->width, 200.0f);
    // The scale is the smaller of 200 / 20 and 100 / 20, which is 5. The drawing is then 100 wide
    // and centred, with 50 free on the left, so x is 50 + 10 * 5 = 100 and y is 10 * 5 = 50.
    EXPECT_EQ(first_path(doc->root).abs_transform.apply({10, 10}), (Point{100, 50}));

    const Transform r = parse_transform("rotate(90 5 5)");
    EXPECT_NEAR(r.apply({10, 5}).x, 5.0f, 1e-5f);
    EXPECT_NEAR(r.apply({10, 5}).y, 10.0f, 1e-5f);
    // An unknown name yields the default Transform rather than an error.
    EXPECT_EQ(parse_transform("bogus(1)"), Transform{});
}

TEST(SvgParse, PaintsAndStrokeWidthsAreInherited) {
    auto doc = parse(wrap("<defs><pattern id=\"pat\" width=\"2\" height=\"2\"/></defs>"
                          "<g fill=\"none\" stroke=\"red\" stroke-width=\"3\"><path d=\"M0 0 L1 1\"/>"
                          "<path style=\"fill: #0f0; stroke:none\" d=\"M0 0 L1 1\"/>"
                          "<path fill=\"url(#pat)\" d=\"M0 0 L1 1\"/>"
                          "<path fill=\"url(#missing)\" d=\"M0 0 L1 1\"/></g><path d=\"M0 0 L1 1\"/>"));
    ASSERT_TRUE(doc);
    // The group is child 0 although defs comes first in the text, because defs leaves no node in
    // the tree.
    const auto& g = std::get<Group>(doc->root.children[0]);
    const auto& a = std::get<Path>(g.children[0]);
    EXPECT_FALSE(a.fill);
    ASSERT_TRUE(a.stroke);
    EXPECT_EQ(a.stroke->paint.color, (Rgb{255, 0, 0}));
    EXPECT_EQ(a.stroke->width, 3.0f);
    // The style attribute replaces both inherited paints: the fill none becomes green and the red
    // stroke is switched off.
    const auto& b = std::get<Path>(g.children[1]);
    EXPECT_EQ(b.fill->color, (Rgb{0, 255, 0}));
    EXPECT_FALSE(b.stroke);
    const auto& c = std::get<Path>(g.children[2]);
    ASSERT_TRUE(c.fill);
    EXPECT_FALSE(c.fill->color);  // a paint server, no plain colour
    EXPECT_FALSE(std::get<Path>(g.children[3]).fill);  // a reference to nothing paints nothing
    // The stroke takes the value of the color property, which the path inherits from its group.
    doc = parse(wrap("<g color=\"#102030\"><path stroke=\"currentColor\" d=\"M0 0 L1 1\"/></g>"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(first_path(doc->root).stroke->paint.color, (Rgb{0x10, 0x20, 0x30}));
    // The second path is a sibling of the group, not its child, so none of the group's paints may
    // leak into it.
    doc = parse(wrap("<g fill=\"none\" stroke=\"red\" stroke-width=\"3\"><path d=\"M0 0 L1 1\"/></g><path d=\"M0 0 L1 1\"/>"));
    ASSERT_TRUE(doc);
    const auto& d = std::get<Path>(doc->root.children[1]);
    EXPECT_EQ(d.fill->color, (Rgb{0, 0, 0}));  // the default fill is black, no stroke
    EXPECT_FALSE(d.stroke);
}

TEST(SvgParse, StyleSheetsCascade) {
    // The sheet mixes rules that count with text that must be skipped: a comment holding an
    // opening brace, a print-only block that would turn .st0 white, and selectors beyond the
    // supported kind.
    auto doc = parse(wrap(
        "<style><![CDATA[ /* a comment { fill: blue } */ .st0{fill:#ff0000} path.st1 { fill: #00ff00; stroke:#0000ff }"
        " #special{fill:#010203 !important} @media print { .st0 { fill: #ffffff } } path{stroke-width:4}"
        " a > b, .bad[x], .st2, .st3 { fill: #0a0b0c } .st0 { stroke: #111111 } ]]></style>"
        "<path class=\"st0\" fill=\"#999999\" d=\"M0 0 L1 1\"/>"
        "<path class=\"st1 st0\" d=\"M0 0 L1 1\"/>"
        "<path id=\"special\" class=\"st1\" d=\"M0 0 L1 1\"/>"
        "<path class=\"st0\" style=\"fill:#123456\" d=\"M0 0 L1 1\"/>"
        "<path class=\"st3\" d=\"M0 0 L1 1\"/>"));
    ASSERT_TRUE(doc) << doc.error();
    // Returns a copy of the path. Using at() turns a missing child into an exception that fails
    // the test instead of a read past the end.
    auto path = [&](std::size_t i) { return std::get<Path>(doc->root.children.at(i)); };
    // A sheet rule beats the presentation attribute; the later equal rule adds the stroke.
    EXPECT_EQ(path(0).fill->color, (Rgb{255, 0, 0}));
    // The stroke comes from the second .st0 rule and the width from the plain path rule, so one
    // path gathers properties from several rules.
    EXPECT_EQ(path(0).stroke->paint.color, (Rgb{0x11, 0x11, 0x11}));
    EXPECT_EQ(path(0).stroke->width, 4.0f);
    // "path.st1" is more specific than ".st0".
    EXPECT_EQ(path(1).fill->color, (Rgb{0, 255, 0}));
    // The .st0 stroke stands later in the sheet, but path.st1 is more specific, and that outweighs
    // order.
    EXPECT_EQ(path(1).stroke->paint.color, (Rgb{0, 0, 255}));
    EXPECT_EQ(path(2).fill->color, (Rgb{1, 2, 3}));      // an id beats classes
    EXPECT_EQ(path(3).fill->color, (Rgb{0x12, 0x34, 0x56}));  // the style attribute beats the sheet
    // The supported .st3 still applies although its selector list also names unsupported ones.
    EXPECT_EQ(path(4).fill->color, (Rgb{10, 11, 12}));   // unsupported selectors are passed over
}

TEST(SvgParse, ColoursInTheirForms) {
    EXPECT_EQ(parse_color("#f80"), (Rgb{255, 136, 0}));
    EXPECT_EQ(parse_color("#FF8000"), (Rgb{255, 128, 0}));
    EXPECT_EQ(parse_color("rgb(10, 20, 30)"), (Rgb{10, 20, 30}));
    // 50% is 127.5, which rounds up to 128.
    EXPECT_EQ(parse_color("rgb(100%, 0%, 50%)"), (Rgb{255, 0, 128}));
    EXPECT_EQ(parse_color("CornflowerBlue"), (Rgb{100, 149, 237}));
    EXPECT_FALSE(parse_color("#12345"));
    EXPECT_FALSE(parse_color("notacolour"));
}

TEST(SvgParse, OnlyInternalReferencesAreFollowedAndCyclesEnd) {
    auto doc = parse(wrap("<defs><path id=\"p\" d=\"M0 0 L5 5\"/></defs><use href=\"#p\" x=\"3\"/>"
                          "<use href=\"other.svg#p\"/><g id=\"loop\"><use href=\"#loop\"/></g>"
                          "<image href=\"file:///etc/passwd\"/><text>t</text>"));
    ASSERT_TRUE(doc) << doc.error();
    // Only the first use and the looping group leave a node; the use of another file, the image
    // and the text leave none.
    ASSERT_EQ(doc->root.children.size(), 2u);
    const auto& used = std::get<Group>(doc->root.children[0]);
    // The x of a use acts as a translation, so the path's origin lands at (3, 0).
    EXPECT_EQ(first_path(used).abs_transform.apply({0, 0}), (Point{3, 0}));
    // The self-referencing group is copied once into its reference; the copy's
    // own reference stops there.
    const auto& loop = std::get<Group>(doc->root.children[1]);
    const auto& use1 = std::get<Group>(loop.children.at(0));
    const auto& copy = std::get<Group>(use1.children.at(0));
    EXPECT_TRUE(copy.children.empty());
}

TEST(SvgParse, EveryUseOfAPathHasItsSegments) {
    // Two paths referenced twice each, one also drawn directly: each copy
    // holds its own path's segments, however often it was read before.
    auto doc = parse(wrap("<defs><path id=\"a\" d=\"M0 0 L5 5\"/></defs><path id=\"b\" d=\"M1 1 L2 3 Z\"/>"
                          "<use href=\"#a\"/><use href=\"#b\"/><use href=\"#a\" x=\"1\"/><use href=\"#b\"/>"));
    ASSERT_TRUE(doc) << doc.error();
    ASSERT_EQ(doc->root.children.size(), 5u);
    const auto a = std::vector<Segment>{{SegmentKind::MoveTo, {Point{0, 0}}}, {SegmentKind::LineTo, {Point{5, 5}}}};
    const auto b = std::vector<Segment>{
        {SegmentKind::MoveTo, {Point{1, 1}}}, {SegmentKind::LineTo, {Point{2, 3}}}, {SegmentKind::Close, {}}};
    EXPECT_EQ(std::get<Path>(doc->root.children[0]).segments, b);
    // References alternate from index 1, so odd children hold a and even ones b. Child 3 still
    // equals a despite its x, because that offset goes into the transform and not into the
    // segments.
    for (std::size_t i = 1; i < 5; ++i)
        EXPECT_EQ(first_path(std::get<Group>(doc->root.children[i])).segments, i % 2 ? a : b) << i;
}

TEST(SvgParse, ExternalEntitiesAreNeverExpanded) {
    const std::string text =
        "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
        "<svg xmlns=\"http://www.w3.org/2000/svg\"><path id=\"&x;\" d=\"M0 0 L1 1\"/></svg>";
    auto doc = parse(text);
    ASSERT_TRUE(doc) << doc.error();
    // The entity sits in the id so that file content, if it were read, would show up there; a Unix
    // passwd file normally contains root: in its text.
    EXPECT_EQ(first_path(doc->root).id.find("root:"), std::string::npos);
}

TEST(SvgParse, ErrorTexts) {
    // The byte 0xff cannot occur in UTF-8 at all.
    EXPECT_EQ(parse(std::string("<svg>\xff</svg>")).error(), "provided data has not an UTF-8 encoding");
    const std::uint8_t bad_gzip[] = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3, 1, 2, 3};
    EXPECT_EQ(parse(std::span<const std::uint8_t>(bad_gzip)).error(), "provided data has a malformed GZip content");
    EXPECT_EQ(parse(wrap("", " width=\"0\" height=\"10\"")).error(), "SVG has an invalid size");
    EXPECT_EQ(parse(wrap("", " width=\"-5\"")).error(), "SVG has an invalid size");
    EXPECT_THAT(parse("<svg><g></svg>").error(), ::testing::StartsWith("SVG data parsing failed cause "));
    EXPECT_THAT(parse("<html/>").error(), ::testing::StartsWith("SVG data parsing failed cause "));
    // Nested references that would multiply into billions of paths.
    std::string bomb = "<defs><path id=\"g0\" d=\"M0 0 L1 1\"/>";
    // Each level holds ten references to the one below: level 1 stands for 10 paths, level 2 for
    // 100 and level 9 for a billion, while the text grows by only ten references a level.
    for (int level = 1; level <= 9; ++level) {
        bomb += "<g id=\"g" + std::to_string(level) + "\">";
        for (int k = 0; k < 10; ++k) bomb += "<use href=\"#g" + std::to_string(level - 1) + "\"/>";
        bomb += "</g>";
    }
    bomb += "</defs><use href=\"#g9\"/>";
    EXPECT_EQ(parse(wrap(bomb)).error(), "the maximum number of SVG elements has been reached");
    std::string deep;
    // Tests depth rather than count: 400 nested groups are few elements, yet they must be refused.
    for (int i = 0; i < 400; ++i) deep += "<g>";
    for (int i = 0; i < 400; ++i) deep += "</g>";
    EXPECT_THAT(parse(wrap(deep)).error(), ::testing::StartsWith("SVG data parsing failed cause "));
}

TEST(SvgParse, GzipDataReadsLikeThePlainText) {
    const std::string text = wrap("<path d=\"M0 0 L4 4\"/>", " width=\"8\" height=\"9\"");
    // The 64 spare bytes leave room for the gzip wrapper, so that one deflate call can finish the
    // stream.
    std::vector<std::uint8_t> packed(text.size() + 64);
    z_stream zs{};
    ASSERT_EQ(deflateInit2(&zs, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The cast is there because zlib declares its input pointer non-const by default; deflate only
    // reads from it.
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    zs.avail_in = static_cast<uInt>(text.size());
    zs.next_out = packed.data();
    zs.avail_out = static_cast<uInt>(packed.size());
    ASSERT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    // Cuts off the unused tail, so parse sees exactly the bytes that were written.
    packed.resize(zs.total_out);
    deflateEnd(&zs);
    auto doc = parse(std::span<const std::uint8_t>(packed));
    ASSERT_TRUE(doc) << doc.error();
    EXPECT_EQ(doc->height, 9.0f);
    EXPECT_EQ(first_path(doc->root).segments[1].p[0], (Point{4, 4}));
}

TEST(SvgParse, SizeUnitsAndDefaults) {
    auto doc = parse(wrap("", " width=\"1in\" height=\"50%\" viewBox=\"0 0 10 20\""));
    ASSERT_TRUE(doc);
    // An inch is 96 user units in CSS, and 50% is taken from the view box height: half of 20 is
    // 10.
    EXPECT_EQ(doc->width, 96.0f);
    EXPECT_EQ(doc->height, 10.0f);
    // Without width and height, the size comes from the view box.
    doc = parse(wrap("", " viewBox=\"0 0 30 40\""));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->width, 30.0f);
    EXPECT_EQ(doc->height, 40.0f);
}

}  // namespace
}  // namespace mesk::svg
