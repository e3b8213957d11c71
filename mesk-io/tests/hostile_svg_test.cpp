// Small SVG files that would cost gigabytes or never finish: each fails with
// the text the user sees, before anything of the size it asks for is made.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "allocation_watch.hpp"
#include "deflate_stream.hpp"
#include "hostile_seed.hpp"
#include "mesk/io/svg_import.hpp"
#include "svg_bombs.hpp"

namespace mesk::io {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t kThisMachine = 25274499072ULL / 8;  // 2.9 GiB, the budget of a 24 GiB machine

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes gzipped(const std::string& s) { return testing::deflate_stream(s, 16 + MAX_WBITS); }

using testing::svg_document;

TEST(SvgHostile, SmallFilesThatWouldCostGigabytesOrNeverFinishFailFirst) {
    const struct {
        const char* name;
        Bytes file;
        const char* error;  // the whole text, or its start
    } cases[] = {
        {"canvas-32000.svg",
         text(svg_document("<path d=\"M0 0 L10 10\" stroke=\"red\"/>", "width=\"32000\" height=\"32000\"")),
         "32000 × 32000 pixels need 3.8 GiB; 2.9 GiB of the "},
        {"million-empty-elements.svgz", gzipped(testing::svg_many_elements()),
         "the maximum number of SVG elements has been reached"},
        {"huge-numbers-in-a-path.svg",
         text(svg_document("<path d=\"M0 0 L1e38 1e38 L-3e38 5 C1e30 1e30 9e37 9 5 5Z\" stroke=\"red\"/>")),
         "SVG data parsing failed cause a path holds a number out of range"},
        {"stroke-width-1e30.svg", text(svg_document("<path d=\"M0 0 L50 50\" stroke=\"red\" stroke-width=\"1e30\"/>")),
         "SVG data parsing failed cause the stroke width 1e30 is out of range"},
        {"use-expands-a-path-a-million-times.svgz", gzipped(testing::svg_use_bomb()),
         "the maximum number of SVG path segments has been reached"},
        // Each stroke covers the whole canvas, a hundred times over.
        {"strokes-wider-than-the-canvas.svg",
         text(svg_document(
             [] {
                 std::string d = "M0 0";
                 for (int i = 1; i <= 100; ++i) d += i % 2 ? " L4000 4000" : " L0 0";
                 return "<path d=\"" + d + "\" stroke=\"red\" stroke-width=\"50000\"/>";
             }(),
             "width=\"4000\" height=\"4000\"")),
         "SVG cannot be drawn: its shapes would visit "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(c.file.size(), 8192u);
        testing::keep_seed("fuzz/corpus/svg", c.name, c.file);
        allocation_watch::start();
        const auto layers = import_svg(c.file, kThisMachine);
        allocation_watch::stop();
        ASSERT_FALSE(layers);
        EXPECT_TRUE(layers.error().starts_with(c.error)) << layers.error();
        EXPECT_LT(allocation_watch::largest(), 16u << 20);
    }
}

TEST(SvgHostile, ALargeCanvasThatDrawsLittleCostsNothingBeforeItIsDrawn) {
    // 2.85 GB of canvas within the picture budget, holding one short line:
    // the reader books the canvas and makes none of it.
    const Bytes file =
        text(svg_document("<path d=\"M0 0 L10 10\" stroke=\"red\"/>", "width=\"22266\" height=\"32000\""));
    testing::keep_seed("fuzz/corpus/svg", "canvas-22266-by-32000.svg", file);
    allocation_watch::start();
    const auto layers = import_svg(file, kThisMachine);
    allocation_watch::stop();
    ASSERT_TRUE(layers) << layers.error();
    ASSERT_EQ(layers->size(), 1u);
    EXPECT_EQ(layers->front().width, 22266u);
    EXPECT_EQ(layers->front().height, 32000u);
    EXPECT_TRUE(layers->front().pixels.empty());
    EXPECT_LT(allocation_watch::total(), 1u << 20);
}

}  // namespace
}  // namespace mesk::io
