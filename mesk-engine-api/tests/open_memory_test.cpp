// Small files that declare huge canvases open through the engine's whole road
// (reader, adoption, tiles, first composite) costing what their pixels hold,
// not what their headers declare; past the process's memory budget an open
// is refused with its sizes and nothing is made.
#include "engine_fixture.hpp"


#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "hostile_seed.hpp"
#include "kra_archive.hpp"
#include "mesk/io/codec.hpp"
#include "mesk/support/large_buffer.hpp"
#include "mesk/support/memory.hpp"
#include "mesk/support/pixel_bytes.hpp"
#include "resident_memory.hpp"

namespace mesk::engine_api {
namespace {

namespace fs = std::filesystem;
using Raw = std::vector<std::uint8_t>;

void be16(Raw& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
void be32(Raw& b, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}
void text(Raw& b, std::string_view s) { b.insert(b.end(), s.begin(), s.end()); }

// A PSD of `side` x `side` pixels with one layer over an empty rectangle and
// no composite image.
Raw psd_with_one_empty_layer(std::uint32_t side) {
    Raw b;
    text(b, "8BPS");
    be16(b, 1);
    b.insert(b.end(), 6, 0);
    be16(b, 3);  // channels
    be32(b, side);
    be32(b, side);
    be16(b, 8);
    be16(b, 3);  // RGB
    be32(b, 0);  // colour mode data
    be32(b, 0);  // image resources
    Raw info;
    be16(info, 1);  // one layer
    info.insert(info.end(), 16, 0);  // top, left, bottom, right: nothing
    be16(info, 4);
    for (const std::int16_t id : {-1, 0, 1, 2}) {
        be16(info, static_cast<std::uint16_t>(id));
        be32(info, 2);  // just the compression code
    }
    text(info, "8BIMnorm");
    info.insert(info.end(), {255, 0, 0, 0});
    be32(info, 12);  // extra data: no mask, no blending ranges, the name
    be32(info, 0);
    be32(info, 0);
    info.insert(info.end(), {3, 'L', 'y', 'r'});
    for (int c = 0; c < 4; ++c) be16(info, 0);  // raw, no samples
    Raw section;
    be32(section, static_cast<std::uint32_t>(info.size()));
    section.insert(section.end(), info.begin(), info.end());
    be32(section, 0);  // global mask
    be32(b, static_cast<std::uint32_t>(section.size()));
    b.insert(b.end(), section.begin(), section.end());
    be16(b, 1);  // RLE composite without data
    return b;
}

Raw kra(const std::vector<std::pair<std::string, std::string>>& entries) { return mesk::testing::kra_archive(entries); }

std::string maindoc(std::uint32_t side, const std::string& layers) {
    return "<?xml version=\"1.0\"?><DOC><IMAGE width=\"" + std::to_string(side) + "\" height=\"" +
           std::to_string(side) + "\" colorspacename=\"RGBA\"><layers>" + layers + "</layers></IMAGE></DOC>";
}

const std::string kNoTiles = "VERSION 2\nTILEWIDTH 64\nTILEHEIGHT 64\nPIXELSIZE 4\nDATA 0\n";

Raw kra_empty_paint_layers(int count, std::uint32_t side) {
    std::string layers;
    std::vector<std::pair<std::string, std::string>> entries{{"maindoc.xml", ""}};
    for (int i = 0; i < count; ++i) {
        layers += "<layer nodetype=\"paintlayer\" filename=\"l" + std::to_string(i) + "\" name=\"Empty " +
                  std::to_string(i) + "\"/>";
        entries.emplace_back("d/layers/l" + std::to_string(i), kNoTiles);
    }
    entries.front().second = maindoc(side, layers);
    return kra(entries);
}

Raw kra_small_shape(std::uint32_t side) {
    return kra({{"maindoc.xml", maindoc(side, "<layer nodetype=\"shapelayer\" filename=\"s\" name=\"Rect\"/>")},
                {"d/layers/s.shapelayer/content.svg",
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(side) + "\" height=\"" +
                     std::to_string(side) + "\"><rect x=\"100\" y=\"100\" width=\"20\" height=\"20\" " +
                     "fill=\"#ff0000\"/></svg>"}});
}

// A lossless WebP of one opaque colour: its 8 x 8 picture, declared as
// width x height (one colour costs no bits per pixel, so it decodes whole).
Raw webp_one_colour(std::uint32_t width, std::uint32_t height) {
    Raw rgba(8 * 8 * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = 30, rgba[i + 1] = 90, rgba[i + 2] = 200, rgba[i + 3] = 255;
    auto file = io::encode_picture(rgba.data(), 8, 8, io::ImageFormat::WebP);
    EXPECT_TRUE(file);
    Raw b = file ? *file : Raw{};
    const auto at = std::search(b.begin(), b.end(), std::begin("VP8L"), std::end("VP8L") - 1);
    EXPECT_NE(at, b.end());
    const std::size_t bits_at = static_cast<std::size_t>(at - b.begin()) + 9;
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= std::uint32_t{b[bits_at + i]} << (8 * i);
    bits = (bits & ~0x0fffffffu) | (width - 1) | ((height - 1) << 14);
    for (int i = 0; i < 4; ++i) b[bits_at + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    return b;
}

fs::path write_file(const std::string& name, const Raw& bytes) {
    const fs::path p = testing::scratch_home() / name;
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
    return p;
}

struct Opened {
    std::expected<std::vector<std::string>, std::string> result;
    std::int64_t touched = 0;
};

// The engine's open of the file and its first composite, with the growth of
// the process's peak resident memory.
Opened open_watched(Engine& engine, const fs::path& path) {
    EXPECT_TRUE(resident_memory::start());
    Opened o{engine.open_file(path)};
    if (o.result) (void)engine.render_composite_region();
    o.touched = resident_memory::peak_growth();
    return o;
}

constexpr std::int64_t kMiB = std::int64_t{1} << 20;

TEST(OpenMemory, EmptyCanvasesOpenWithoutTouchingWhatTheyDeclare) {
    const struct {
        const char* name;
        std::function<Raw()> make;
        std::size_t most_bytes;  // the file stays a few hundred bytes
        std::uint32_t side;
        std::size_t layers;
    } cases[] = {
        {"empty-layer-20000.psd", [] { return psd_with_one_empty_layer(20000); }, 160, 20000, 1},
        {"empty-paint-layer-20000.kra", [] { return kra_empty_paint_layers(1, 20000); }, 700, 20000, 1},
        {"rect-shape-on-16000.kra", [] { return kra_small_shape(16000); }, 800, 16000, 1},
        {"eleven-empty-8192.kra", [] { return kra_empty_paint_layers(11, 8192); }, 2600, 8192, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Raw file = c.make();
        EXPECT_LE(file.size(), c.most_bytes);
        mesk::testing::keep_seed("fuzz/corpus", c.name, file);
        Engine engine = testing::make_engine(1, 1);
        const Opened o = open_watched(engine, write_file(c.name, file));
        ASSERT_TRUE(o.result) << o.result.error();
        EXPECT_EQ(engine.document.width, c.side);
        EXPECT_EQ(engine.document.height, c.side);
        EXPECT_EQ(engine.document.layers.size(), c.layers);
        // Declared: 256 MiB to 1.5 GiB a layer. Drawn: nothing, or 20 x 20 pixels.
        EXPECT_LT(o.touched, 100 * kMiB);
        std::uint64_t drawn = 0;
        for (const auto& l : engine.document.layers) drawn += pixel_pages::used_bytes(l.pixels.data(), l.pixels.size());
        EXPECT_LT(drawn, std::uint64_t{1} << 20);

        // An undoable step and its undo copy and compare what the layer
        // holds, not its size.
        ASSERT_TRUE(resident_memory::start());
        auto& layer = engine.document.layers[0];
        Bytes before = layer.pixels;
        for (std::int32_t y = 0; y < 16; ++y)
            for (std::int32_t x = 0; x < 16; ++x) layer.put_pixel(x, y, 0xFF2040C0u);
        engine.document.record_pixel_edit(0, std::move(before), std::nullopt, "Touch");
        EXPECT_TRUE(engine.undo());
        EXPECT_EQ(engine.document.layers[0].get_pixel(3, 3), 0u);
        EXPECT_TRUE(engine.redo());
        EXPECT_EQ(engine.document.layers[0].get_pixel(3, 3), 0xFF2040C0u);
        EXPECT_LT(resident_memory::peak_growth(), 100 * kMiB);
    }
}

TEST(OpenMemory, AOneColourPictureOpensAtTheCostOfItsPixels) {
    // 7432 x 9222 opaque pixels (274 MB) in a few dozen bytes: a real picture,
    // which costs its layer and the composite; no other copy of it (no undo
    // step of the open, no tiles).
    const Raw file = webp_one_colour(7432, 9222);
    EXPECT_LE(file.size(), 64u);
    mesk::testing::keep_seed("fuzz/corpus", "one-colour-7432x9222.webp", file);
    Engine engine = testing::make_engine(1, 1);
    const Opened o = open_watched(engine, write_file("one-colour.webp", file));
    ASSERT_TRUE(o.result) << o.result.error();
    const std::int64_t pixels = std::int64_t{7432} * 9222 * 4;
    EXPECT_EQ(engine.document.layers.at(0).pixels.size(), static_cast<std::size_t>(pixels));
    EXPECT_LT(o.touched, 2 * pixels + 100 * kMiB + resident_memory::sanitizer_share(2 * pixels));
}

// A short stroke on each of ten empty 4096 x 4096 layers (640 MiB of
// pixels), and the undo of each stroke: the layers, the stroke's working copies, the
// composite and the undo steps take pages where the strokes went, never a
// 2 MiB page for a few written bytes nor a whole canvas cleared (they grew
// the process by 246 MiB so; about 60 MiB now).
TEST(OpenMemory, StrokesOnEmptyLayersCostThePlacesTheyTouch) {
    Engine e = testing::make_engine(4096, 4096);
    for (int i = 1; i < 10; ++i) e.add_layer("Layer " + std::to_string(i));
    e.pre_tile_all_layers();
    (void)e.render_composite_region();
    e.brush.brush_type = 0;
    e.brush.size = 64.0f;
    e.set_brush_color(0xFF3060C0u);
    ASSERT_TRUE(resident_memory::start());
    for (std::size_t i = 0; i < e.document.layers.size(); ++i) {
        const std::uint64_t id = e.document.layers[i].id;
        const float y = 300.0f + 300.0f * static_cast<float>(i);
        e.begin_stroke(id, 200.0f, y);
        for (int k = 1; k <= 60; ++k) e.stroke_to(id, 200.0f + 10.0f * static_cast<float>(k), y, 1.0f);
        e.end_stroke_async(id);
        e.apply_all_finished_strokes();
        (void)e.render_composite_region();
    }
    ASSERT_EQ(e.document.layers[9].get_pixel(500, 3000), 0xFF3060C0u);
    // The ten strokes undone; the layers they were painted on stay.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(e.undo());
    (void)e.render_composite_region();
    ASSERT_EQ(e.document.layers.size(), 10u);
    EXPECT_EQ(e.document.layers[9].get_pixel(500, 3000), 0u);
    EXPECT_LT(resident_memory::peak_growth(), 96 * kMiB + resident_memory::sanitizer_share(96 * kMiB));
}

TEST(OpenMemory, AnOpenPastTheBudgetIsRefusedWithItsSizesAndMakesNothing) {
    auto& account = memory::Account::process();
    const std::uint64_t before = account.limit();
    // Room for the empty layers, none for a picture of 274 MB.
    account.set_limit(memory::resident_bytes() + (64ULL << 20));
    Engine engine = testing::make_engine(1, 1);
    ASSERT_TRUE(resident_memory::start());
    const auto refused = engine.open_file(write_file("too-large.webp", webp_one_colour(7432, 9222)));
    const std::int64_t touched = resident_memory::peak_growth();
    account.set_limit(before);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("7432 × 9222 pixels need 261 MiB"), std::string::npos) << refused.error();
    EXPECT_LT(touched, 32 * kMiB);

    // Room for the picture's layer but not for its composite as well: the
    // composite is booked before it is made, and the open leaves no layer.
    // Buffers kept for reuse are let go first: the picture's layer must count
    // as memory the open takes.
    large_buffer::trim();
    account.set_limit(memory::resident_bytes() + (400ULL << 20));
    Engine other = testing::make_engine(1, 1);
    const auto composite = other.open_file(write_file("too-large.webp", webp_one_colour(7432, 9222)));
    account.set_limit(before);
    ASSERT_FALSE(composite);
    EXPECT_TRUE(composite.error().starts_with("The composites of 7432 × 9222 pixels in 1 layers need 261 MiB;"))
        << composite.error();
    EXPECT_TRUE(other.document.layers.empty());
}

}  // namespace
}  // namespace mesk::engine_api

namespace mesk::engine_api {
namespace {

// Image Size, Canvas Size, rotate and flip give every layer a new buffer,
// written whole even where the layer is empty. Past the memory budget they
// are refused before any buffer is made, with the sizes, and change nothing.
TEST(OpenMemory, WholeDocumentTransformsPastTheBudgetAreRefusedAndChangeNothing) {
    struct Case {
        const char* name;
        std::function<std::expected<bool, std::string>(Engine&)> run;
        const char* sizes;
    };
    const Case cases[] = {
        {"image size", [](Engine& e) { return e.resize_image(4000, 3000, 0, 72.0f); }, "4000 × 3000 pixels need"},
        {"canvas size",
         [](Engine& e) -> std::expected<bool, std::string> {
             e.resize_canvas(4000, 3000);
             return e.document.width == 4000;
         },
         nullptr},
        {"rotate", [](Engine& e) { return e.rotate_90_clockwise(); }, "2000 × 3000 pixels need"},
        {"flip", [](Engine& e) { return e.flip_horizontal(); }, "3000 × 2000 pixels need"},
    };
    auto& account = memory::Account::process();
    const std::uint64_t before = account.limit();
    for (const Case& c : cases) {
        // Four empty layers of 23 MiB each: they cost nothing until a
        // transform writes them.
        Engine e = testing::make_engine(3000, 2000);
        for (int i = 0; i < 3; ++i) e.add_layer("layer");
        const std::size_t entries = e.document.history.size();
        large_buffer::trim();
        account.set_limit(memory::resident_bytes() + (32ULL << 20));
        ASSERT_TRUE(resident_memory::start());
        const auto result = c.run(e);
        const std::int64_t touched = resident_memory::peak_growth();
        account.set_limit(before);
        if (c.sizes) {
            ASSERT_FALSE(result) << c.name;
            EXPECT_NE(result.error().find(c.sizes), std::string::npos) << c.name << ": " << result.error();
        } else {
            EXPECT_FALSE(result.value_or(true)) << c.name;
        }
        EXPECT_EQ(e.document.width, 3000u) << c.name;
        EXPECT_EQ(e.document.height, 2000u) << c.name;
        EXPECT_EQ(e.document.history.size(), entries) << c.name;
        EXPECT_LT(touched, 16 * kMiB) << c.name;
    }
}

}  // namespace
}  // namespace mesk::engine_api
