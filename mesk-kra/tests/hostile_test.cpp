// Small KRA archives that declare far more than they hold, or hold far more
// than their canvas can use: every layer books what its data will hold
// against the picture budget before its buffer is made, a layer's data entry
// inflates no further than its canvas needs, and many layers cost no
// quadratic search.
#include "mesk/kra/kra_import.hpp"
#include "mesk/protocol/layer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "allocation_watch.hpp"
#include "budget_text.hpp"
#include "hostile_seed.hpp"
#include "kra_archive.hpp"

namespace kra = mesk::kra;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Entries = std::vector<std::pair<std::string, std::string>>;

constexpr std::uint64_t kThisMachine = 25274499072ULL / 8;  // 2.9 GiB, the budget of a 24 GiB machine

Bytes archive(const Entries& entries) { return mesk::testing::kra_archive(entries); }

// Makes both headers of the entry `name` declare `size` bytes once inflated.
void declare_size(Bytes& zip, const std::string& name, std::uint32_t size) {
    const auto le = [&](std::size_t at, int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(zip[at + i]) << (8 * i);
        return v;
    };
    const auto put = [&](std::size_t at) {
        for (int i = 0; i < 4; ++i) zip[at + i] = static_cast<std::uint8_t>(size >> (8 * i));
    };
    const auto named = [&](std::size_t at, std::size_t len) {
        return len == name.size() && std::equal(name.begin(), name.end(), zip.begin() + static_cast<std::ptrdiff_t>(at));
    };
    for (std::size_t at = 0; at + 46 <= zip.size(); ++at) {
        const std::uint32_t sig = le(at, 4);
        if (sig == 0x04034b50 && named(at + 30, le(at + 26, 2))) put(at + 22);
        if (sig == 0x02014b50 && named(at + 46, le(at + 28, 2))) put(at + 24);
    }
}

std::string maindoc(std::uint32_t width, std::uint32_t height, const std::string& layers) {
    return "<?xml version=\"1.0\"?><DOC><IMAGE width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\" colorspacename=\"RGBA\"><layers>" + layers + "</layers></IMAGE></DOC>";
}

std::string paint_layer(const std::string& file, const std::string& name) {
    return "<layer nodetype=\"paintlayer\" filename=\"" + file + "\" name=\"" + name + "\"/>";
}

const std::string kNoTiles = "VERSION 2\nTILEWIDTH 64\nTILEHEIGHT 64\nPIXELSIZE 4\nDATA 0\n";

// `count` paint layers of a `side` x `side` canvas, each a tile file without
// tiles; with `default_pixel` (four bytes B, G, R, A) each is filled with it.
Bytes empty_layers(int count, std::uint32_t side, const std::string& default_pixel = {}) {
    std::string layers;
    Entries entries;
    for (int i = 0; i < count; ++i) {
        layers += paint_layer("layer" + std::to_string(i), "Empty " + std::to_string(i));
        entries.emplace_back("d/layers/layer" + std::to_string(i), kNoTiles);
        if (!default_pixel.empty())
            entries.emplace_back("d/layers/layer" + std::to_string(i) + ".defaultpixel", default_pixel);
    }
    entries.insert(entries.begin(), {"maindoc.xml", maindoc(side, side, layers)});
    return archive(entries);
}

struct Outcome {
    std::expected<std::vector<mesk::protocol::Layer>, std::string> layers;
    std::vector<std::string> warnings;
    std::size_t largest = 0;
};

Outcome open_watched(const Bytes& file, std::uint64_t budget) {
    kra::kra_import::KraLoadLimits limits;
    limits.max_total_bytes = budget;
    mesk::allocation_watch::start();
    auto read = kra::kra_import::open_kra_document_memory(file, limits);
    mesk::allocation_watch::stop();
    Outcome o;
    o.largest = mesk::allocation_watch::largest();
    if (!read) {
        o.layers = std::unexpected(read.error());
    } else {
        o.layers = std::move(read->layers);
        o.warnings = std::move(read->warnings);
    }
    return o;
}

TEST(KraHostile, SmallArchivesThatDeclareHugeLayersFailWithTheirSizeBeforeAllocatingThem) {
    const struct {
        const char* name;
        Bytes file;
        std::uint64_t budget;
        std::string error;
    } cases[] = {
        {"shape-layer-on-16000-canvas.kra",
         archive({{"maindoc.xml", maindoc(16000, 16000, "<layer nodetype=\"shapelayer\" filename=\"s\" name=\"S\"/>")},
                  {"d/layers/s.shapelayer/content.svg",
                   "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16000\" height=\"16000\">"
                   "<rect x=\"0\" y=\"0\" width=\"16000\" height=\"16000\" fill=\"#ff0000\"/></svg>"}}),
         256ULL << 20,
         "The pixels of layer 'S' on a 16000 × 16000 canvas need 977 MiB; " + mesk::testing::budget_free("256 MiB")},
        {"shape-stroke-width-1e30.kra",
         archive({{"maindoc.xml", maindoc(512, 512, "<layer nodetype=\"shapelayer\" filename=\"s\" name=\"S\"/>")},
                  {"d/layers/s.shapelayer/content.svg",
                   "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"512\" height=\"512\">"
                   "<line x1=\"0\" y1=\"0\" x2=\"500\" y2=\"500\" stroke=\"#000000\" stroke-width=\"1e30\"/></svg>"}}),
         kThisMachine,
         "KRA shape layer 'S' cannot be drawn: SVG parse error: SVG data parsing failed cause the stroke width 1e30 is "
         "out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(c.file.size(), 4096u);
        mesk::testing::keep_seed("tests/data/archive_corpus", c.name, c.file);
        const auto o = open_watched(c.file, c.budget);
        ASSERT_FALSE(o.layers);
        EXPECT_EQ(o.layers.error(), c.error);
        EXPECT_LT(o.largest, 1u << 20);
    }
}

// A 20 x 20 square on a 16000 x 16000 canvas draws on two pages of each of
// its rows, not on every pixel of them; a line across the canvas draws on a
// page or two of every row.
TEST(KraHostile, ShapeLayersBookThePagesTheyDrawOn) {
    const auto shapes = [](const std::string& svg) {
        return archive(
            {{"maindoc.xml", maindoc(16000, 16000, "<layer nodetype=\"shapelayer\" filename=\"s\" name=\"S\"/>")},
             {"d/layers/s.shapelayer/content.svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16000\" height=\"16000\">" + svg + "</svg>"}});
    };
    const Bytes square = shapes("<rect x=\"100\" y=\"100\" width=\"20\" height=\"20\" fill=\"#ff0000\"/>");
    EXPECT_LT(square.size(), 1024u);
    const auto opened = open_watched(square, 1ULL << 20);
    ASSERT_TRUE(opened.layers) << opened.layers.error();
    EXPECT_EQ(opened.layers->at(0).get_pixel(110, 110) >> 24, 0xFFu);
    const auto refused = open_watched(square, 64ULL << 10);
    ASSERT_FALSE(refused.layers);
    EXPECT_EQ(refused.layers.error(), "The pixels of layer 'S' on a 16000 × 16000 canvas need 168 KiB; " +
                                          mesk::testing::budget_free("64 KiB"));

    const Bytes line =
        shapes("<line x1=\"0\" y1=\"0\" x2=\"16000\" y2=\"16000\" stroke=\"#000000\" stroke-width=\"2\"/>");
    const auto diagonal = open_watched(line, 64ULL << 20);
    ASSERT_FALSE(diagonal.layers);
    EXPECT_TRUE(diagonal.layers.error().starts_with("The pixels of layer 'S' on a 16000 × 16000 canvas need 125 MiB; "))
        << diagonal.layers.error();
    EXPECT_LT(diagonal.largest, 1u << 20);
}

TEST(KraHostile, LayersBookWhatTheyHoldNotTheirCanvas) {
    // Twelve empty 2048 x 2048 layers hold nothing and open within 64 MiB;
    // filled by an opaque default pixel, each holds its whole canvas (16 MiB),
    // and the fifth is refused with the sizes, before any layer is made.
    const Bytes empty = empty_layers(12, 2048);
    const auto opened = open_watched(empty, 64ULL << 20);
    ASSERT_TRUE(opened.layers) << opened.layers.error();
    ASSERT_EQ(opened.layers->size(), 12u);
    for (const auto& l : *opened.layers) EXPECT_EQ(l.get_pixel(1000, 1000), 0u);
    // A default pixel of zero is what the layer holds anyway: nothing is written or booked.
    const auto zeros = open_watched(empty_layers(12, 2048, std::string(4, '\0')), 64ULL << 20);
    ASSERT_TRUE(zeros.layers) << zeros.layers.error();

    const Bytes filled = empty_layers(12, 2048, std::string("\x10\x20\x30\xff", 4));
    mesk::testing::keep_seed("tests/data/archive_corpus", "twelve-filled-2048-layers.kra", filled);
    const auto refused = open_watched(filled, 64ULL << 20);
    ASSERT_FALSE(refused.layers);
    EXPECT_TRUE(refused.layers.error().starts_with("The pixels of layer 'Empty ")) << refused.layers.error();
    EXPECT_TRUE(refused.layers.error().ends_with(" on a 2048 × 2048 canvas need 16 MiB more, 80 MiB in all; " +
                                                 mesk::testing::budget_free("64 MiB")))
        << refused.layers.error();
    EXPECT_LT(refused.largest, 1u << 20);
    // Within room for them all, they open filled.
    const auto whole = open_watched(filled, 256ULL << 20);
    ASSERT_TRUE(whole.layers) << whole.layers.error();
    EXPECT_EQ(whole.layers->back().get_pixel(2047, 2047), 0xFF102030u);  // R, G, B, A from the low byte
}

TEST(KraHostile, ALayerEntryInflatesNoFurtherThanItsCanvasCanUse) {
    // A few kilobytes that inflate to 6 MiB of tile data for a 64 x 64 layer:
    // refused by the size the entry declares, and, when it declares 100 bytes,
    // once it has inflated what the canvas can use.
    Bytes file = archive({{"maindoc.xml", maindoc(64, 64, paint_layer("l", "P"))},
                          {"d/layers/l", kNoTiles + std::string(6 << 20, '\n')}});
    EXPECT_LT(file.size(), 8192u);
    // The layer opens transparent, and the document says why.
    auto o = open_watched(file, kThisMachine);
    ASSERT_TRUE(o.layers) << o.layers.error();
    ASSERT_EQ(o.layers->size(), 1u);
    EXPECT_EQ(o.layers->front().pixels, Bytes(64 * 64 * 4, 0));
    EXPECT_EQ(o.warnings, std::vector<std::string>{"layer 'P' opened empty: its pixel data could not be read (Archive "
                                                   "entry 'd/layers/l' is too large (6291512 bytes))"});
    EXPECT_LT(o.largest, 1u << 20);

    declare_size(file, "d/layers/l", 100);
    mesk::testing::keep_seed("tests/data/archive_corpus", "tile-entry-bomb.kra", file);
    o = open_watched(file, kThisMachine);
    ASSERT_TRUE(o.layers) << o.layers.error();
    EXPECT_EQ(o.warnings, std::vector<std::string>{"layer 'P' opened empty: its pixel data could not be read (Archive "
                                                   "entry 'd/layers/l' is too large)"});
    EXPECT_LT(o.largest, 8u << 20);
}

TEST(KraHostile, TwentyThousandLayersOpenWithoutASearchPerLayer) {
    const Bytes file = empty_layers(20000, 1);
    mesk::testing::keep_seed("tests/data/archive_corpus", "two-hundred-layers.kra", empty_layers(200, 1));
    const auto o = open_watched(file, kThisMachine);
    ASSERT_TRUE(o.layers) << o.layers.error();
    ASSERT_EQ(o.layers->size(), 20000u);
    EXPECT_EQ(o.layers->front().name, "Empty 19999");
    EXPECT_EQ(o.layers->back().name, "Empty 0");
    // The layer records themselves, and nothing of a canvas's size.
    EXPECT_LT(o.largest, 2 * 20000 * (sizeof(mesk::protocol::Layer) + 64));
}

}  // namespace
