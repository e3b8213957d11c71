/*
 * Exercises the KRA reader and writer through whole archives on disk. The archives are built entry
 * by entry in a test, taken from the test data folder, or exported from layers made here and
 * opened again. Results are judged by layer fields, by error and warning texts, and by compositing
 * the layers and comparing the picture with one taken before the save or with the merged image
 * stored in the archive. Some tests also strip the attributes the writer adds for its own reader
 * and open what is left, to see what Krita would get.
 */
#include "mesk/composite/compositor.hpp"
#include "mesk/io/codec.hpp"
#include "mesk/kra/kra_export.hpp"
#include "mesk/kra/kra_import.hpp"
#include "mesk/kra/shape_layer.hpp"
#include "mesk/kra/shape_svg.hpp"
#include "mesk/kra/sidecar.hpp"
#include "mesk/kra/tiles.hpp"
#include "mesk/kra/zip_reader.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/protocol/layer_effect.hpp"
#include "mesk/protocol/layer_style.hpp"
#include "mesk/support/log.hpp"
#include "mesk/support/rng.hpp"
#include "mesk/vector/preset_shapes.hpp"
#include "mesk/vector/rasterize.hpp"
#include "save_checks.hpp"
#include "shape_round_trip.hpp"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <span>
#include <vector>

namespace fs = std::filesystem;
using mesk::protocol::Layer;
using mesk::protocol::LayerType;
using mesk::blend::BlendMode;
namespace kra = mesk::kra;
using mesk::kra::testing::pixels_far_off;
using mesk::kra::testing::redrawn;
using mesk::kra::testing::save_and_reopen;
using mesk::kra::testing::shape_layer;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Gives each test a directory of its own under the system's temporary folder, made before the test
// and removed with its contents after it. Tests write their archives into dir_, so one that wants
// to know whether a save left something behind can simply list the directory.
class KraFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time apart, and the test name
        // keeps the tests of one process apart. Without both, the remove_all calls in SetUp and
        // TearDown could delete files another test is still using.
        dir_ = fs::temp_directory_path() / ("mesk-kra-test-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed never reaches TearDown, and process ids come round again, so a
        // directory of this name may still hold old files. It is emptied first; remove_all on a
        // path that does not exist is not an error.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Builds an archive holding exactly the given entries in the given order, so a test can leave
    // out, damage or misname whatever it likes. ZIP_TRUNCATE replaces a file of the same name,
    // which lets the table tests call this once per case with the default name. A test that needs
    // two archives side by side passes a second name.
    fs::path make_zip(const Entries& entries, const std::string& file = "a.kra") {
        const fs::path p = dir_ / file;
        int err = 0;
        zip_t* za = zip_open(p.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        EXPECT_NE(za, nullptr);
        for (const auto& [name, bytes] : entries) {
            // The final 0 tells libzip not to free the buffer, and libzip does not copy it either:
            // the bytes are read when zip_close writes the archive. The strings in `entries` must
            // therefore stay alive and unchanged until then, which holds because the caller's
            // argument outlives this call.
            zip_source_t* src = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
            zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8);
        }
        EXPECT_EQ(zip_close(za), 0);
        return p;
    }
    fs::path dir_;
};

// Wraps layer elements in the smallest document the reader accepts. Both arguments go in as they
// are, without escaping, so a caller that wants a special character in a name writes the entity
// itself, and a caller that wants broken or odd attributes can pass them.
std::string maindoc(const std::string& image_attrs, const std::string& layers) {
    return "<?xml version=\"1.0\"?><DOC><IMAGE " + image_attrs + "><layers>" + layers + "</layers></IMAGE></DOC>";
}

// Encodes a picture of one colour as PNG bytes. The colour is packed with red in the low byte and
// alpha in the high one: 0x80402010 becomes the bytes 10 20 40 80, that is red 0x10, green 0x20,
// blue 0x40 and alpha 0x80.
std::string png_of(std::uint32_t w, std::uint32_t h, std::uint32_t rgba) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); i += 4)
        for (int c = 0; c < 4; ++c) px[i + c] = static_cast<std::uint8_t>(rgba >> (8 * c));
    auto png = mesk::io::encode_picture(px.data(), w, h, mesk::io::ImageFormat::Png);
    return std::string(png->begin(), png->end());
}

// Makes a layer covering the whole canvas in one colour, packed as in png_of, with the other
// fields left at their defaults. A colour of 0 gives a fully transparent layer, which tests use as
// a blank to draw on or turn into a group.
Layer paint(std::uint64_t id, std::string name, std::uint32_t w, std::uint32_t h, std::uint32_t rgba) {
    Layer l;
    l.id = id;
    l.name = std::move(name);
    l.width = w;
    l.height = h;
    l.pixels.resize(static_cast<std::size_t>(w) * h * 4, 0);
    for (std::size_t i = 0; i < l.pixels.size(); i += 4)
        for (int c = 0; c < 4; ++c) l.pixels[i + c] = static_cast<std::uint8_t>(rgba >> (8 * c));
    return l;
}

}  // namespace

// Opens a file from the test data, composites its layers and compares the result with the merged
// image in the same archive. This ties the reader, the layer order and the compositor together:
// swapped layers or a misplaced tile would show up as a large difference.
TEST_F(KraFiles, RealTemplateOpensAndMatchesItsMergedImage) {
    const fs::path path = fs::path(MESK_TEST_DATA_DIR) / "texture256.kra";
    auto layers = kra::kra_import::open_kra(path);
    ASSERT_TRUE(layers) << layers.error();
    ASSERT_EQ(layers->size(), 2u);
    // Postorder: the bottom-most layer first.
    EXPECT_EQ((*layers)[0].name, "Layer 1");
    EXPECT_EQ((*layers)[1].name, "Layer 2");
    for (const auto& l : *layers) {
        EXPECT_EQ(l.width, 256u);
        EXPECT_EQ(l.height, 256u);
        EXPECT_FALSE(l.parent_id);
    }
    // The archive is opened a second time as a plain zip, because open_kra returns layers and not
    // the stored picture. The second argument of read is the most the entry may inflate to, here 1
    // MiB; a 256 x 256 picture is 262144 bytes even before it is compressed.
    auto archive = kra::ZipReader::open_file(path);
    ASSERT_TRUE(archive);
    auto png = archive->read("mergedimage.png", 1 << 20);
    ASSERT_TRUE(png);
    auto merged = mesk::io::decode_picture(*png, mesk::io::ImageFormat::Png);
    ASSERT_TRUE(merged);
    const auto ours = mesk::composite::composite_layers_parallel(*layers, 256, 256);
    ASSERT_EQ(ours.size(), merged->pixels.size());
    int worst = 0;
    // Bytes are promoted to int before the subtraction, so a difference may be negative and abs
    // works as expected. The largest difference of any channel counts; up to 2 of 255 is put down
    // to rounding between two renderers.
    for (std::size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::abs(ours[i] - merged->pixels[i]));
    EXPECT_LE(worst, 2);
}

// The message carries the colour space as the file spells it, and the names that are accepted. The
// comparison is on the full text, so a change of wording in the reader has to be made here as
// well.
TEST_F(KraFiles, UnsupportedColourSpaceIsRefused) {
    auto r = kra::kra_import::open_kra(fs::path(MESK_TEST_DATA_DIR) / "gray_float.kra");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Unsupported KRA color space: 'GRAYAF32' (only RGBA/RGB/RGBA16/RGB16 is supported)");
}

// Fixes which source of pixels wins and which check comes first. The merged image is used when
// there is no maindoc.xml at all; once a document exists its own errors are reported, even with a
// readable picture beside it. The filter layer cases stand alone in their document and go through
// open_kra, where they fail the whole open; FilterLayersNoAdjustmentHoldsAreLeftOutAndNamed covers
// the same troubles beside a paint layer.
TEST_F(KraFiles, DocumentErrorsAndFallback) {
    const std::string png = png_of(3, 2, 0x80402010u);
    struct Case {
        const char* what;
        Entries entries;
        std::string error;  // empty: success expected
    };
    // The entry "x/mergedimage.png" shows that the picture must lie at the top of the archive to
    // count. The colour space case breaks two rules at once, so its expected text also fixes the
    // order of the checks, and "rgba" in lower case shows that the space is compared with its
    // case.
    const std::vector<Case> cases = {
        {"merged image only", {{"mergedimage.png", png}}, ""},
        {"nothing to read", {{"x/mergedimage.png", png}}, "No maindoc.xml or mergedimage.png found in KRA file"},
        {"document without layers beats the merged image",
         {{"maindoc.xml", maindoc("width=\"4\" height=\"4\"", "")}, {"mergedimage.png", png}},
         "No valid layers found in maindoc.xml"},
        {"bad depth", {{"maindoc.xml", maindoc("channeldepth=\"F32\"", "")}},
         "Unsupported KRA channel depth: 'F32' (only U8/U16 is supported)"},
        {"colour space checked first",
         {{"maindoc.xml", maindoc("colorspacename=\"rgba\" channeldepth=\"F32\"", "")}},
         "Unsupported KRA color space: 'rgba' (only RGBA/RGB/RGBA16/RGB16 is supported)"},
        {"huge canvas",
         {{"maindoc.xml", maindoc("width=\"4000000000\" height=\"4000000000\"",
                                  "<layer filename=\"l1\" nodetype=\"paintlayer\"/>")},
          {"d/layers/l1", png}},
         "Unsupported KRA canvas size 4000000000x4000000000"},
        {"adjustment without filter name",
         {{"maindoc.xml", maindoc("width=\"4\" height=\"4\"", "<layer name=\"A\" filename=\"l1\" nodetype=\"adjustmentlayer\"/>")}},
         "Malformed KRA adjustment layer 'A' has no filtername"},
        {"adjustment with wrong version",
         {{"maindoc.xml", maindoc("width=\"4\" height=\"4\"",
                                  "<layer name=\"A\" filename=\"l1\" nodetype=\"adjustmentlayer\" "
                                  "filtername=\"hsvadjustment\" filterversion=\"1\"/>")}},
         "Unsupported KRA adjustment filter 'hsvadjustment' version 1 on layer 'A'"},
        {"adjustment without configuration",
         {{"maindoc.xml", maindoc("width=\"4\" height=\"4\"",
                                  "<layer name=\"A\" filename=\"l1\" nodetype=\"adjustmentlayer\" "
                                  "filtername=\"perchannel\" filterversion=\"1\"/>")}},
         "Malformed KRA adjustment layer 'A' is missing l1.filterconfig"},
    };
    // Each case is written over the last one's file and opened. The success case expects one layer
    // of the picture's own 3 x 2 size under a fixed name; its first pixel gives red 0x10 at byte 0
    // and alpha 0x80 at byte 3, so swapped channels would not pass.
    for (const auto& c : cases) {
        auto r = kra::kra_import::open_kra(make_zip(c.entries));
        if (c.error.empty()) {
            ASSERT_TRUE(r) << c.what << ": " << r.error();
            ASSERT_EQ(r->size(), 1u);
            const Layer& l = r->front();
            EXPECT_EQ(l.name, "Krita Import");
            EXPECT_EQ(l.width, 3u);
            EXPECT_EQ(l.height, 2u);
            EXPECT_EQ(l.pixels[0], 0x10);
            EXPECT_EQ(l.pixels[3], 0x80);
        } else {
            ASSERT_FALSE(r) << c.what;
            EXPECT_EQ(r.error(), c.error) << c.what;
        }
    }
}

// Covers a missing file, a file that is no archive, and canvases too large for their limits. In
// each refused case the reader has to return an error; crashing or first making a huge buffer
// would defeat the test.
TEST_F(KraFiles, HostileFilesFailCleanly) {
    EXPECT_FALSE(kra::kra_import::open_kra(dir_ / "missing.kra"));
    {
        // The stream is a temporary, so it is closed and its bytes are on disk at the end of this
        // statement. A named stream would still be open, and perhaps unflushed, when the next line
        // reads the file.
        std::ofstream(dir_ / "png.kra", std::ios::binary) << png_of(2, 2, 0xFFFFFFFFu);
        EXPECT_FALSE(kra::kra_import::open_kra(dir_ / "png.kra"));
    }
    // One canvas past the 4 GiB a layer may take is refused before any buffer is made.
    auto r = kra::kra_import::open_kra(
        make_zip({{"maindoc.xml",
                   maindoc("width=\"40000\" height=\"40000\"", "<layer filename=\"g\" nodetype=\"grouplayer\"/>")}}));
    // A canvas of 40000 x 40000 at four bytes a pixel needs 6400000000 bytes, past the 4294967296
    // of 4 GiB. The document holds just a group, so the refusal comes from the declared canvas and
    // not from any layer data.
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Unsupported KRA canvas size 40000x40000");
    // Groups hold nothing of their own: two of them open within a budget of
    // less than one canvas, each with its canvas made empty at the end.
    kra::kra_import::KraLoadLimits budget;
    // One canvas here is 1000 x 1000 x 4 = 4000000 bytes, and the budget is half of that. Booking
    // even one group as a full canvas would fail the open, though in the end both groups come back
    // with a canvas-sized buffer each.
    budget.max_total_bytes = 1000 * 1000 * 4 / 2;
    const auto two = make_zip({{"maindoc.xml", maindoc("width=\"1000\" height=\"1000\"",
                                                       "<layer filename=\"a\" nodetype=\"grouplayer\"/>"
                                                       "<layer filename=\"b\" nodetype=\"grouplayer\"/>")}});
    r = kra::kra_import::open_kra(two, budget);
    ASSERT_TRUE(r) << r.error();
    for (const auto& l : *r) EXPECT_EQ(l.pixels.size(), 1000u * 1000u * 4u);
}

TEST_F(KraFiles, LayersWhoseDataCannotBeReadOpenEmptyAndAreNamed) {
    // Damaged tiles, a picture that does not decode and a missing entry,
    // beside a layer that reads: the document opens, the damaged layers
    // transparent and the missing one left out, each named with its reason.
    const std::string layers = "<layer filename=\"t\" name=\"Tiles\" nodetype=\"paintlayer\"/>"
                               "<layer filename=\"p\" name=\"Picture\" nodetype=\"paintlayer\"/>"
                               "<layer filename=\"m\" name=\"Missing\" nodetype=\"paintlayer\"/>"
                               "<layer filename=\"g\" name=\"Good\" nodetype=\"paintlayer\"/>";
    // The capture has to exist before the import runs, since it is asked at the end for a line
    // logged during it. The warnings returned with the document and the log are two separate
    // reports, and both are checked.
    mesk::log::Capture capture;
    const auto r = kra::kra_import::open_kra_document(make_zip({{"maindoc.xml", maindoc("width=\"4\" height=\"4\"", layers)},
                                                               {"d/layers/t", "VERSION 2\nTILEWIDTH 64\nnonsense"},
                                                               {"d/layers/p.png", "\x89PNG\r\n\x1a\n cut short"},
                                                               {"d/layers/g.png", png_of(4, 4, 0xFF0000FFu)}}));
    ASSERT_TRUE(r) << r.error();
    // Layers come back bottom first, the reverse of the document, so Good is at 0, Picture at 1
    // and Tiles at 2. The warnings keep the order of the document: Tiles, Picture, Missing. An
    // index into one list therefore says nothing about the other.
    ASSERT_EQ(r->layers.size(), 3u);
    EXPECT_EQ(r->layers[0].name, "Good");
    EXPECT_EQ(r->layers[0].get_pixel(3, 3), 0xFF0000FFu);
    for (const auto* l : {&r->layers[1], &r->layers[2]}) {
        SCOPED_TRACE(l->name);
        EXPECT_EQ(l->pixels, std::vector<std::uint8_t>(4 * 4 * 4, 0));
    }
    ASSERT_EQ(r->warnings.size(), 3u);
    // The tile reader's own message is known and compared in full. The reason for the damaged
    // picture follows in brackets and is not fixed here, so that check stops at the opening
    // bracket.
    EXPECT_EQ(r->warnings[0], "layer 'Tiles' opened empty: its pixel data could not be read (DATA marker not found)");
    EXPECT_TRUE(r->warnings[1].starts_with("layer 'Picture' opened empty: its pixel data could not be read ("))
        << r->warnings[1];
    EXPECT_EQ(r->warnings[2], "layer 'Missing' was left out: the file holds no data for it");
    EXPECT_TRUE(capture.contains("KRA import: VERS tile parse failed for layer 'Tiles': DATA marker not found"));
}

TEST_F(KraFiles, FilterLayersNoAdjustmentHoldsAreLeftOutAndNamed) {
    // A filter layer above a paint layer: one whose filter (or setting) no
    // adjustment of ours draws as Krita does, or whose configuration cannot
    // be read, is left out with its reason; the rest of the file opens.
    // Each configuration is as Krita 5.1 writes it.
    const auto params = [](const char* version, const std::string& body) {
        // Builds a filter configuration with the doctype and the version attribute around the
        // given parameters. The version inside the configuration is separate from the
        // filterversion attribute on the layer element; a case sets each by itself.
        return "<!DOCTYPE params>\n<params version=\"" + std::string(version) + "\">\n" + body + "</params>\n";
    };
    struct Case {
        const char* what;
        std::string attributes;  // of the filter layer's element
        Entries entries;         // beside the document and the paint layer
        std::string why;         // the start of the reason given
    };
    const std::string levels =
        params("2",
               "<param name=\"mode\">lightness</param><param name=\"lightness\">0;1;1;0;1</param>"
               "<param name=\"number_of_channels\">0</param>");
    // The reasons fall into groups: filters with no adjustment here, known filters with settings
    // that cannot be drawn, a wrong filter version, and a configuration or selection that is
    // absent or damaged. The version case carries no configuration and still reports the version,
    // which shows that the version is checked before the configuration is looked for.
    const Case cases[] = {
        {"a filter with no adjustment",
         "filtername=\"levels\" filterversion=\"2\"",
         {{"d/layers/f.filterconfig", levels}},
         "Unsupported KRA adjustment filter 'levels'"},
        {"threshold",
         "filtername=\"threshold\" filterversion=\"1\"",
         {{"d/layers/f.filterconfig", params("1", "<param name=\"threshold\" type=\"internal\">128</param>")}},
         "Unsupported KRA adjustment filter 'threshold'"},
        {"a per-channel layer without transfers",
         "filtername=\"perchannel\" filterversion=\"1\"",
         {{"d/layers/f.filterconfig", params("1", "<param name=\"nTransfers\">0</param>")}},
         "Unsupported KRA perchannel layout with 0 transfers"},
        {"a gradient map with an empty gradient",
         "filtername=\"gradientmap\" filterversion=\"2\"",
         {{"d/layers/f.filterconfig", params("2",
                                             "<param type=\"internal\" name=\"colorMode\">0</param>"
                                             "<param type=\"string\" name=\"gradientXML\"><![CDATA[]]></param>")}},
         "KRA Gradient Map requires at least two ordered RGB stops"},
        {"a colorizing hue/saturation",
         "filtername=\"hsvadjustment\" filterversion=\"0\"",
         {{"d/layers/f.filterconfig", params("0", "<param name=\"colorize\">true</param>")}},
         "Only non-colorized Krita HSL adjustment mode is supported"},
        {"a known filter of another version",
         "filtername=\"hsvadjustment\" filterversion=\"1\"",
         {},
         "Unsupported KRA adjustment filter 'hsvadjustment' version 1"},
        {"no configuration",
         "filtername=\"perchannel\" filterversion=\"1\"",
         {},
         "the file holds no filter configuration for it"},
        {"a damaged configuration",
         "filtername=\"perchannel\" filterversion=\"1\"",
         {{"d/layers/f.filterconfig", "<params version=\"1\"><param name=\"a\"></params>"}},
         "Malformed KRA filter configuration: "},
        {"no filter named", "", {}, "it names no filter"},
        {"a damaged selection",
         "filtername=\"hsvadjustment\" filterversion=\"0\"",
         {{"d/layers/f.filterconfig",
           params("0", "<param name=\"h\">10</param><param name=\"s\">0</param><param name=\"v\">0</param>")},
          {"d/layers/f.pixelselection", "VERSION 2\nTILEWIDTH 64\nnonsense"}},
         "its selection could not be read (DATA marker not found)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case table is const, so its entries are copied before the document and the paint
        // layer are added. The document lands after the filter's entries in the archive, which the
        // reader has to cope with, since it finds entries by name.
        Entries entries = c.entries;
        entries.emplace_back("maindoc.xml",
                             maindoc("width=\"4\" height=\"4\"",
                                     "<layer filename=\"f\" name=\"F\" nodetype=\"adjustmentlayer\" " + c.attributes +
                                         "/><layer filename=\"p\" name=\"Paint\" nodetype=\"paintlayer\"/>"));
        entries.emplace_back("d/layers/p.png", png_of(4, 4, 0xFF0000FFu));
        const auto r = kra::kra_import::open_kra_document(make_zip(entries));
        ASSERT_TRUE(r) << r.error();
        // Exactly one layer and one warning are expected: the filter layer must be gone, not kept
        // as an empty layer, and the paint layer below must keep its pixels. The reason is
        // compared by its start, because some reasons go on with details such as the parser's own
        // message.
        ASSERT_EQ(r->layers.size(), 1u);
        EXPECT_EQ(r->layers[0].name, "Paint");
        EXPECT_EQ(r->layers[0].get_pixel(2, 2), 0xFF0000FFu);
        ASSERT_EQ(r->warnings.size(), 1u);
        EXPECT_TRUE(r->warnings[0].starts_with("filter layer 'F' was left out: " + c.why)) << r->warnings[0];
    }
}

// Checks the walk through nested layer elements and how each attribute is read when it is missing,
// oddly written or out of range. The pictures are 10 x 10 on an 8 x 8 canvas, so they also have to
// be cut to the canvas.
TEST_F(KraFiles, DocumentWalkReadsTreeAndAttributes) {
    const std::string png = png_of(10, 10, 0xFF0000FFu);
    // The tree, top first, is T, then G holding C1, a layer without a file name and C2, then B.
    // The one without a file name is skipped, which leaves five. B uses the element name in upper
    // case, which must be read like the others.
    const std::string layers =
        "<layer name=\"T\" filename=\"t\" nodetype=\"paintlayer\" opacity=\"128\" visible=\"FALSE\" locked=\"FALSE\"/>"
        "<layer name=\"G\" filename=\"g\" nodetype=\"grouplayer\" passthrough=\"true\" compositeop=\"multiply\" collapsed=\"0\"><layers>"
        "<layer name=\"C1\" filename=\"c1\" nodetype=\"paintlayer\" compositeop=\"multiply\" passthrough=\"1\" opacity=\"-40\"/>"
        "<layer name=\"no file\" nodetype=\"paintlayer\"/>"
        "<layer name=\"C2 &amp; &lt;x&gt;\" filename=\"c2\" nodetype=\"paintlayer\" x=\"-5\" y=\"3\" opacity=\"abc\"/>"
        "</layers></layer>"
        "<LAYER name=\"B\" filename=\"b\" nodetype=\"paintlayer\" locked=\"\" opacity=\"510\"/>";
    auto r = kra::kra_import::open_kra(make_zip({{"maindoc.xml", maindoc("width=\"8\" height=\"8\"", layers)},
                                                 {"d/layers/t", png}, {"d/layers/c1", png}, {"d/layers/c2", png},
                                                 {"d/layers/b", png}}));
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->size(), 5u);
    const auto& L = *r;
    // Bottom first with children before their group gives B, C2, C1, G, T. A group comes after the
    // layers it holds, so a parent_id refers to a layer further on in the list; code that resolves
    // parents in one forward pass would not find them yet.
    EXPECT_EQ(L[0].name, "B");
    EXPECT_EQ(L[1].name, "C2 & <x>");
    EXPECT_EQ(L[2].name, "C1");
    EXPECT_EQ(L[3].name, "G");
    EXPECT_EQ(L[4].name, "T");
    EXPECT_EQ(L[3].layer_type, LayerType::Group);
    // The passthrough attribute wins over compositeop on a group. On the paint layer C1 the same
    // attribute has no effect, and its own multiply stays.
    EXPECT_EQ(L[3].blend_mode, BlendMode::PassThrough);
    EXPECT_EQ(L[2].blend_mode, BlendMode::Multiply);
    EXPECT_EQ(L[1].parent_id, L[3].id);
    EXPECT_EQ(L[2].parent_id, L[3].id);
    EXPECT_FALSE(L[0].parent_id);
    EXPECT_FALSE(L[4].parent_id);
    EXPECT_FLOAT_EQ(L[4].opacity, 128.0f / 255.0f);
    // The two flags read the same word differently: visible="FALSE" hides the layer, whereas
    // locked="FALSE" locks it, and so does the empty locked attribute of B.
    EXPECT_FALSE(L[4].visible);
    EXPECT_TRUE(L[4].locked);
    EXPECT_TRUE(L[0].locked);
    // Opacities past 0..255 are taken at the nearer end; one not a number is opaque.
    EXPECT_FLOAT_EQ(L[0].opacity, 1.0f);
    EXPECT_FLOAT_EQ(L[1].opacity, 1.0f);
    EXPECT_FLOAT_EQ(L[2].opacity, 0.0f);
    // The 10x10 picture at (-5, 3): columns 5..9 land in 0..4, rows 0..4 in 3..7.
    const auto& px = L[1].pixels;
    // Gives the alpha byte of a pixel in the 8-pixel-wide layer: for (4, 7) the index is (7 * 8 +
    // 4) * 4 + 3 = 243. The four checks sit on both sides of the picture's edges, so a shift by
    // one pixel in either direction fails.
    auto alpha = [&](int x, int y) { return px[(static_cast<std::size_t>(y) * 8 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 3), 255);
    EXPECT_EQ(alpha(4, 7), 255);
    EXPECT_EQ(alpha(5, 3), 0);
    EXPECT_EQ(alpha(0, 2), 0);
}

// The resolution is taken from x-res; y-res may be absent. Zero, negative, not-a-number and
// unreadable values count as no resolution instead of failing the open, and a huge value is cut to
// one million.
TEST_F(KraFiles, TheImageResolutionIsReadWhenUsable) {
    const std::string png = png_of(4, 4, 0xFF0000FFu);
    const struct {
        const char* attrs;
        std::optional<float> ppi;
    } cases[] = {{"x-res=\"300\" y-res=\"300\"", 300.0f},
                 {"x-res=\"72.5\"", 72.5f},
                 {"", std::nullopt},
                 {"x-res=\"0\"", std::nullopt},
                 {"x-res=\"-300\"", std::nullopt},
                 {"x-res=\"nan\"", std::nullopt},
                 {"x-res=\"abc\"", std::nullopt},
                 {"x-res=\"1e300\"", 1e6f}};
    for (const auto& c : cases) {
        const auto doc = kra::kra_import::open_kra_document(
            make_zip({{"maindoc.xml", maindoc(std::string("width=\"4\" height=\"4\" ") + c.attrs,
                                              "<layer name=\"L\" filename=\"l\" nodetype=\"paintlayer\"/>")},
                      {"d/layers/l", png}}));
        ASSERT_TRUE(doc) << c.attrs << ": " << doc.error();
        // Both sides are optionals, so the cases without an expected value pass only if the reader
        // reports none. A reader that filled in a default number would fail them.
        EXPECT_EQ(doc->resolution_ppi, c.ppi) << c.attrs;
        EXPECT_EQ(doc->layers.size(), 1u);
    }
}

// Builds a document using most of what a layer can carry, exports it, opens it, and then repeats
// this from what was read. The layers are listed bottom first, children ahead of their group, as
// the reader returns them.
TEST_F(KraFiles, OwnFilesRoundTripEveryLayerField) {
    constexpr std::uint32_t W = 70, H = 40;  // more than one tile across
    std::vector<Layer> layers;
    // The name mixes characters that need escaping in an XML attribute with the control character
    // 1, which XML 1.0 cannot hold at all. The escaped ones must come back unchanged, and the
    // control character is expected to be dropped.
    Layer bottom = paint(11, "Bottom \"quoted\" & 'single' <tag>\x01", W, H, 0xFF3366CCu);
    bottom.opacity = 0.5f;
    bottom.blend_mode = BlendMode::ColorDodge;
    bottom.locked = true;
    bottom.mask = mesk::PixelBytes(static_cast<std::size_t>(W) * H, 255);
    // The mask has one byte per pixel in rows of 70, so these are the first 20 pixels of the top
    // row. The left part of one row is hidden and the rest shown, which makes a flipped or shifted
    // mask visible.
    for (std::uint32_t x = 0; x < 20; ++x) (*bottom.mask)[x] = 0;
    layers.push_back(bottom.clone());
    Layer child = paint(12, "Child", W, H, 0x80102030u);
    child.parent_id = 14;
    child.visible = false;
    child.blend_mode = BlendMode::Multiply;
    layers.push_back(child.clone());
    Layer adj;
    adj.id = 13;
    adj.name = "Curves";
    adj.width = W;
    adj.height = H;
    adj.pixels.resize(static_cast<std::size_t>(W) * H * 4, 0);
    adj.parent_id = 14;
    mesk::protocol::adjustment::Curves curves;
    // The red table runs backwards and the other two are straight, so tables stored in the wrong
    // order would not compare equal.
    for (int i = 0; i < 256; ++i) {
        curves.lut_r.push_back(static_cast<std::uint8_t>(255 - i));
        curves.lut_g.push_back(static_cast<std::uint8_t>(i));
        curves.lut_b.push_back(static_cast<std::uint8_t>(i));
    }
    adj.adjustment = mesk::protocol::Adjustment{curves};
    layers.push_back(adj.clone());
    Layer group;
    group.id = 14;
    group.name = "Group";
    group.layer_type = LayerType::Group;
    group.width = W;
    group.height = H;
    group.pixels.resize(static_cast<std::size_t>(W) * H * 4, 0);
    group.blend_mode = BlendMode::PassThrough;
    group.collapsed = true;
    layers.push_back(group.clone());
    Layer divider;
    // The shared id matters because the exporter refuses two layers with the same id, as
    // ExportRefusesBadHierarchiesAndKeepsTheOldFile shows. This save succeeds, so dividers must be
    // left out before that check. It is also why four layers come back from five.
    divider.id = 11;  // shares an id with a layer: dividers are never written
    divider.is_section_divider = true;
    layers.push_back(std::move(divider));

    const auto composite = mesk::composite::composite_layers_parallel(layers, W, H);
    const fs::path path = dir_ / "round.kra";
    auto saved = kra::kra_export::export_kra(layers, W, H, composite, path);
    ASSERT_TRUE(saved) << saved.error();
    // Saved twice through the reader, a name never grows.
    for (int pass = 0; pass < 2; ++pass) {
        auto back = kra::kra_import::open_kra(path);
        ASSERT_TRUE(back) << back.error();
        ASSERT_EQ(back->size(), 4u);
        const auto& B = *back;
        EXPECT_EQ(B[0].name, "Bottom \"quoted\" & 'single' <tag>");
        EXPECT_EQ(B[0].pixels, bottom.pixels);
        EXPECT_EQ(B[0].mask, bottom.mask);
        // Opacity is kept in steps of 1/255: 0.5 * 255 = 127.5 is stored as 128. The second save
        // starts from 128 / 255, lands on 128 again, and so does not creep.
        EXPECT_FLOAT_EQ(B[0].opacity, 128.0f / 255.0f);
        EXPECT_EQ(B[0].blend_mode, BlendMode::ColorDodge);
        EXPECT_TRUE(B[0].locked);
        EXPECT_EQ(B[1].name, "Child");
        EXPECT_EQ(B[1].pixels, child.pixels);
        EXPECT_FALSE(B[1].visible);
        EXPECT_EQ(B[1].blend_mode, BlendMode::Multiply);
        EXPECT_EQ(B[1].parent_id, B[3].id);
        EXPECT_EQ(B[2].name, "Curves");
        ASSERT_TRUE(B[2].adjustment);
        EXPECT_EQ(std::get<mesk::protocol::adjustment::Curves>(*B[2].adjustment), curves);
        EXPECT_EQ(B[2].parent_id, B[3].id);
        EXPECT_EQ(B[3].layer_type, LayerType::Group);
        EXPECT_EQ(B[3].blend_mode, BlendMode::PassThrough);
        EXPECT_TRUE(B[3].collapsed);
        std::vector<Layer> again;
        for (const auto& l : B) again.push_back(l.clone());
        ASSERT_TRUE(kra::kra_export::export_kra(again, W, H, composite, path));
    }
}

// Bottom first: a white background; in a group, a green base at the group's
// bottom with a red band clipped to it; over the group a blue square with a
// yellow band clipped to it; a black band at fill 0.5 and opacity 0.8; a grey
// square at fill 0.25 under a colour overlay.
std::vector<Layer> clipped_and_faded() {
    constexpr std::uint32_t W = 24, H = 16;
    // Draws a filled rectangle on an otherwise transparent layer of full canvas size. The right
    // and bottom bounds are exclusive: Base, from (4, 2) to (12, 12), covers columns 4 to 11 and
    // rows 2 to 11.
    const auto rect = [&](std::uint64_t id, std::string name, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
                          std::uint32_t y1, std::uint32_t rgba) {
        Layer l = paint(id, std::move(name), W, H, 0);
        for (std::uint32_t y = y0; y < y1; ++y)
            for (std::uint32_t x = x0; x < x1; ++x)
                for (int c = 0; c < 4; ++c) l.pixels[(y * W + x) * 4 + c] = static_cast<std::uint8_t>(rgba >> (8 * c));
        return l;
    };
    std::vector<Layer> out;
    out.push_back(paint(1, "Background", W, H, 0xFFFFFFFFu));
    out.push_back(rect(2, "Base", 4, 2, 12, 12, 0xFF00C000u));
    // The id 10 belongs to the group pushed a few lines below; the children have to stand before
    // it in the list. Each of these settings goes to out.back(), so it must follow its own push
    // directly.
    out.back().parent_id = 10;
    out.push_back(rect(3, "Clip", 0, 6, W, 9, 0xFF0000FFu));
    out.back().parent_id = 10;
    out.back().clipping_mask = true;
    Layer group = paint(10, "Group", W, H, 0);
    group.layer_type = LayerType::Group;
    out.push_back(std::move(group));
    out.push_back(rect(4, "Square", 14, 2, 22, 8, 0xFFFF0000u));
    out.push_back(rect(5, "Over", 0, 3, W, 6, 0xFF00FFFFu));
    out.back().clipping_mask = true;
    out.push_back(rect(6, "Faded", 0, 13, W, 15, 0xFF000000u));
    out.back().fill_opacity = 0.5f;
    out.back().opacity = 0.8f;
    out.push_back(rect(7, "Styled", 1, 1, 3, 15, 0xFF808080u));
    out.back().fill_opacity = 0.25f;
    out.back().effects.push_back(mesk::protocol::effect::ColorOverlay{true, "normal", {255, 0, 255, 255}, 0.5f});
    return out;
}

// One save is read twice. With our own attributes present, each flag and value must return and the
// picture must be identical. With them removed, the file is what Krita sees, and it must still
// describe clipping and fading in Krita's own terms.
TEST_F(KraFiles, ClippingAndFillOpacityKeepThePictureHereAndInKritasView) {
    constexpr std::uint32_t W = 24, H = 16;
    const auto layers = clipped_and_faded();
    const auto before = mesk::composite::composite_layers_parallel(layers, W, H);
    const fs::path path = dir_ / "clip.kra";
    ASSERT_TRUE(kra::kra_export::export_kra(layers, W, H, before, path));
    // Setting MESK_DUMP_KRA to a path keeps a copy of the saved file there, to open it in Krita by
    // hand. The fixture's directory is deleted after the test, so the file would otherwise be
    // lost.
    if (const char* keep = std::getenv("MESK_DUMP_KRA")) fs::copy_file(path, keep, fs::copy_options::overwrite_existing);

    // Our own reading keeps every flag and value, and so the picture.
    auto back = kra::kra_import::open_kra(path);
    ASSERT_TRUE(back) << back.error();
    ASSERT_EQ(back->size(), layers.size());
    // Names the parent of a layer, or "-" for one at the top. Comparing names instead of ids lets
    // the reader number layers as it likes while the tree still has to be the same.
    const auto parent_name = [](const std::vector<Layer>& list, const Layer& l) {
        for (const auto& p : list)
            if (l.parent_id && p.id == *l.parent_id) return p.name;
        return std::string("-");
    };
    for (std::size_t i = 0; i < layers.size(); ++i) {
        SCOPED_TRACE(layers[i].name);
        EXPECT_EQ((*back)[i].name, layers[i].name);
        EXPECT_EQ(parent_name(*back, (*back)[i]), parent_name(layers, layers[i]));
        EXPECT_EQ((*back)[i].clipping_mask, layers[i].clipping_mask);
        EXPECT_EQ((*back)[i].fill_opacity, layers[i].fill_opacity);
    }
    EXPECT_EQ((*back)[6].opacity, 0.8f);  // exact, though Krita is shown 0.4
    EXPECT_EQ(mesk::composite::composite_layers_parallel(*back, W, H), before);

    // What Krita keeps: its own attributes. The clipped layer over its group's
    // lowest layer is inherit alpha; the one over a base higher up is too, in
    // a group that holds just it and its base; the fill of the layer without
    // effects is in its opacity.
    auto archive = kra::ZipReader::open_file(path);
    ASSERT_TRUE(archive);
    auto doc = archive->read("maindoc.xml", 1 << 20);
    ASSERT_TRUE(doc);
    std::string xml(doc->begin(), doc->end());
    // Cuts one element's opening tag out of the XML: it finds the name attribute, goes back to the
    // nearest '<' and forward to the next '>'. This works because the layer names used here are
    // unique and hold neither of these characters.
    const auto element = [&](const std::string& name) {
        const auto at = xml.find("name=\"" + name + "\"");
        const auto start = xml.rfind('<', at);
        return xml.substr(start, xml.find('>', at) - start);
    };
    // The four flags stand for the channels with alpha last, so 1110 switches alpha off, which is
    // how Krita stores inherit alpha.
    EXPECT_NE(element("Clip").find("channelflags=\"1110\""), std::string::npos);
    EXPECT_NE(element("Over").find("channelflags=\"1110\""), std::string::npos);
    // Faded has opacity 0.8 and fill 0.5, and without effects the two simply multiply: 0.4 * 255 =
    // 102. Styled has an effect that its fill must not fade, so its opacity stays at 255 and its
    // fill does not show in this attribute.
    EXPECT_NE(element("Faded").find("opacity=\"102\""), std::string::npos);
    EXPECT_NE(element("Styled").find("opacity=\"255\""), std::string::npos);
    // Removes each attribute of ours from the document. The erase starts at the space before the
    // name and runs through the second quote after it, so name, equals sign and value go together.
    // It then searches from the beginning again, since the positions have moved; the loop ends
    // because each round removes one match.
    for (auto at = xml.find(" mesk-"); at != std::string::npos; at = xml.find(" mesk-"))
        xml.erase(at, xml.find('"', xml.find('"', at) + 1) + 1 - at);
    // The archive is rebuilt with all its other entries as they were and just maindoc.xml
    // replaced, so any difference in what is read comes from the missing attributes.
    Entries entries;
    for (const auto& name : archive->names()) {
        auto bytes = archive->read(name, 1 << 20);
        ASSERT_TRUE(bytes) << name;
        entries.emplace_back(name, name == "maindoc.xml" ? xml : std::string(bytes->begin(), bytes->end()));
    }
    auto krita = kra::kra_import::open_kra(make_zip(entries, "krita.kra"));
    ASSERT_TRUE(krita) << krita.error();
    // Bottom first, as a group Krita keeps: Square and Over in their group.
    std::vector<std::string> names;
    for (const auto& l : *krita) names.push_back(parent_name(*krita, l) + "/" + l.name);
    // There is one layer more than was saved. Inherit alpha takes its limit from what lies below
    // in the same group, so Over, whose base is not the lowest layer, was wrapped with that base
    // in a new group named after it. Clip needs no such group, as Base is already at the bottom of
    // its own.
    EXPECT_EQ(names, (std::vector<std::string>{"-/Background", "Group/Base", "Group/Clip", "-/Group", "Square/Square",
                                               "Square/Over", "-/Square", "-/Faded", "-/Styled"}));
    ASSERT_EQ(krita->size(), layers.size() + 1);
    EXPECT_TRUE((*krita)[2].clipping_mask);
    EXPECT_TRUE((*krita)[5].clipping_mask);
    // The opacity passed through a whole number out of 255, so it may be off by half a step. The
    // fill reads as 1 for each layer: for Faded it is already inside the opacity, and for Styled
    // it was in an attribute that has been removed.
    EXPECT_NEAR((*krita)[7].opacity, 0.4f, 0.5f / 255.0f);
    for (const auto& l : *krita) EXPECT_EQ(l.fill_opacity, 1.0f) << l.name;
}

// Hands the exporter to shared checks for saving: first over files with their own mode and links,
// then under a limit on the file size. The pictures are sized so that the limit is hit in the
// middle of writing.
TEST_F(KraFiles, SavesKeepModeAndLinksAndFailOverAFileSizeLimit) {
    std::vector<Layer> small;
    small.push_back(paint(1, "a", 8, 8, 0xff0000ffu));
    const auto small_composite = small[0].pixels;
    mesk::save_checks::expect_save_keeps_mode_and_links(
        [&](const fs::path& p) { return kra::kra_export::export_kra(small, 8, 8, small_composite, p); }, "doc.kra");
    // 256 x 256 of noise does not fit in 64 KiB, compressed or not.
    std::vector<Layer> big;
    big.push_back(paint(1, "noise", 256, 256, 0));
    std::uint32_t seed = 99;
    // A linear congruential generator with 32-bit wraparound. The low bits of such a generator
    // repeat after few steps and would compress well, so the top byte is taken. The 256 x 256 x 4
    // = 262144 bytes then stay far above the limit after deflating.
    for (auto& b : big[0].pixels) b = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
    const auto big_composite = big[0].pixels;
    mesk::save_checks::expect_save_fails_cleanly_over_size_limit(
        [&](const fs::path& p) { return kra::kra_export::export_kra(big, 256, 256, big_composite, p); }, "big.kra");
    // Layers made and deflated ahead of the one being written: the limit
    // stops the writing while later ones are still in work.
    std::vector<Layer> many;
    // Six layers of 512 x 512 x 4 bytes are 1 MiB each. The seed runs on from the earlier noise,
    // so the layers differ. The point is the clean-up: work already under way for later layers has
    // to end properly when the write of an earlier one fails.
    for (std::uint64_t id = 1; id <= 6; ++id) {
        many.push_back(paint(id, "noise", 512, 512, 0));
        for (auto& b : many.back().pixels) b = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
    }
    const auto many_composite = many[0].pixels;
    mesk::save_checks::expect_save_fails_cleanly_over_size_limit(
        [&](const fs::path& p) { return kra::kra_export::export_kra(many, 512, 512, many_composite, p); }, "many.kra");
    // The archive written into the helper's file reads back.
    const fs::path path = dir_ / "back.kra";
    // The same layers are now saved without a limit and read back, which shows that the failures
    // above came from the limit and not from the data.
    ASSERT_TRUE(kra::kra_export::export_kra(big, 256, 256, big_composite, path));
    auto back = kra::kra_import::open_kra(path);
    ASSERT_TRUE(back) << back.error();
    ASSERT_EQ(back->size(), 1u);
    EXPECT_EQ((*back)[0].pixels, big[0].pixels);
}

// Feeds the exporter layer lists that form no proper tree, and a merged picture of the wrong size.
// Each must fail with its own message and leave the file already at the target path as it was.
TEST_F(KraFiles, ExportRefusesBadHierarchiesAndKeepsTheOldFile) {
    const fs::path path = dir_ / "keep.kra";
    std::ofstream(path) << "old";
    const std::vector<std::uint8_t> composite(4 * 4 * 4, 0);
    auto run = [&](std::vector<Layer> layers, std::span<const std::uint8_t> comp) {
        return kra::kra_export::export_kra(layers, 4, 4, comp, path);
    };
    std::vector<Layer> dup;
    dup.push_back(paint(5, "a", 4, 4, 0));
    dup.push_back(paint(5, "b", 4, 4, 0));
    EXPECT_EQ(run(std::move(dup), composite).error(), "Cannot export KRA hierarchy with duplicate layer id 5");
    std::vector<Layer> orphan;
    orphan.push_back(paint(1, "a", 4, 4, 0));
    orphan.back().parent_id = 9;
    EXPECT_EQ(run(std::move(orphan), composite).error(), "Cannot export KRA layer 'a' with missing parent 9");
    std::vector<Layer> not_group;
    not_group.push_back(paint(1, "a", 4, 4, 0));
    not_group.push_back(paint(2, "b", 4, 4, 0));
    not_group.back().parent_id = 1;
    EXPECT_EQ(run(std::move(not_group), composite).error(), "Cannot export KRA layer 'b' because parent 1 is not a group");
    // Each group names the other as its parent. Both parents exist and both are groups, so the
    // checks on single layers pass; the trouble shows only because a walk from the top of the tree
    // never arrives at either of them.
    std::vector<Layer> cycle;
    cycle.push_back(paint(1, "g1", 4, 4, 0));
    cycle.back().layer_type = LayerType::Group;
    cycle.back().parent_id = 2;
    cycle.push_back(paint(2, "g2", 4, 4, 0));
    cycle.back().layer_type = LayerType::Group;
    cycle.back().parent_id = 1;
    EXPECT_EQ(run(std::move(cycle), composite).error(),
              "Cannot export KRA hierarchy because one or more layers are unreachable");
    std::vector<Layer> one;
    one.push_back(paint(1, "a", 4, 4, 0));
    // The merged picture must be exactly width * height * 4 bytes. Here it is 63 instead of 64,
    // with a valid layer list, so the size is the one thing left to refuse.
    EXPECT_EQ(run(std::move(one), std::span(composite).first(composite.size() - 1)).error(),
              "Failed to create merged image for KRA");
    std::ifstream in(path);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    // The old content must survive all five failed saves, and the directory must hold nothing but
    // that file: a temporary file left behind by a save that failed would be found by the loop.
    EXPECT_EQ(content, "old");
    for (const auto& e : fs::directory_iterator(dir_)) EXPECT_EQ(e.path().filename(), "keep.kra");
}

// Entry names inside the archive are built from the file's own name, so that name must not bring
// path parts or control characters into them.
TEST_F(KraFiles, EntryNamesNeverLeaveTheDocumentFolder) {
    const std::vector<std::uint8_t> composite(4, 0);
    std::vector<Layer> layers;
    layers.push_back(paint(1, "a", 1, 1, 0xFFFFFFFFu));
    // On a POSIX system a backslash is an ordinary character in a file name, so this is one file
    // inside dir_ and not a path out of it. Another system, or another zip program, could read the
    // same text in an entry name as a path.
    const fs::path path = dir_ / "..\\evil\x01name..kra";
    ASSERT_TRUE(kra::kra_export::export_kra(layers, 1, 1, composite, path));
    auto archive = kra::ZipReader::open_file(path);
    ASSERT_TRUE(archive);
    // The mimetype entry has to be the first one in the archive. After it, no entry may hold a
    // double dot, a backslash or the control character, and at most two slashes are allowed, which
    // is the depth of a layer's entry such as document/layers/layer1.
    EXPECT_EQ(archive->names().front(), "mimetype");
    for (const auto& n : archive->names()) {
        EXPECT_EQ(n.find(".."), std::string::npos) << n;
        EXPECT_EQ(n.find('\\'), std::string::npos) << n;
        EXPECT_EQ(n.find('\x01'), std::string::npos) << n;
        EXPECT_LE(std::count(n.begin(), n.end(), '/'), 2) << n;
    }
    // The document's name is the file name without its last extension. "a.b.kra" loses only
    // ".kra", and a name that consists of nothing but ".kra" is kept whole, so the result is not
    // empty.
    EXPECT_EQ(kra::kra_export::document_name(dir_ / "My & Co.kra"), "My & Co");
    EXPECT_EQ(kra::kra_export::document_name(dir_ / "a.b.kra"), "a.b");
    EXPECT_EQ(kra::kra_export::document_name(dir_ / ".kra"), ".kra");
}

// Follows data that the KRA format has no place for, height and wetness maps with their settings,
// through extra entries beside the layers. It checks the entries in the archive as well as the
// layers read back from it.
TEST_F(KraFiles, SidecarsCarryPaintingDataThroughARoundTrip) {
    constexpr std::uint32_t W = 6, H = 5;
    std::vector<Layer> layers;
    Layer lit = paint(101, "Impasto", W, H, 0xFF808080u);
    lit.heightmap = mesk::PixelBytes(W * H, 0);
    // The values climb by 9 and wrap at the last of the 30 pixels: 28 * 9 = 252, then 29 * 9 =
    // 261, stored as 5. Neighbouring bytes all differ, so a shifted map would not compare equal.
    for (std::size_t i = 0; i < lit.heightmap->size(); ++i) (*lit.heightmap)[i] = static_cast<std::uint8_t>(i * 9);
    lit.impasto_depth = 0.5f;
    lit.impasto_angle = 45.0f;
    lit.impasto_altitude = 30.0f;
    lit.wetness_updated_unix_ms = -1234567890123;
    lit.drying_half_life_secs = 2.5f;
    layers.push_back(lit.clone());
    Layer wet = paint(102, "Wet", W, H, 0xFF00FF00u);
    // Three bytes for a layer of 30 pixels: the map is carried as the bytes it is, without being
    // checked against or padded to the layer's size.
    wet.wetness_map = mesk::PixelBytes{1, 2, 3};
    layers.push_back(wet.clone());
    layers.push_back(paint(103, "Plain", W, H, 0xFF0000FFu));
    layers.back().impasto_depth = 0.7f;  // no maps: not saved
    const std::vector<std::uint8_t> composite(W * H * 4, 0);
    const fs::path path = dir_ / "side.kra";
    ASSERT_TRUE(kra::kra_export::export_kra(layers, W, H, composite, path));

    auto archive = kra::ZipReader::open_file(path);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->names().back(), "mesk_sidecar_manifest.json");
    auto manifest = archive->read("mesk_sidecar_manifest.json", 4096);
    ASSERT_TRUE(manifest);
    // The manifest ties the two namings together: kra_filename counts the layers from 1 as they
    // are written, while layer_id is the editor's id, which the sidecar entries carry in their
    // names. The plain layer has neither map and does not appear. The comparison is on the exact
    // text, so the key order counts too.
    EXPECT_EQ(std::string(manifest->begin(), manifest->end()),
              "{\"version\":1,\"entries\":[{\"kra_filename\":\"layer1\",\"layer_id\":101,\"has_heightmap\":true,"
              "\"has_wetness\":false},{\"kra_filename\":\"layer2\",\"layer_id\":102,\"has_heightmap\":false,"
              "\"has_wetness\":true}]}");
    auto impasto = archive->read("side/layers/mesk_layer_101.meskimpasto", 64);
    ASSERT_TRUE(impasto);
    // The three numbers are depth, angle and altitude, parted by spaces.
    EXPECT_EQ(std::string(impasto->begin(), impasto->end()), "0.5 45 30");
    EXPECT_FALSE(archive->find_suffix("mesk_layer_102.meskheightmap"));

    auto back = kra::kra_import::open_kra(path);
    ASSERT_TRUE(back) << back.error();
    ASSERT_EQ(back->size(), 3u);
    const auto& B = *back;
    EXPECT_EQ(B[0].pixels, lit.pixels);  // unlit, from the raw sidecar
    EXPECT_EQ(B[0].heightmap, lit.heightmap);
    EXPECT_FLOAT_EQ(B[0].impasto_depth, 0.5f);
    EXPECT_FLOAT_EQ(B[0].impasto_altitude, 30.0f);
    EXPECT_EQ(B[0].wetness_updated_unix_ms, -1234567890123);
    EXPECT_FLOAT_EQ(B[0].drying_half_life_secs, 2.5f);
    EXPECT_EQ(B[1].wetness_map, wet.wetness_map);
    EXPECT_FALSE(B[1].heightmap);
    // The layer had a depth of 0.7 but no map, so nothing was written for it and it returns to the
    // default of 0.
    EXPECT_FLOAT_EQ(B[2].impasto_depth, 0.0f);
}

// Entries larger than one compression piece (4 MiB) are deflated in pieces
// on several threads and joined into one stream, several entries at a time
// while earlier ones are written: every byte of every entry reads back in
// its place, and each stream is checked against its CRC by the reader.
TEST_F(KraFiles, EntriesOfManyPiecesReadBackExactly) {
    constexpr std::uint32_t W = 1200, H = 1000;  // 4.8 MB of pixels: the raw sidecar takes two pieces
    mesk::rng::Rng rng(5);
    std::vector<Layer> layers;
    for (std::uint64_t id = 7; id < 12; ++id) {
        Layer big = paint(id, "Big " + std::to_string(id), W, H, 0);
        // Alpha stays at 255, since adding low bits to 255 changes nothing. The colours combine a
        // slow pattern that depends on the layer's id with three random bits, so the data
        // compresses in part and pieces or layers that changed places would be noticed.
        for (std::size_t i = 0; i < big.pixels.size(); ++i)
            big.pixels[i] = static_cast<std::uint8_t>((i % 4 == 3 ? 255u : ((i / 97) * id) & 0xF0u) | (rng.next_u32() & 7u));
        layers.push_back(std::move(big));
    }
    Layer& first = layers.front();
    first.heightmap = mesk::PixelBytes(std::size_t{W} * H, 0);
    // The height changes every 4096 bytes and wraps after 256 steps, which the 1200000 pixels
    // pass. Long runs like these deflate to very little, in contrast to the noisy pixels in the
    // same archive.
    for (std::size_t i = 0; i < first.heightmap->size(); ++i) (*first.heightmap)[i] = static_cast<std::uint8_t>(i >> 12);
    std::vector<std::uint8_t> composite(std::size_t{W} * H * 4);
    for (auto& b : composite) b = static_cast<std::uint8_t>(rng.next_u32());
    const fs::path path = dir_ / "big.kra";
    ASSERT_TRUE(kra::kra_export::export_kra(layers, W, H, composite, path));

    auto archive = kra::ZipReader::open_file(path);
    ASSERT_TRUE(archive);
    // The folder "big" comes from the file name and the 7 from the layer's id. The read limit of 1
    // GiB is well above any entry here, so it never decides the outcome.
    auto raw = archive->read("big/layers/mesk_layer_7.meskraw", std::uint64_t{1} << 30);
    ASSERT_TRUE(raw) << raw.error();
    EXPECT_EQ(*raw, first.pixels);
    for (std::size_t p = 0; p < layers.size(); ++p) {
        auto tiles = archive->read("big/layers/layer" + std::to_string(p + 1), std::uint64_t{1} << 30);
        ASSERT_TRUE(tiles) << tiles.error();
        // The tile entries are compared with what the tile writer returns for the same layer on
        // its own. Reading the layers back, as is done further down, could hide two mistakes that
        // cancel out; this comparison would not.
        EXPECT_EQ(*tiles, kra::kra_export::write_paint_layer_tiles(layers[p])) << p;
    }
    const auto png = mesk::io::encode_picture(composite.data(), W, H, mesk::io::ImageFormat::Png);
    ASSERT_TRUE(png);
    for (const char* name : {"mergedimage.png", "preview.png"}) {
        auto merged = archive->read(name, std::uint64_t{1} << 30);
        ASSERT_TRUE(merged) << merged.error();
        // Both pictures hold the same bytes, the full-size composite encoded once more here. The
        // random composite makes the PNG large too, so it goes through the same joining of pieces.
        EXPECT_EQ(*merged, *png) << name;
    }

    auto back = kra::kra_import::open_kra(path);
    ASSERT_TRUE(back) << back.error();
    ASSERT_EQ(back->size(), layers.size());
    for (std::size_t p = 0; p < layers.size(); ++p) EXPECT_EQ((*back)[p].pixels, layers[p].pixels) << p;
    EXPECT_EQ((*back)[0].heightmap, first.heightmap);
}

// Reads manifests from text, without an archive. The accepted cases show the freedom allowed: keys
// in any order, unknown keys, another version number, surrounding white space, and plain arrays in
// place of objects.
TEST(KraSidecarManifest, StrictReading) {
    const std::string entry = R"({"kra_filename":"layer1","layer_id":7,"has_heightmap":true,"has_wetness":false})";
    struct Case {
        std::string text;
        bool ok;
    };
    // The refused cases each break one rule: a key given twice, a negative version, text after the
    // end, missing entries, a version given as a string, a fractional layer id, and an array too
    // short to hold both fields.
    const std::vector<Case> cases = {
        {"{\"version\":1,\"entries\":[" + entry + "]}", true},
        {"{\"extra\":[1,{}],\"entries\":[" + entry + "],\"version\":3}", true},
        {"[1,[[\"layer1\",7,true,false]]]", true},
        {" {\"version\":1,\"entries\":[]}\n", true},
        {"{\"version\":1,\"version\":1,\"entries\":[]}", false},
        {"{\"version\":-1,\"entries\":[]}", false},
        {"{\"version\":1,\"entries\":[]} x", false},
        {"{\"version\":1}", false},
        {"{\"version\":\"1\",\"entries\":[]}", false},
        {"{\"version\":1,\"entries\":[{\"kra_filename\":\"a\",\"layer_id\":1.5,\"has_heightmap\":true,\"has_wetness\":false}]}", false},
        {"[1]", false},
    };
    for (const auto& c : cases) {
        auto m = kra::kra_import::parse_sidecar_manifest(c.text);
        EXPECT_EQ(m.has_value(), c.ok) << c.text;
    }
    // In the array form the position gives the meaning: version and entries on the outside, then
    // file name, layer id, height map flag and wetness flag for each entry. The 7 must therefore
    // arrive as the layer id.
    auto m = kra::kra_import::parse_sidecar_manifest("[1,[[\"layer1\",7,true,false]]]");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->entries.at(0).layer_id, 7u);
}

// Opens a larger sample with groups and a shape layer and holds it against its own merged image. A
// group comes after what it holds, so the outermost group Page0 is the last layer in the list and
// is the parent of the second one.
TEST_F(KraFiles, TemplateWithGroupsAndShapesMatchesItsMergedImage) {
    const fs::path path = fs::path(MESK_TEST_DATA_DIR) / "manga.kra";
    auto layers = kra::kra_import::open_kra(path);
    ASSERT_TRUE(layers) << layers.error();
    const std::uint32_t w = layers->front().width, h = layers->front().height;
    bool group = false;
    for (const auto& l : *layers) {
        if (l.layer_type == LayerType::Group) group = true;
    }
    EXPECT_TRUE(group);
    EXPECT_EQ(layers->back().name, "Page0");
    EXPECT_EQ(layers->back().layer_type, LayerType::Group);
    EXPECT_EQ((*layers)[1].parent_id, layers->back().id);
    auto archive = kra::ZipReader::open_file(path);
    auto merged = mesk::io::decode_picture(*archive->read("mergedimage.png", 1 << 24), mesk::io::ImageFormat::Png);
    ASSERT_TRUE(merged);
    ASSERT_EQ(merged->width, w);
    const auto ours = mesk::composite::composite_layers_parallel(*layers, w, h);
    std::size_t differing = 0;
    // A pixel counts as differing when any of its channels is more than 16 off. Dividing the byte
    // count by 4 and then by 100 gives one percent of the pixels, the share that the drawn edges
    // may take up.
    for (std::size_t i = 0; i < ours.size(); i += 4) {
        int d = 0;
        for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(ours[i + c] - merged->pixels[i + c]));
        if (d > 16) ++differing;
    }
    // The panel borders are a shape layer drawn by our own rasteriser: its
    // edges may differ slightly, nothing else.
    EXPECT_LT(differing, ours.size() / 4 / 100);
}

// Three layers show three ways of keeping content: shapes as SVG elements, text as text, and a
// vector layer without shapes as plain pixels. Two passes are made, the second from what the first
// one read.
TEST_F(KraFiles, VectorAndTextLayersRoundTripTheirContent) {
    namespace sh = mesk::protocol::shape;
    constexpr std::uint32_t W = 80, H = 60;
    std::vector<Layer> layers;
    Layer vec = paint(1, "Shapes", W, H, 0);
    vec.layer_type = LayerType::Vector;
    sh::Rect rect;
    // The rectangle is given with its corners the wrong way round in x, from 50 to 20. It comes
    // back in order as 20, 10, 50, 40, because an SVG rectangle is a corner with a positive width
    // and height.
    rect.x1 = 50; rect.y1 = 10; rect.x2 = 20; rect.y2 = 40;
    rect.stroke = 2; rect.color = {255, 0, 0, 255}; rect.fill = true; rect.fill_color = {0, 128, 255, 255};
    sh::Line line;
    line.x1 = 1; line.y1 = 2; line.x2 = 30.5f; line.y2 = 40; line.stroke = 3; line.color = {1, 2, 3, 255};
    sh::Star star;  // no element of its own: kept as the path of its outline
    star.x1 = 10; star.y1 = 10; star.x2 = 30; star.y2 = 30; star.stroke = 1; star.color = {0, 0, 0, 255};
    vec.data = mesk::protocol::layer_data::Vector{{rect, line, star}};
    layers.push_back(vec.clone());
    // The text layer's buffer is just 2 x 2 on a canvas of 80 x 60. The exporter has to accept a
    // layer whose pixels do not have the canvas's size.
    Layer text = paint(2, "Words", 2, 2, 0xFF0000FFu);
    text.layer_type = LayerType::Text;
    mesk::protocol::layer_data::Text t;
    t.text = "Tom & Jerry";
    t.font = "Sans";
    t.size = 12;
    t.color = {10, 20, 30, 255};
    t.x = 10.5f;
    t.y = 20;
    t.angle = 30;
    text.data = t;
    layers.push_back(text.clone());
    Layer flat = paint(3, "Pixels only", W, H, 0xFF00FF00u);
    flat.layer_type = LayerType::Vector;  // no shapes: its pixels are what it shows
    layers.push_back(flat.clone());
    const std::vector<std::uint8_t> composite(W * H * 4, 0);
    const fs::path path = dir_ / "shapes.kra";
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(kra::kra_export::export_kra(layers, W, H, composite, path));
        auto back = kra::kra_import::open_kra(path);
        ASSERT_TRUE(back) << back.error();
        ASSERT_EQ(back->size(), 3u);
        const auto* shapes = (*back)[0].data.shapes();
        ASSERT_TRUE(shapes);
        ASSERT_EQ(shapes->size(), 3u);
        const auto& r = std::get<sh::Rect>((*shapes)[0]);
        EXPECT_EQ((std::array{r.x1, r.y1, r.x2, r.y2}), (std::array{20.0f, 10.0f, 50.0f, 40.0f}));
        EXPECT_TRUE(r.fill);
        EXPECT_EQ(r.fill_color, (mesk::protocol::Color{0, 128, 255, 255}));
        EXPECT_EQ(std::get<sh::Line>((*shapes)[1]).x2, 30.5f);
        EXPECT_EQ(std::get<sh::Line>((*shapes)[1]).color, (mesk::protocol::Color{1, 2, 3, 255}));
        EXPECT_GT(std::get<sh::FreePath>((*shapes)[2]).pts.size(), 4u);
        // The pixel at (30, 20) lies inside the filled rectangle, so its alpha must not be zero.
        EXPECT_NE((*back)[0].pixels[(20 * W + 30) * 4 + 3], 0);  // drawn, not only listed
        const auto* words = (*back)[1].data.text();
        ASSERT_TRUE(words);
        EXPECT_EQ((*back)[1].layer_type, LayerType::Text);
        EXPECT_EQ(words->text, "Tom & Jerry");
        EXPECT_EQ(words->font, "Sans");
        EXPECT_EQ(words->color, t.color);
        EXPECT_EQ(words->angle, 30.0f);
        EXPECT_EQ(words->x, 10.5f);
        EXPECT_EQ((*back)[2].pixels, flat.pixels);
        layers.clear();
        for (const auto& l : *back) layers.push_back(l.clone());
        // A shape layer that was read can carry a raw block beside its shapes;
        // MasksShapesAndSidecarsOfASmallArchive finds one tagged "svg ". Dropping it makes the
        // next pass start from the shapes alone.
        layers[0].adjustment_raw.reset();
    }
}

// Reads a small archive with one layer of each sort inside a group: a shape layer, and a paint
// layer with a mask and impasto settings. The positions follow the usual order, the two children
// first and their group last.
TEST_F(KraFiles, MasksShapesAndSidecarsOfASmallArchive) {
    auto r = kra::kra_import::open_kra(fs::path(MESK_TEST_DATA_DIR) / "archive_corpus" / "small.kra");
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->size(), 3u);
    const Layer& shape = (*r)[0];
    const Layer& paint_layer = (*r)[1];
    const Layer& group = (*r)[2];
    EXPECT_EQ(group.name, "G & co");
    EXPECT_EQ(group.blend_mode, BlendMode::PassThrough);
    EXPECT_EQ(shape.name, "S");
    EXPECT_EQ(shape.layer_type, LayerType::Vector);
    ASSERT_TRUE(shape.data.is_vector());
    const auto& rect = std::get<mesk::protocol::shape::Rect>(std::get<mesk::protocol::layer_data::Vector>(shape.data).shapes.at(0));
    // The view box is half the canvas in both directions, so coordinates double: the left edge at
    // 2 becomes 4 and the right edge at 24 stands for 12 in the file. The pixels are checked
    // inside this range at (10, 10) and (22, 17), and outside it at (30, 10) and (1, 1).
    EXPECT_EQ(rect.x1, 4.0f);
    EXPECT_EQ(rect.x2, 24.0f);
    ASSERT_TRUE(shape.adjustment_raw);
    EXPECT_EQ(shape.adjustment_raw->key, (std::array<std::uint8_t, 4>{'s', 'v', 'g', ' '}));
    EXPECT_EQ(shape.parent_id, group.id);
    EXPECT_EQ(paint_layer.parent_id, group.id);
    EXPECT_TRUE(paint_layer.mask.has_value());
    EXPECT_FLOAT_EQ(paint_layer.impasto_depth, 0.5f);
    // The rect at (2, 2) of a 35 x 20 view box lands at (4, 4) on the 70 x 40 canvas.
    auto at = [&](std::uint32_t x, std::uint32_t y) { return shape.get_pixel(static_cast<int>(x), static_cast<int>(y)); };
    EXPECT_EQ(at(10, 10), 0xFF0000FFu);
    EXPECT_EQ(at(22, 17), 0xFF0000FFu);
    EXPECT_EQ(at(30, 10) >> 24, 0u);
    EXPECT_EQ(at(1, 1) >> 24, 0u);
}


namespace {

// Largest difference of any byte, and the share of pixels more than 2 off.
std::pair<int, double> worst_difference(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    // A difference in size is reported, but the comparison still runs over the part both buffers
    // have, whole pixels at a time. The result is then of use for the message while the test has
    // already failed.
    EXPECT_EQ(a.size(), b.size());
    int worst = 0;
    std::size_t off = 0;
    for (std::size_t i = 0; i + 3 < std::min(a.size(), b.size()); i += 4) {
        int d = 0;
        for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(a[i + c] - b[i + c]));
        worst = std::max(worst, d);
        // The comparison adds 1 for a pixel whose worst channel is more than 2 off, and 0
        // otherwise. The share is this count over the number of pixels in the first buffer, from 0
        // to 1, with an empty buffer giving 0 instead of a division by zero.
        off += d > 2;
    }
    return {worst, a.empty() ? 0.0 : static_cast<double>(off) / static_cast<double>(a.size() / 4)};
}

// Takes the picture Krita stored in the archive, as RGBA bytes, for comparison with our own
// composite. An image that does not decode gives an empty vector, which the size checks at the
// callers then report.
std::vector<std::uint8_t> merged_image_of(const fs::path& path) {
    auto archive = kra::ZipReader::open_file(path);
    EXPECT_TRUE(archive);
    auto png = archive->read("mergedimage.png", 1 << 24);
    EXPECT_TRUE(png);
    auto img = mesk::io::decode_picture(*png, mesk::io::ImageFormat::Png);
    EXPECT_TRUE(img);
    return img ? std::vector<std::uint8_t>(img->pixels.begin(), img->pixels.end()) : std::vector<std::uint8_t>{};
}

}  // namespace

TEST_F(KraFiles, TransparencyMasksWrittenByThePeerMatchItsMergedImage) {
    const fs::path path = fs::path(MESK_TEST_DATA_DIR) / "krita_masks.kra";
    auto layers = kra::kra_import::open_kra(path);
    ASSERT_TRUE(layers) << layers.error();
    // Counting the masks guards against a reader that drops them without a word. Each must also
    // come with bounds, as masks in a KRA file need not cover the canvas.
    std::size_t masked = 0;
    for (const auto& l : *layers) {
        if (!l.mask) continue;
        ++masked;
        EXPECT_TRUE(l.mask_bounds) << l.name;
    }
    EXPECT_EQ(masked, 4u);  // three paint layers and the group
    const auto ours = mesk::composite::composite_layers_parallel(*layers, 16, 12);
    const auto [worst, share] = worst_difference(ours, merged_image_of(path));
    std::printf("krita_masks.kra: largest difference %d, %.4f of the pixels more than 2 off\n", worst, share);
    EXPECT_LE(worst, 2);
}

TEST_F(KraFiles, ALayerInKritasGreyColourSpaceOpensWithItsPixels) {
    // One layer of a colour document converted to grey with alpha, stored
    // with two bytes a pixel.
    const fs::path path = fs::path(MESK_TEST_DATA_DIR) / "krita_gray_layer.kra";
    auto doc = kra::kra_import::open_kra_document(path);
    ASSERT_TRUE(doc) << doc.error();
    EXPECT_TRUE(doc->warnings.empty());
    ASSERT_EQ(doc->layers.size(), 3u);
    const auto& grey = doc->layers[1];
    ASSERT_EQ(grey.name, "Above right");
    // Pixels are packed with red in the low byte, so the three comparisons say that red, green and
    // blue are equal and not black, and the top byte that the pixel is opaque. The value is kept
    // to compare with the 16-bit file below.
    const std::uint32_t red = grey.get_pixel(9, 0);  // a grey of the red it was
    EXPECT_EQ(red >> 24, 255u);
    EXPECT_EQ(red & 0xFF, (red >> 8) & 0xFF);
    EXPECT_EQ(red & 0xFF, (red >> 16) & 0xFF);
    EXPECT_GT(red & 0xFF, 0u);
    EXPECT_EQ(grey.get_pixel(9, 8) >> 24, 0u);  // below it: transparent
    const auto ours = mesk::composite::composite_layers_parallel(doc->layers, 16, 12);
    const auto [worst, share] = worst_difference(ours, merged_image_of(path));
    EXPECT_LE(worst, 1) << share;

    // Sixteen-bit grey has four bytes a pixel, as 8-bit colour does: read by
    // its colour space, not as colour.
    const fs::path deep_path = fs::path(MESK_TEST_DATA_DIR) / "krita_gray16_layer.kra";
    auto deep = kra::kra_import::open_kra_document(deep_path);
    ASSERT_TRUE(deep) << deep.error();
    // The message after the check is built only when the check fails, that is when there is a
    // warning to show; calling front() on the empty list of a passing run never happens.
    EXPECT_TRUE(deep->warnings.empty()) << deep->warnings.front();
    ASSERT_EQ(deep->layers.size(), 3u);
    EXPECT_EQ(deep->layers[1].name, "Above right");
    EXPECT_EQ(deep->layers[1].get_pixel(9, 0), red);
    const auto deep_ours = mesk::composite::composite_layers_parallel(deep->layers, 16, 12);
    const auto [deep_worst, deep_share] = worst_difference(deep_ours, merged_image_of(deep_path));
    EXPECT_LE(deep_worst, 1) << deep_share;
}

TEST_F(KraFiles, LayersInKritasDeepAndFloatColourSpacesOpenAsKritaDrawsThem) {
    // Made by Krita (see data/README.md): side by side, one 8-pixel-wide band
    // each, layers converted to 16-bit grey, half and 32-bit float grey, half
    // and 32-bit float colour (linear light, as Krita makes them) and half
    // float colour with an sRGB profile, over nothing. Its merged image is
    // Krita's own rendering.
    const fs::path path = fs::path(MESK_TEST_DATA_DIR) / "krita_deep_layers.kra";
    const auto doc = kra::kra_import::open_kra_document(path);
    ASSERT_TRUE(doc) << doc.error();
    EXPECT_TRUE(doc->warnings.empty()) << doc->warnings.front();
    std::vector<std::string> names;
    for (const auto& l : doc->layers) names.push_back(l.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Grey 16", "Grey half", "Grey float", "Colour half", "Colour float",
                                               "Colour half sRGB"}));
    constexpr std::uint32_t W = 48, H = 8;
    const auto merged = merged_image_of(path);
    ASSERT_EQ(merged.size(), std::size_t{W} * H * 4);
    // The canvas is 48 pixels wide with six bands of 8, so layer k owns the columns where x / 8
    // equals k. Nothing lies under the layers and they do not overlap, so within its band a layer
    // can be compared directly with the merged image.
    for (std::size_t k = 0; k < doc->layers.size(); ++k) {
        const Layer& layer = doc->layers[k];
        int worst = 0, outside = 0;
        for (std::uint32_t y = 0; y < H; ++y)
            for (std::uint32_t x = 0; x < W; ++x) {
                const std::uint32_t px = layer.get_pixel(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
                // Outside its own band a layer must be fully transparent. The highest alpha found
                // there is kept, so one stray pixel is enough to fail.
                if (x / 8 != k) {
                    outside = std::max(outside, static_cast<int>(px >> 24));
                    continue;
                }
                const std::uint8_t* theirs = &merged[(static_cast<std::size_t>(y) * W + x) * 4];
                const int channels = theirs[3] == 0 ? 0 : 3;  // a transparent pixel has no colour
                worst = std::max(worst, std::abs(static_cast<int>(px >> 24) - theirs[3]));
                for (int c = 0; c < channels; ++c)
                    worst = std::max(worst, std::abs(static_cast<int>((px >> (8 * c)) & 0xFF) - theirs[c]));
            }
        EXPECT_LE(worst, 2) << layer.name;
        EXPECT_EQ(outside, 0) << layer.name;
    }
}

TEST_F(KraFiles, OnlyALayerInAColourSpaceNotReadOpensEmptyAndSaysWhy) {
    // Four bytes a pixel are half-float grey here and CMYK there, either of
    // which would pass for 8-bit colour: the grey is read as the linear light
    // Krita keeps in float spaces; the CMYK layer opens empty with a warning
    // naming it and its space.
    std::string planes(4 * 4096, '\0');
    // Tile data is stored plane by plane: the first byte of each of the 64 * 64 = 4096 pixels,
    // then the second, and so on. The halves are little-endian, so 0x38 in the second plane makes
    // the grey 0x3800, which is 0.5, and 0x3C in the fourth makes the alpha 0x3C00, which is 1.
    std::fill(planes.begin() + 4096, planes.begin() + 2 * 4096, '\x38');  // 0.5 as a half float
    std::fill(planes.begin() + 3 * 4096, planes.end(), '\x3C');           // 1.0
    // One uncompressed tile at the origin, with its length of 16384 bytes in the tile's header
    // line. The same bytes serve both layers, so just the colorspacename on the layer element can
    // make the difference in how they are read.
    const std::string tiles = "VERSION 2\nTILEWIDTH 64\nTILEHEIGHT 64\nPIXELSIZE 4\nDATA 1\n0,0,RAW," +
                              std::to_string(planes.size()) + "\n" + planes;
    const auto path = make_zip({{"maindoc.xml", maindoc("width=\"2\" height=\"2\"",
                                                        "<layer name=\"Ink\" filename=\"l1\" nodetype=\"paintlayer\" "
                                                        "colorspacename=\"CMYKA\"/>"
                                                        "<layer name=\"Grey\" filename=\"l2\" nodetype=\"paintlayer\" "
                                                        "colorspacename=\"GRAYAF16\"/>")},
                                {"d/layers/l1", tiles},
                                {"d/layers/l2", tiles}});
    const auto doc = kra::kra_import::open_kra_document(path);
    ASSERT_TRUE(doc) << doc.error();
    ASSERT_EQ(doc->layers.size(), 2u);
    EXPECT_EQ(doc->layers[0].name, "Grey");
    EXPECT_EQ(doc->layers[0].get_pixel(1, 1), 0xFFBCBCBCu);  // half of the light: 188 in sRGB
    EXPECT_EQ(doc->layers[1].name, "Ink");
    EXPECT_EQ(doc->layers[1].get_pixel(0, 0), 0u);
    ASSERT_EQ(doc->warnings.size(), 1u);
    EXPECT_NE(doc->warnings[0].find("'Ink'"), std::string::npos) << doc->warnings[0];
    EXPECT_NE(doc->warnings[0].find("CMYKA"), std::string::npos) << doc->warnings[0];
}

TEST_F(KraFiles, FilterLayersKritaWroteOpenWithTheirInvertAsItDrawsIt) {
    // Made by Krita 5.1 (see data/README.md): a paint layer, half of a row
    // see-through, under a visible Invert filter layer and, hidden, a Levels,
    // Threshold, Posterize, Per-channel (no transfers) and Gradient Map
    // (empty gradient) filter layer, each as Krita configures it at first.
    const fs::path path = fs::path(MESK_TEST_DATA_DIR) / "krita_filter_layers.kra";
    const auto r = kra::kra_import::open_kra_document(path);
    ASSERT_TRUE(r) << r.error();
    std::vector<std::string> names;
    for (const auto& l : r->layers) names.push_back(l.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Paint", "Invert"}));
    EXPECT_EQ(r->warnings, (std::vector<std::string>{
                               "filter layer 'Gradient map' was left out: KRA Gradient Map requires at least two "
                               "ordered RGB stops",
                               "filter layer 'Per-channel' was left out: Unsupported KRA perchannel layout with 0 "
                               "transfers",
                               "filter layer 'Posterize' was left out: Unsupported KRA adjustment filter 'posterize'",
                               "filter layer 'Threshold' was left out: Unsupported KRA adjustment filter 'threshold'",
                               "filter layer 'Levels' was left out: Unsupported KRA adjustment filter 'levels'",
                           }));
    // Invert is a curve from white down to black on every colour channel,
    // and draws exactly what Krita drew, the see-through pixels too.
    std::vector<std::uint8_t> down(256);
    // The table expected for Invert: 0 maps to 255, 1 to 254, and so on down to 0. The same table
    // is set for red, green and blue.
    for (int i = 0; i < 256; ++i) down[i] = static_cast<std::uint8_t>(255 - i);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(r->layers[1].adjustment,
              (mesk::protocol::Adjustment{mesk::protocol::adjustment::Curves{down, down, down}}));
    // The hidden filter layers were left out on reading, so the paint layer and the Invert are all
    // that is drawn. The comparison is for equal bytes, with no tolerance, also where the paint is
    // half transparent.
    const auto ours = mesk::composite::composite_layers_parallel(r->layers, 12, 4);
    const auto merged = merged_image_of(path);
    EXPECT_EQ(std::vector<std::uint8_t>(ours.begin(), ours.end()), merged);
}

TEST_F(KraFiles, MasksRoundTripAndAreStoredAsTheFormatKeepsThem) {
    Layer bg = paint(1, "bg", 8, 4, 0xFF204060u);
    Layer top = paint(2, "top", 8, 4, 0xFF0000FFu);
    // The bounds are top, left, bottom, right with the last two exclusive: rows 1 and 2, columns 2
    // to 4, which is 2 * 3 = 6 bytes and matches the list above. Outside them the mask has the
    // value 30, so the rest of the layer is faint and not hidden.
    top.mask = mesk::PixelBytes{0, 64, 128, 255, 255, 128};
    top.mask_bounds = mesk::protocol::MaskBounds{1, 2, 3, 5};
    top.mask_default_color = 30;
    Layer group = paint(3, "group", 8, 4, 0);
    group.layer_type = LayerType::Group;
    group.mask = mesk::PixelBytes(32, 0);
    for (std::size_t i = 0; i < 16; ++i) (*group.mask)[i] = 255;  // the top half
    group.mask_bounds = mesk::protocol::MaskBounds{0, 0, 4, 8};
    Layer child = paint(4, "child", 8, 4, 0x8000FF00u);
    child.parent_id = 3;
    const std::vector<Layer> layers{bg, top, child, group};
    const auto before = mesk::composite::composite_layers_parallel(layers, 8, 4);
    const fs::path path = dir_ / "masks.kra";
    ASSERT_TRUE(kra::kra_export::export_kra(layers, 8, 4, before, path));

    auto archive = kra::ZipReader::open_file(path);
    ASSERT_TRUE(archive);
    // The numbers in the entry names follow the order of writing and not the ids: the group has id
    // 3 but is the fourth layer, hence layer4_mask. The value outside the bounds of the second
    // layer's mask is kept in an entry of its own, ending in .defaultpixel.
    EXPECT_TRUE(archive->find_suffix("masks/layers/layer2_mask.pixelselection"));
    EXPECT_TRUE(archive->find_suffix("masks/layers/layer2_mask.pixelselection.defaultpixel"));
    EXPECT_TRUE(archive->find_suffix("masks/layers/layer4_mask.pixelselection"));
    auto doc = archive->read("maindoc.xml", 1 << 20);
    const std::string xml(doc->begin(), doc->end());
    EXPECT_NE(xml.find("<masks>"), std::string::npos);
    EXPECT_NE(xml.find("<mask name=\"Transparency Mask\" filename=\"layer2_mask\" nodetype=\"transparencymask\""),
              std::string::npos);
    EXPECT_NE(xml.find("filename=\"layer4_mask\""), std::string::npos);

    auto back = kra::kra_import::open_kra(path);
    ASSERT_TRUE(back) << back.error();
    ASSERT_EQ(back->size(), 4u);
    for (const auto& l : *back)
        if (l.name == "top" || l.name == "group") {
            EXPECT_TRUE(l.mask && l.mask_bounds) << l.name;
        }
    const auto after = mesk::composite::composite_layers_parallel(*back, 8, 4);
    // Both masks must act exactly as before, inside and outside their bounds, so not one byte of
    // the picture may change.
    EXPECT_EQ(worst_difference(before, after).first, 0);
}

// A style made in the Layer Style dialog reaches the archive's style library,
// and reading it back draws the same picture.
TEST_F(KraFiles, StylesMadeHereAreWrittenToTheStyleLibrary) {
    constexpr std::uint32_t W = 24, H = 16;
    Layer square = paint(1, "Square", W, H, 0);
    for (std::uint32_t y = 4; y < 10; ++y)
        for (std::uint32_t x = 4; x < 12; ++x) square.pixels[(y * W + x) * 4 + 3] = 255;
    // The shadow is set as a style and the layer's effects stay empty. After reading, the same
    // shadow is found among the effects, so the exporter has to take up both lists, and must not
    // write the shadow twice when a layer holds it in both.
    mesk::protocol::style::DropShadow shadow{};
    shadow.enabled = true;
    shadow.opacity = 0.75f;
    shadow.angle = 120.0f;
    shadow.distance = 4.0f;
    shadow.size = 2.0f;
    shadow.color = {0, 0, 0, 255};
    shadow.blend_mode = "Multiply";
    square.styles = {shadow};
    const std::vector<Layer> layers{square.clone()};
    const auto before = mesk::composite::composite_layers_parallel(layers, W, H);
    const fs::path path = dir_ / "styled.kra";
    ASSERT_TRUE(kra::kra_export::export_kra(layers, W, H, before, path));
    auto back = kra::kra_import::open_kra(path);
    ASSERT_TRUE(back) << back.error();
    ASSERT_EQ(back->size(), 1u);
    ASSERT_EQ((*back)[0].effects.size(), 1u);
    EXPECT_EQ((*back)[0].effects[0].kind(), mesk::protocol::EffectKind::DropShadow);
    EXPECT_EQ(mesk::composite::composite_layers_parallel(*back, W, H), before);
    // Read back, the layer carries the shadow as an effect and as a style; it
    // is written once.
    ASSERT_TRUE(kra::kra_export::export_kra(*back, W, H, before, path));
    auto again = kra::kra_import::open_kra(path);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ((*again)[0].effects.size(), 1u);
}

TEST_F(KraFiles, LayerStylesFromThePeersLibraryAttachAndRender) {
    const fs::path path = fs::path(MESK_TEST_DATA_DIR) / "krita_stroke_style.kra";
    auto layers = kra::kra_import::open_kra(path);
    ASSERT_TRUE(layers) << layers.error();
    ASSERT_EQ(layers->size(), 2u);
    const Layer& stroked = (*layers)[1];
    ASSERT_EQ(stroked.effects.size(), 1u);  // the id ends in a NUL in the library
    EXPECT_EQ(stroked.effects[0].kind(), mesk::protocol::EffectKind::Stroke);
    // The peer draws its 3 px stroke 2 px wide and ours is 3 px: every pixel the
    // peer paints in full stroke red is red in ours too.
    const auto ours = mesk::composite::composite_layers_parallel(*layers, 32, 20);
    const auto peer = merged_image_of(path);
    ASSERT_EQ(ours.size(), peer.size());
    std::size_t red = 0;
    for (std::size_t i = 0; i < peer.size(); i += 4) {
        // Looks just at pixels the peer painted in full red, which leaves out the smoothed edges
        // and the extra pixel of width in our stroke. At each of them ours must be within 2 in
        // every channel.
        if (!(peer[i] >= 253 && peer[i + 1] <= 2 && peer[i + 2] <= 2)) continue;
        ++red;
        for (int c = 0; c < 4; ++c) EXPECT_LE(std::abs(ours[i + c] - peer[i + c]), 2) << i / 4;
    }
    // Without this count the loop above would pass on a picture with no red at all, having
    // compared nothing.
    EXPECT_GT(red, 100u);
}

TEST_F(KraFiles, PatternOverlaysDrawThePatternTheLibraryCarries) {
    // The peer's library holds an 8 x 8 checker in its pattern section and a
    // style whose pattern overlay names it; its merged image is its rendering.
    const fs::path path = fs::path(MESK_TEST_DATA_DIR) / "krita_pattern_overlay.kra";
    auto read = kra::kra_import::open_kra_document(path);
    ASSERT_TRUE(read) << read.error();
    ASSERT_EQ(read->patterns.size(), 1u);
    const auto& checker = read->patterns[0];
    EXPECT_EQ(checker.name, "Checker");
    EXPECT_EQ(checker.width, 8u);
    EXPECT_EQ(checker.height, 8u);
    // Returns the pattern id of the first pattern overlay found on any layer, or an empty string
    // if there is none. The id must equal the one in the pattern list, as that is how the
    // compositor finds the pattern to draw.
    const auto named = [&](const std::vector<Layer>& layers) {
        for (const auto& l : layers)
            for (const auto& e : l.effects)
                if (const auto* p = std::get_if<mesk::protocol::effect::PatternOverlay>(&e)) return p->pattern_id;
        return std::string();
    };
    EXPECT_EQ(named(read->layers), checker.id);
    // The patterns are passed beside the layers, since a layer holds only an id. The exporter
    // further down takes the same list for the same reason.
    const auto ours = mesk::composite::composite_layers_parallel(read->layers, 72, 40, read->patterns);
    const auto peer = merged_image_of(path);
    ASSERT_EQ(ours.size(), peer.size());
    // The patterned square lies right of x = 36 (the gradient square left of it).
    for (std::size_t i = 0; i < peer.size(); ++i)
        if (i / 4 % 72 >= 36) {
            ASSERT_LE(std::abs(ours[i] - peer[i]), 1) << "pixel " << i / 4;
        }

    // Written again, the library carries the same pattern under the same id.
    const fs::path out = dir_ / "pattern.kra";
    ASSERT_TRUE(kra::kra_export::export_kra(read->layers, 72, 40, ours, out, read->patterns));
    auto again = kra::kra_import::open_kra_document(out);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->patterns, read->patterns);
    EXPECT_EQ(named(again->layers), checker.id);
    EXPECT_EQ(mesk::composite::composite_layers_parallel(again->layers, 72, 40, again->patterns), ours);
}

TEST_F(KraFiles, ClippingInheritAlphaCannotSayTravelsAsAMaskOfOurs) {
    // Bottom first: a white background; a green base in Multiply, half
    // transparent on its right and masked off on its left; a red band clipped
    // to it; a group holding a blue square; a yellow band clipped through the
    // group to the same base. Inherit alpha would draw neither band as we do.
    constexpr std::uint32_t W = 24, H = 16;
    const auto rect = [&](std::uint64_t id, std::string name, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
                          std::uint32_t y1, std::uint32_t rgba) {
        Layer l = paint(id, std::move(name), W, H, 0);
        for (std::uint32_t y = y0; y < y1; ++y)
            for (std::uint32_t x = x0; x < x1; ++x)
                for (int c = 0; c < 4; ++c) l.pixels[(y * W + x) * 4 + c] = static_cast<std::uint8_t>(rgba >> (8 * c));
        return l;
    };
    std::vector<Layer> layers;
    layers.push_back(paint(1, "Background", W, H, 0xFFFFFFFFu));
    layers.push_back(rect(2, "Base", 4, 2, 20, 14, 0xFF00C000u));
    // Changes the alpha of the base in columns 14 to 19 to 128 and leaves its colour alone.
    // Together with the mask, which hides columns 0 to 7, the base is opaque from 8 to 13 and half
    // transparent from 14 to 19, and both limits must carry over to the clipped bands.
    for (std::uint32_t y = 2; y < 14; ++y)
        for (std::uint32_t x = 14; x < 20; ++x) layers.back().pixels[(y * W + x) * 4 + 3] = 128;
    layers.back().blend_mode = mesk::blend::BlendMode::Multiply;
    layers.back().mask = mesk::PixelBytes(std::size_t{W} * H, 255);
    for (std::uint32_t y = 0; y < H; ++y)
        for (std::uint32_t x = 0; x < 8; ++x) (*layers.back().mask)[y * W + x] = 0;
    layers.back().mask_bounds =
        mesk::protocol::MaskBounds{0, 0, static_cast<std::int32_t>(H), static_cast<std::int32_t>(W)};
    layers.push_back(rect(3, "Red", 0, 4, W, 7, 0xFF0000FFu));
    layers.back().clipping_mask = true;
    layers.push_back(rect(4, "Square", 0, 0, 3, 3, 0xFFFF0000u));
    // The group with id 10 follows right after this layer. Yellow, above the group, is still
    // clipped to Base, because Base is the nearest layer below it at the same level that is
    // neither clipped nor a group.
    layers.back().parent_id = 10;
    Layer group = paint(10, "Group", W, H, 0);
    group.layer_type = LayerType::Group;
    layers.push_back(std::move(group));
    layers.push_back(rect(5, "Yellow", 0, 9, W, 12, 0xFF00FFFFu));
    layers.back().clipping_mask = true;
    const auto before = mesk::composite::composite_layers_parallel(layers, W, H);
    const fs::path path = dir_ / "clip.kra";
    ASSERT_TRUE(kra::kra_export::export_kra(layers, W, H, before, path));

    // Ours: the bands are clipped and carry no mask of their own.
    auto back = kra::kra_import::open_kra(path);
    ASSERT_TRUE(back) << back.error();
    ASSERT_EQ(back->size(), layers.size());
    for (std::size_t i = 0; i < layers.size(); ++i) {
        EXPECT_EQ((*back)[i].clipping_mask, layers[i].clipping_mask) << layers[i].name;
        // The masks written for Krita's sake must not turn up on the bands when our own attributes
        // are there to say that they are clipped; otherwise a second save would clip them twice.
        EXPECT_EQ((*back)[i].mask.has_value(), layers[i].mask.has_value()) << layers[i].name;
    }
    EXPECT_EQ(mesk::composite::composite_layers_parallel(*back, W, H), before);

    // Krita's reading, without our attributes: each band unclipped under a
    // mask of the base's alpha, which draws the same picture.
    auto archive = kra::ZipReader::open_file(path);
    ASSERT_TRUE(archive);
    Entries entries;
    for (const auto& name : archive->names()) {
        auto bytes = archive->read(name, 1 << 20);
        ASSERT_TRUE(bytes) << name;
        std::string text(bytes->begin(), bytes->end());
        if (name == "maindoc.xml")
            for (auto at = text.find(" mesk-"); at != std::string::npos; at = text.find(" mesk-"))
                text.erase(at, text.find('"', text.find('"', at) + 1) + 1 - at);
        entries.emplace_back(name, std::move(text));
    }
    auto krita = kra::kra_import::open_kra(make_zip(entries, "krita.kra"));
    ASSERT_TRUE(krita) << krita.error();
    // The number of layers is unchanged: the masks do the work here, and no group is added around
    // a base.
    ASSERT_EQ(krita->size(), layers.size());
    for (const auto& l : *krita) {
        if (l.name != "Red" && l.name != "Yellow") continue;
        EXPECT_FALSE(l.clipping_mask) << l.name;
        EXPECT_TRUE(l.mask.has_value()) << l.name;
    }
    const auto seen = mesk::composite::composite_layers_parallel(*krita, W, H);
    ASSERT_EQ(seen.size(), before.size());
    // The mask stores the base's alpha in whole steps of 1/255 and is then multiplied in, so a
    // channel may differ by 1.
    for (std::size_t i = 0; i < seen.size(); ++i) ASSERT_LE(std::abs(seen[i] - before[i]), 1) << "pixel " << i / 4;
}

TEST_F(KraFiles, InheritAlphaIsClippingWhereThePeerDrawsItSo) {
    // The peer's file has two inherit-alpha layers: one over the lowest layer
    // of its group, read as clipped; one high in the document over an opaque
    // background, where inherit alpha limits nothing, read unclipped. Its
    // merged image is its own rendering.
    const fs::path path = fs::path(MESK_TEST_DATA_DIR) / "krita_inherit_alpha.kra";
    auto layers = kra::kra_import::open_kra(path);
    ASSERT_TRUE(layers) << layers.error();
    ASSERT_EQ(layers->size(), 8u);
    for (const auto& l : *layers) {
        // The comparison works both ways: Clip must be clipped and each of the other seven must
        // not be, including the inherit-alpha layer over the opaque background.
        EXPECT_EQ(l.clipping_mask, l.name == "Clip") << l.name;
        EXPECT_EQ(l.fill_opacity, 1.0f) << l.name;
    }
    const auto ours = mesk::composite::composite_layers_parallel(*layers, 24, 16);
    const auto peer = merged_image_of(path);
    ASSERT_EQ(ours.size(), peer.size());
    for (std::size_t i = 0; i < peer.size(); ++i) ASSERT_LE(std::abs(ours[i] - peer[i]), 1) << "pixel " << i / 4;
}

TEST_F(KraFiles, ShapesWithoutAStrokeGainNoOutline) {
    // Elements that carry a fill and no stroke attribute have no outline
    // (SVG's default): read so, drawn so, and written back as stroke='none'.
    const fs::path path = fs::path(MESK_TEST_DATA_DIR) / "kra_unstroked.kra";
    auto layers = kra::kra_import::open_kra(path);
    ASSERT_TRUE(layers) << layers.error();
    ASSERT_EQ(layers->size(), 1u);
    const auto* vec = std::get_if<mesk::protocol::layer_data::Vector>(&(*layers)[0].data);
    ASSERT_TRUE(vec);
    ASSERT_FALSE(vec->shapes.empty());
    for (const auto& shape : vec->shapes)
        std::visit([](const auto& s) {
            // Not each kind of shape has an outline colour. The requires test is settled for each
            // kind at compile time, so kinds without the field are passed over and the rest must
            // have an outline of alpha 0.
            if constexpr (requires { s.color; }) {
                EXPECT_EQ(s.color[3], 0);
            }
        }, static_cast<const mesk::protocol::VectorShape::variant&>(shape));
    const std::string svg = kra::kra_export::shapes_to_svg(vec->shapes, 48, 32);
    EXPECT_EQ(svg.find("stroke-width"), std::string::npos) << svg;
    EXPECT_NE(svg.find("stroke='none'"), std::string::npos) << svg;
    const auto [before, back] = save_and_reopen(*layers, 48, 32, dir_ / "unstroked.kra");
    // Outside the red rectangle (canvas pixels 4..20 x 4..16) nothing is drawn.
    EXPECT_EQ(before[(3 * 48 + 10) * 4 + 3], 0);
    EXPECT_EQ(before[(10 * 48 + 3) * 4 + 3], 0);
    EXPECT_EQ(before[(10 * 48 + 10) * 4 + 0], 255);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_LE(worst_difference(before, mesk::composite::composite_layers_parallel(back, 48, 32)).first, 1);
}

TEST_F(KraFiles, ShapeOpacitiesSurviveTheRoundTrip) {
    namespace sh = mesk::protocol::shape;
    Layer bg = paint(1, "bg", 24, 12, 0xFFB575EEu);
    sh::Line line;
    line.x1 = 1; line.y1 = 3; line.x2 = 22; line.y2 = 3;
    line.stroke = 3;
    line.color = {170, 54, 96, 255};
    // Three kinds of transparency are in play: the line's own opacity, the separate alphas of the
    // rectangle's outline and fill, and the layer's opacity over both. Each must come back in the
    // field it came from and not be multiplied into another, or a later edit would start from
    // wrong values.
    line.opacity = 64.0f / 255.0f;
    sh::Rect rect;
    rect.x1 = 3; rect.y1 = 6; rect.x2 = 20; rect.y2 = 11;
    rect.stroke = 2;
    rect.color = {10, 20, 200, 160};
    rect.fill = true;
    rect.fill_color = {250, 250, 0, 100};
    Layer v = shape_layer(2, 24, 12, {line, rect});
    v.opacity = 0.8f;
    const auto [before, back] = save_and_reopen({bg, v}, 24, 12, dir_ / "shapes.kra");
    ASSERT_EQ(back.size(), 2u);
    const auto* list = back[1].data.shapes();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_NEAR(std::get<sh::Line>((*list)[0]).opacity, 64.0f / 255.0f, 1e-6f);
    EXPECT_EQ(std::get<sh::Rect>((*list)[1]).color[3], 160);
    EXPECT_EQ(std::get<sh::Rect>((*list)[1]).fill_color[3], 100);
    // Drawn again from its shapes, as the editor does, the layer looks as before.
    const std::vector<Layer> again{back[0], redrawn(back[1])};
    // The first picture was drawn from the original shapes and this one from the shapes in the
    // file, which takes the layer's saved pixels out of the comparison.
    EXPECT_LE(worst_difference(before, mesk::composite::composite_layers_parallel(again, 24, 12)).first, 2);
}

TEST_F(KraFiles, TurnedShapesRoundedCornersAndEllipsesSurviveTheRoundTrip) {
    // Angles are radians; each shape is turned about its box centre.
    namespace sh = mesk::protocol::shape;
    constexpr std::uint32_t W = 64, H = 48;
    sh::Line line;
    line.x1 = 4; line.y1 = 6; line.x2 = 40; line.y2 = 6;
    line.stroke = 3; line.color = {200, 30, 30, 255}; line.angle = 0.4f;
    sh::Rect rect;
    rect.x1 = 30; rect.y1 = 20; rect.x2 = 58; rect.y2 = 36;
    rect.stroke = 2; rect.color = {10, 20, 200, 255}; rect.fill = true; rect.fill_color = {250, 250, 0, 255};
    rect.radius = 5; rect.angle = -0.5f;
    sh::Circle ellipse;
    ellipse.x1 = 4; ellipse.y1 = 20; ellipse.x2 = 28; ellipse.y2 = 30;
    ellipse.stroke = 2; ellipse.color = {0, 120, 0, 255}; ellipse.angle = 1.0f;
    sh::Star star;  // written as the polygon of its turned outline
    star.x1 = 40; star.y1 = 2; star.x2 = 60; star.y2 = 18;
    star.stroke = 1; star.color = {0, 0, 0, 255}; star.fill = true; star.fill_color = {0, 0, 255, 255};
    star.angle = 0.6f;
    const Layer v = shape_layer(1, W, H, {line, rect, ellipse, star});
    const auto trip = save_and_reopen({v}, W, H, dir_ / "turned.kra");
    const auto& before = trip.before;
    ASSERT_EQ(trip.back.size(), 1u);
    const auto* list = trip.back[0].data.shapes();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 4u);
    const auto& l = std::get<sh::Line>((*list)[0]);
    EXPECT_NEAR(l.angle, 0.4f, 1e-5f);
    // The end points are compared before the turn, in the shape's own box. Position and angle
    // travel as separate values, so undoing the turn leaves only small rounding; a reader that
    // returned the turned end points with an angle of 0 would fail here.
    EXPECT_NEAR(l.x1, 4.0f, 1e-3f);
    EXPECT_NEAR(l.y2, 6.0f, 1e-3f);
    const auto& r = std::get<sh::Rect>((*list)[1]);
    EXPECT_NEAR(r.angle, -0.5f, 1e-5f);
    EXPECT_EQ(r.radius, 5.0f);
    EXPECT_NEAR(r.x1, 30.0f, 1e-3f);
    EXPECT_NEAR(r.y2, 36.0f, 1e-3f);
    const auto& e = std::get<sh::Circle>((*list)[2]);
    EXPECT_NEAR(e.angle, 1.0f, 1e-5f);
    EXPECT_NEAR(e.x2 - e.x1, 24.0f, 1e-3f);
    EXPECT_NEAR(e.y2 - e.y1, 10.0f, 1e-3f);
    // What another program draws from the written SVG, and what the editor
    // draws again from the shapes read back, cover what was drawn before.
    const auto mismatched = [&](std::span<const std::uint8_t> px) {
        std::size_t off = 0;
        for (std::size_t i = 3; i < before.size(); i += 4) off += std::abs(int(before[i]) - int(px[i])) > 128;
        return off;
    };
    // The SVG is made directly from the original shapes and drawn by the SVG rasteriser, in place
    // of another program. It is allowed 24 pixels, more than the 8 allowed when the editor's own
    // drawing is used on both sides.
    const std::string svg = kra::kra_export::shapes_to_svg(*v.data.shapes(), W, H);
    const auto drawn = kra::kra_import::rasterize_svg(
        std::span(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size()), W, H);
    ASSERT_TRUE(drawn) << drawn.error();
    EXPECT_LE(mismatched(*drawn), 24u) << svg;
    EXPECT_LE(mismatched(mesk::composite::composite_layers_parallel(std::vector{redrawn(trip.back[0])}, W, H)), 8u);
}

TEST_F(KraFiles, LinesKeepTheirEndsThroughTheRoundTrip) {
    // Thick lines with round, square and flat ends: the file says which ends
    // each has (other programs draw them so), and they come back as they were,
    // so the editor draws them as before.
    namespace sh = mesk::protocol::shape;
    using mesk::protocol::LineCap;
    constexpr std::uint32_t W = 64, H = 40;
    std::vector<mesk::protocol::VectorShape> lines;
    const LineCap caps[] = {LineCap::Round, LineCap::Square, LineCap::Flat};
    for (int i = 0; i < 3; ++i) {
        sh::Line line;
        line.x1 = 12;
        line.x2 = 52;
        // The lines lie at y = 8, 20 and 32. With a width of 8 they reach 4 pixels to each side
        // and do not touch.
        line.y1 = line.y2 = 8.0f + 12.0f * static_cast<float>(i);
        line.stroke = 8;
        line.color = {30, 30, 200, 255};
        line.cap_start = line.cap_end = caps[i];
        lines.emplace_back(line);
    }
    const auto trip = save_and_reopen({shape_layer(1, W, H, lines)}, W, H, dir_ / "lines.kra");
    ASSERT_EQ(trip.back.size(), 1u);
    const auto* list = trip.back[0].data.shapes();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const auto& line = std::get<sh::Line>((*list)[static_cast<std::size_t>(i)]);
        EXPECT_EQ(line.cap_start, caps[i]) << i;
        EXPECT_EQ(line.cap_end, caps[i]) << i;
    }
}

TEST_F(KraFiles, ArrowsComeBackAsTheyWereAndCylindersAsTheyAreDrawn) {
    // Lines with arrow ends, the arrow kind and a turned cylinder. The arrows
    // come back as the lines and arrows they were; the cylinder, which SVG has
    // no notion of, as the pieces it is drawn with.
    namespace sh = mesk::protocol::shape;
    constexpr std::uint32_t W = 128, H = 96;
    const auto drawn = mesk::kra::testing::arrows_and_cylinder();
    const auto trip = save_and_reopen({shape_layer(1, W, H, drawn)}, W, H, dir_ / "arrows.kra");
    const auto& before = trip.before;
    ASSERT_EQ(trip.back.size(), 1u);
    const auto* list = trip.back[0].data.shapes();
    ASSERT_TRUE(list);
    // The cylinder is the last of the drawn shapes and comes back as some number of pieces, so
    // only a lower bound is set: each shape before it must be there. The loops below then go by
    // position, four lines followed by two arrows.
    ASSERT_GE(list->size(), drawn.size() - 1);
    const auto near = [](const auto& got, const auto& want) {
        EXPECT_NEAR(got.x1, want.x1, 1e-3f);
        EXPECT_NEAR(got.y1, want.y1, 1e-3f);
        EXPECT_NEAR(got.x2, want.x2, 1e-3f);
        EXPECT_NEAR(got.y2, want.y2, 1e-3f);
        EXPECT_NEAR(got.angle, want.angle, 1e-5f);
        EXPECT_NEAR(got.stroke, want.stroke, 1e-4f);
        EXPECT_EQ(got.color, want.color);
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto* got = std::get_if<sh::Line>(&(*list)[i]);
        ASSERT_TRUE(got);
        const auto& want = std::get<sh::Line>(drawn[i]);
        near(*got, want);
        EXPECT_EQ(std::pair(got->cap_start, got->cap_end), std::pair(want.cap_start, want.cap_end));
    }
    for (std::size_t i = 4; i < 6; ++i) {
        SCOPED_TRACE(i);
        const auto* got = std::get_if<sh::Arrow>(&(*list)[i]);
        ASSERT_TRUE(got);
        const auto& want = std::get<sh::Arrow>(drawn[i]);
        near(*got, want);
        EXPECT_EQ(std::tuple(got->thick, got->fill), std::tuple(want.thick, want.fill));
        // The fill colour is compared only where the arrow is filled, as an unfilled one has
        // nothing in the file to bring it back from.
        if (want.fill) {
            EXPECT_EQ(got->fill_color, want.fill_color);
        }
    }
    const auto off = [&](std::span<const std::uint8_t> px) { return pixels_far_off(before, px); };
    // Once with the pixels stored for the layer, then with the layer drawn again from its shapes.
    // The second would catch a cylinder whose pieces were read wrongly though the saved pixels are
    // right.
    EXPECT_LE(off(mesk::composite::composite_layers_parallel(trip.back, W, H)), 4u);
    EXPECT_LE(off(mesk::composite::composite_layers_parallel(std::vector{redrawn(trip.back[0])}, W, H)), 4u)
        << "drawn again from the shapes read back";
}

TEST_F(KraFiles, TheShapeToolsFiguresAreWrittenAsTheyAreDrawn) {
    // The figures the shape tools make (SVG content fitted to a box): one
    // turned and flipped, one with a hole, one plain. Another program draws
    // them from the written SVG as the editor does, and the editor reads them
    // back as shapes that draw the same.
    constexpr std::uint32_t W = 72, H = 40;
    using mesk::kra::testing::figure;
    const Layer v = shape_layer(1, W, H,
                                {figure("star", 26, 4, 2, 34, 0.5f), figure("gear", 26, 4, 48, 34, 0.0f),
                                 figure("heart", 50, 4, 70, 34, 0.0f)});
    const auto trip = save_and_reopen({v}, W, H, dir_ / "figures.kra");
    const auto& before = trip.before;
    // Takes the worst of all four channels, not alpha alone: a hole filled in, or a figure drawn
    // in the wrong colour, shows even where the picture is opaque on both sides.
    const auto mismatched = [&](std::span<const std::uint8_t> px) {
        std::size_t off = 0;
        for (std::size_t i = 0; i < before.size(); i += 4) {
            int worst = 0;
            for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(before[i + c]) - int(px[i + c])));
            off += worst > 128 ? 1 : 0;
        }
        return off;
    };
    const std::string svg = kra::kra_export::shapes_to_svg(*v.data.shapes(), W, H);
    const auto drawn =
        kra::kra_import::rasterize_svg(std::span(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size()), W, H);
    ASSERT_TRUE(drawn) << drawn.error();
    EXPECT_LE(mismatched(*drawn), 16u) << svg;
    ASSERT_EQ(trip.back.size(), 1u);
    EXPECT_LE(mismatched(mesk::composite::composite_layers_parallel(trip.back, W, H)), 16u);
    ASSERT_TRUE(trip.back[0].data.shapes());
    // Each figure must remain one shape. The gear's outline and hole are two loops, and splitting
    // them into two shapes would give four here and fill the hole.
    ASSERT_EQ(trip.back[0].data.shapes()->size(), 3u) << "the star, the gear with its hole and the heart";
    EXPECT_LE(mismatched(mesk::composite::composite_layers_parallel(std::vector{redrawn(trip.back[0])}, W, H)), 16u)
        << "drawn again from the shapes read back";
}

TEST_F(KraFiles, ACustomFigureOfLoopsOverlappingTheSameWayComesBackAsAShape) {
    // A custom figure of two squares running the same way round and
    // overlapping: filled as one under the non-zero rule. It comes back as a
    // shape that draws as it did, also when drawn again after an edit.
    namespace sh = mesk::protocol::shape;
    constexpr std::uint32_t W = 64, H = 48;
    sh::SvgShape f;
    f.kind = "twin squares";
    // Two squares with sides of 0.6 overlap from 0.4 to 0.6 in both directions and run the same
    // way round. The non-zero rule fills the overlap; the even-odd rule would leave a hole there,
    // which the pixel checks below would count.
    f.svg =
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 1 1'><path d='M 0,0 L 0.6,0 L 0.6,0.6 L 0,0.6 Z "
        "M 0.4,0.4 L 1,0.4 L 1,1 L 0.4,1 Z'/></svg>";
    f.x1 = 8, f.y1 = 6, f.x2 = 56, f.y2 = 42;
    f.angle = 0.3f;
    f.stroke = 2, f.color = {0, 0, 0, 255}, f.fill = true, f.fill_color = {240, 120, 40, 255};
    const auto trip = save_and_reopen({shape_layer(1, W, H, {f})}, W, H, dir_ / "twins.kra");
    const auto& before = trip.before;
    ASSERT_EQ(trip.back.size(), 1u);
    const auto* list = trip.back[0].data.shapes();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    const auto* figure = std::get_if<sh::SvgShape>(&list->front());
    ASSERT_TRUE(figure);
    // Outline and fill have to come back as settings of the one figure, so that it can still be
    // edited as such. Its angle and box are checked through the drawing.
    EXPECT_EQ(std::tuple(figure->fill, figure->fill_color, figure->color, figure->stroke),
              std::tuple(f.fill, f.fill_color, f.color, f.stroke));
    const auto off = [&](std::span<const std::uint8_t> px) { return pixels_far_off(before, px); };
    EXPECT_LE(off(mesk::composite::composite_layers_parallel(trip.back, W, H)), 4u);
    EXPECT_LE(off(mesk::composite::composite_layers_parallel(std::vector{redrawn(trip.back[0])}, W, H)), 4u)
        << "drawn again from the shape read back";
}

TEST_F(KraFiles, ShapeLayersKeepTheirPlaceAtTheDeclaredResolution) {
    // The SVG's size in points at the document's resolution: a reader that
    // places shapes by that size (points to pixels at the declared
    // resolution) puts them on the canvas pixels, and ours reads them back.
    namespace sh = mesk::protocol::shape;
    constexpr std::uint32_t W = 64, H = 48;
    // The same rectangle is saved at three resolutions. At 72 ppi a point is a pixel, so a mistake
    // in the conversion would not show; 100 and 300 are there to reveal it.
    for (const float ppi : {72.0f, 100.0f, 300.0f}) {
        SCOPED_TRACE(testing::Message() << ppi << " ppi");
        sh::Rect rect;
        rect.x1 = 6; rect.y1 = 6; rect.x2 = 30; rect.y2 = 40;
        rect.fill = true; rect.fill_color = {20, 40, 220, 255};
        const std::vector<Layer> layers{shape_layer(1, W, H, {rect})};
        const auto before = mesk::composite::composite_layers_parallel(layers, W, H);
        const fs::path path = dir_ / "shapes.kra";
        ASSERT_TRUE(kra::kra_export::export_kra(layers, W, H, before, path, {}, ppi));
        auto zip = kra::ZipReader::open_file(path);
        ASSERT_TRUE(zip) << zip.error();
        const std::string* entry = zip->find_suffix(".shapelayer/content.svg");
        ASSERT_TRUE(entry);
        const auto svg = zip->read(*entry, 1 << 20);
        ASSERT_TRUE(svg);
        const std::string text(svg->begin(), svg->end());
        // Skips the seven characters of width=' and takes the number up to the unit. A canvas of
        // 64 pixels at 300 ppi is written as 64 * 72 / 300 = 15.36 points, and the check turns
        // this back into 64.
        const auto width_at = text.find("width='") + 7;
        const float points = std::stof(text.substr(width_at, text.find("pt'", width_at) - width_at));
        EXPECT_NEAR(points * ppi / 72.0f, static_cast<float>(W), 1e-3f) << text;
        auto doc = kra::kra_import::open_kra_document(path);
        ASSERT_TRUE(doc) << doc.error();
        EXPECT_EQ(doc->resolution_ppi, ppi);
        const auto* list = doc->layers.at(0).data.shapes();
        ASSERT_TRUE(list);
        ASSERT_EQ(list->size(), 1u);
        const auto& back = std::get<sh::Rect>((*list)[0]);
        EXPECT_EQ((std::array{back.x1, back.y1, back.x2, back.y2}), (std::array{6.0f, 6.0f, 30.0f, 40.0f}));
        // The layer's own pixels, drawn from the SVG, are where they were
        // (the point size rounds: an edge may shift by a fraction of a pixel).
        std::size_t off = 0;
        const auto& px = doc->layers[0].pixels;
        for (std::size_t i = 3; i < before.size(); i += 4) off += std::abs(int(before[i]) - int(px[i])) > 128;
        std::printf("%g ppi: %zu pixels off\n", static_cast<double>(ppi), off);
        // The rectangle is 40 - 6 = 34 pixels high, so this allows one of its upright edges to be
        // a pixel off along its whole length, and no more.
        EXPECT_LE(off, 34u);
    }
}

// Walks through the bytes of the embedded ICC profile to its green tone curve. The curve matters
// because a profile with a straight line in its place would have other programs show the colours
// too light or too dark.
TEST(KraProfile, TheBuiltInProfileCarriesTheSrgbToneCurve) {
    const auto& icc = kra::kra_export::builtin_profile();
    // ICC profiles store their numbers with the high byte first, so four bytes are put together by
    // hand and the result does not depend on the machine.
    auto be32 = [&](std::size_t at) {
        return std::uint32_t{icc[at]} << 24 | std::uint32_t{icc[at + 1]} << 16 | std::uint32_t{icc[at + 2]} << 8 | icc[at + 3];
    };
    ASSERT_GE(icc.size(), 132u);
    // The header takes 128 bytes and starts with the size of the whole profile. The number of tags
    // follows at 128, and from 132 on each tag has 12 bytes: its signature, its offset and its
    // length. The size check before this makes sure that these fixed positions exist.
    EXPECT_EQ(be32(0), icc.size());
    bool found = false;
    for (std::uint32_t t = 0; t < be32(128); ++t) {
        const std::size_t e = 132 + 12 * t;
        if (std::string(icc.begin() + e, icc.begin() + e + 4) != "gTRC") continue;
        const std::size_t at = be32(e + 4);
        ASSERT_EQ(std::string(icc.begin() + at, icc.begin() + at + 4), "curv");
        const std::uint32_t n = be32(at + 8);
        ASSERT_GT(n, 255u);
        // Half the encoded range is about 21.4% linear light, not 50%.
        const std::size_t mid = at + 12 + 2 * (n / 2);
        const double v = (icc[mid] << 8 | icc[mid + 1]) / 65535.0;
        EXPECT_NEAR(v, 0.214, 0.01);
        found = true;
    }
    // A profile without a green curve would pass through the loop without a single check, so
    // finding it is a condition of its own.
    EXPECT_TRUE(found);
}
