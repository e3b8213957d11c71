// Small documents that would cost gigabytes or never finish: the reader
// refuses each with the text the user sees. They seed the reader's fuzz target.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "deflate_stream.hpp"
#include "hostile_seed.hpp"
#include "mesk/svg/parse.hpp"
#include "svg_bombs.hpp"

namespace mesk::svg {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Sends the files through the byte overload of parse, so the gzipped cases exercise unpacking as
// well as the limits.
TEST(SvgParseHostile, DocumentsThatWouldNeverFinishAreRefusedWithTheirText) {
    using testing::svg_document;
    // In zlib's convention, adding 16 to the window bits asks for a gzip wrapper instead of a zlib
    // one.
    const auto gzipped = [](const std::string& s) { return testing::deflate_stream(s, 16 + MAX_WBITS); };
    // The error field holds only the start of the expected text, so further detail may follow it
    // in the real message.
    const struct {
        const char* name;
        Bytes file;
        const char* error;
    } cases[] = {
        {"million-empty-elements.svgz", gzipped(testing::svg_many_elements()),
         "the maximum number of SVG elements has been reached"},
        {"use-expands-a-path-a-million-times.svgz", gzipped(testing::svg_use_bomb()),
         "the maximum number of SVG path segments has been reached"},
        {"huge-numbers-in-a-path.svg",
         text(svg_document("<path d=\"M0 0 L1e38 1e38 L-3e38 5 C1e30 1e30 9e37 9 5 5Z\" stroke=\"red\"/>")),
         "SVG data parsing failed cause a path holds a number out of range"},
        {"stroke-width-1e30.svg",
         text(svg_document("<path d=\"M0 0 L50 50\" stroke=\"red\" stroke-width=\"1e30\"/>")),
         "SVG data parsing failed cause the stroke width 1e30 is out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Bounds the packed input, not what it expands to: a few kilobytes are enough to ask for
        // huge work.
        EXPECT_LT(c.file.size(), 8192u);
        testing::keep_seed("fuzz/corpus", c.name, c.file);
        const auto doc = parse(std::span<const std::uint8_t>(c.file));
        // Leaves the test if a document was accepted, since the next line reads the error, which
        // exists only on failure.
        ASSERT_FALSE(doc);
        EXPECT_TRUE(doc.error().starts_with(c.error)) << doc.error();
    }
}

}  // namespace
}  // namespace mesk::svg
