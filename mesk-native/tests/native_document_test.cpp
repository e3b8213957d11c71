/*
 * Checks how MESK documents are written and read back, from files on disk down to single zlib
 * streams. One kind of test fills a document in memory, encodes or saves it and compares what
 * returns. The other builds a file by hand from JSON text and a binary area, so that lengths,
 * offsets and streams can be made wrong one at a time. Offsets in the header count from the first
 * byte after the header, not from the start of the file. Many tests compare whole error texts, so
 * rewording a message or changing which check comes first shows up here.
 */
#include "mesk/native/native_document.hpp"

#include <gtest/gtest.h>
#include <fmt/format.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "budget_text.hpp"
#include "mesk/native/header.hpp"
#include "mesk/support/files.hpp"
#include "mesk/support/log.hpp"
#include "mesk/support/progress.hpp"
#include "save_checks.hpp"

namespace fs = std::filesystem;
namespace native = mesk::native;
namespace p = mesk::protocol;

namespace {

// The name and process id keep tests and parallel runs out of each other's directories. Whatever
// an earlier run left is removed first, so the directory starts empty, which SavesAreAtomic needs
// when it counts entries. The caller removes it at the end; a failed ASSERT returns before that
// and leaves it behind.
fs::path scratch(const char* name) {
    auto dir = fs::temp_directory_path() / fmt::format("mesk-native-{}-{}", name, ::getpid());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::vector<std::uint8_t> zlib(const std::vector<std::uint8_t>& raw) {
    // compress2 takes n as the room in the buffer and sets it to the bytes written. Starting from
    // compressBound, the worst case for this input, means it cannot run out of room; the resize
    // below then cuts the unused tail, so size() is the exact stream length that tests put in
    // pixel_len.
    uLongf n = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> out(n);
    EXPECT_EQ(compress2(out.data(), &n, raw.data(), static_cast<uLong>(raw.size()), 6), Z_OK);
    out.resize(n);
    return out;
}

// Writes the 12 fixed bytes (magic, version, header length), then the header, then the area.
// header_len replaces just the length that is written, not the header itself, so a file can claim
// more header than it holds.
std::vector<std::uint8_t> make_file(std::uint32_t version, std::string_view header, const std::vector<std::uint8_t>& area,
                                    std::optional<std::uint32_t> header_len = std::nullopt) {
    std::vector<std::uint8_t> f = {'M', 'E', 'S', 'K'};
    const std::uint32_t h = header_len.value_or(static_cast<std::uint32_t>(header.size()));
    // Both numbers go out low byte first whatever the machine's own order: version 4 becomes 4, 0,
    // 0, 0, and a header of 86 bytes becomes 86, 0, 0, 0.
    for (std::uint32_t v : {version, h})
        for (int i = 0; i < 4; ++i) f.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    f.insert(f.end(), header.begin(), header.end());
    f.insert(f.end(), area.begin(), area.end());
    return f;
}

// Turns success into the text "ok", so one table can hold files that open beside files that fail.
std::string load_error(const std::vector<std::uint8_t>& file, const native::NativeLoadLimits& limits = {}) {
    auto d = native::decode_native_document(file, limits);
    return d ? "ok" : d.error();
}

// One layer record with a given body for the keys after the required ones.
std::string layer_json(std::uint32_t w, std::uint32_t h, std::uint64_t off, std::uint64_t len, const std::string& more = "") {
    // `more` goes in just before the closing brace, so it must bring its own leading comma. It can
    // add optional keys such as a mask, or repeat a required key to provoke the duplicate field
    // error. Doubled braces are fmt's escape for single ones.
    return fmt::format(R"({{"id":1,"name":"L","layer_type":"Raster","data":"Raster","width":{},"height":{},"visible":true,)"
                       R"("opacity":1,"blend_mode":"Normal","locked":false,"styles":[],"clipping_mask":false,)"
                       R"("collapsed":false,"pixel_offset":{},"pixel_len":{}{}}})",
                       w, h, off, len, more);
}

// The default `more` marks the buffers as zlib streams. A caller that passes its own text replaces
// that, so it must repeat the compression key or its buffers are read as raw bytes.
std::string doc_json(const std::string& layers, const std::string& more = R"(,"pixel_compression":"zlib")") {
    return R"({"name":"d","canvas_width":4,"canvas_height":4,"layers":[)" + layers + "]" + more + "}";
}

// Pixels follow a pattern shifted by the id, so layers with different small ids hold different
// bytes and a mix-up between them shows. Layer 11 at 3 x 2 gets 24 bytes starting 11, 18, 25, each
// sum cut to its low 8 bits. A width or height of 0 gives no pixels.
p::Layer raster(std::uint64_t id, std::uint32_t w, std::uint32_t h) {
    p::Layer l;
    l.id = id;
    l.name = fmt::format("Layer {}", id);
    l.width = w;
    l.height = h;
    // Widening w first makes the whole product std::size_t; in 32 bits it could wrap for large
    // sides.
    l.pixels.resize(std::size_t{w} * h * 4, 0);
    for (std::size_t i = 0; i < l.pixels.size(); ++i) l.pixels[i] = static_cast<std::uint8_t>(i * 7 + id);
    return l;
}

// Builds the document the round trip tests use. Neighbouring fields mostly get different values,
// so a field that is dropped or swapped with another is noticed. A new layer field needs a value
// here and a line in expect_same_layer before SaveAndLoadKeepEveryField can cover it.
native::NativeDocument rich_document() {
    namespace s = p::shape;
    const p::Color black{0, 0, 0, 255}, red{255, 0, 0, 128};
    native::NativeDocument d;
    d.name = "Poster — draft";
    d.canvas_width = 3;
    d.canvas_height = 2;
    d.resolution_ppi = 300;
    d.bits_per_channel = 1;
    d.color_mode = 2;
    d.palette = {{0, 0, 0}, {255, 128, 1}};

    auto group = raster(10, 0, 0);
    group.layer_type = p::LayerType::Group;
    group.blend_mode = mesk::blend::BlendMode::PassThrough;
    group.collapsed = true;

    auto paint = raster(11, 3, 2);
    paint.parent_id = 10;
    paint.opacity = 0.5f;
    paint.fill_opacity = 0.25f;
    paint.blend_mode = mesk::blend::BlendMode::Multiply;
    paint.locked = true;
    paint.clipping_mask = true;
    paint.mask = mesk::PixelBytes{0, 64, 128, 255};
    // The bounds span -1 to 1 and -2 to 0, so the mask is 2 x 2 and has four bytes. The negative
    // values check that the sign survives the header.
    paint.mask_bounds = p::MaskBounds{-1, -2, 1, 0};
    paint.mask_default_color = 255;
    paint.heightmap = mesk::PixelBytes{1, 2, 3, 4, 5, 6};
    // Six zero bytes are a map that is present, one byte for each of the 3 x 2 pixels. It must
    // come back as six zeros and not as an absent map.
    paint.wetness_map = mesk::PixelBytes(6, 0);
    paint.impasto_depth = 2.5f;
    paint.impasto_angle = 30;
    paint.impasto_altitude = 60;
    // This value is above 4294967295, so a reader or writer that squeezed it into 32 bits would
    // change it.
    paint.wetness_updated_unix_ms = 1765000000123;
    paint.drying_half_life_secs = 90;
    paint.curve_points = {{0, 0}, {128, 200}, {255, 255}};
    paint.adjustment_raw = p::AdjustmentRaw{{'c', 'u', 'r', 'v'}, {9, 8, 7}};
    paint.styles = {p::style::DropShadow{true, 75, 120, 5, 0, 5, black, "multiply"},
                    p::style::BevelEmboss{true, 1, 2, 3, 4, 5, 6, "Up", "Emboss", "Smooth", 7, "screen", red, "multiply",
                                          black, "Cone"}};
    paint.effects = {
        p::effect::OuterGlow{true, "screen", red, 1, 2, 3, 4, p::ContourCurve{{{0, 0}, {1, 0.5f}}}},
        p::effect::GradientOverlay{true, "normal", 1, 90, 100,
                                   p::GradientDef{{{0, red}, {4096, black}}, {{0, 255}}, 50, 90, 100, 1}},
        p::effect::Stroke{true, p::StrokePosition::Outside, p::StrokeFillType::Color, "normal", 1, 3, red},
    };

    auto vec = raster(12, 3, 2);
    vec.layer_type = p::LayerType::Vector;
    // Holds one of each shape kind used here, some filled in and some left at their defaults,
    // since both must survive. The SVG text contains quotes, which the JSON header has to escape.
    std::vector<p::VectorShape> shapes = {
        s::Line{"l", 0, 0, 3, 2, 1, black, 0, p::LineCap::Arrow, p::LineCap::Flat, 1, 1},
        s::Rect{"", 0, 0, 3, 2, 1, black, red, true, 1, 0.5f, 1, 0.5f},
        s::Circle{},
        s::Arrow{"", 0, 0, 3, 2, 1, black, red, true, 0, 1, 1, true},
        s::Star{"", 0, 0, 3, 2, 1, black, red, true, 0, 1, 1, 5, 0.5f},
        s::Polygon{"", 0, 0, 3, 2, 1, black, red, true, 0, 1, 1, 6},
        s::Rhombus{}, s::Cylinder{}, s::Heart{}, s::Bubble{}, s::Gear{}, s::Cross{}, s::Crescent{}, s::Bolt{}, s::Arrow4{},
        s::SvgShape{"", 0, 0, 3, 2, "star", "<svg viewBox=\"0 0 1 1\"/>", 2, black, red, true, 0, 1, 1},
        s::FreePath{"p", {{0, 0}, {2.5f, 1.5f}}, true, 1, black, red, false, 1, 1},
    };
    vec.data = p::layer_data::Vector{shapes};

    auto text = raster(13, 2, 1);
    text.layer_type = p::LayerType::Text;
    // The line break and the quotes in the text must be escaped in the header and restored on
    // loading.
    text.data = p::layer_data::Text{"Hi\n\"there\"", "default", 32, red, 5, 6, 15, p::TextAlignment::Center,
                                    p::TextOrientation::Horizontal,
                                    {p::text_effect::Rotation{30}, p::text_effect::Extrude3D{1, 2, {0, 0, 1}}},
                                    1.5f, 2.5f, 40, 12};

    auto adj = raster(14, 0, 0);
    adj.adjustment = p::adjustment::HueSaturation{10, -20, 30};
    auto curves = raster(15, 0, 0);
    // The three tables are filled with 1, 2 and 3, so two tables stored in the wrong order would
    // differ.
    curves.adjustment = p::adjustment::Curves{std::vector<std::uint8_t>(256, 1), std::vector<std::uint8_t>(256, 2),
                                              std::vector<std::uint8_t>(256, 3)};
    curves.is_section_divider = true;
    curves.visible = false;

    // The order here is the order in the file. The paint layer comes before the group that its
    // parent_id of 10 names, so a reader must accept a parent that appears later in the list. The
    // locals are moved from and must not be used afterwards.
    d.layers.push_back(std::move(paint));
    d.layers.push_back(std::move(vec));
    d.layers.push_back(std::move(text));
    d.layers.push_back(std::move(adj));
    d.layers.push_back(std::move(curves));
    d.layers.push_back(std::move(group));
    d.active_layer_id = 12;
    return d;
}

// Uses EXPECT so that one run lists each field that differs, with the layer's name in the trace.
// dirty and effects_dirty are left out because they are load state, and the caller checks them
// separately.
void expect_same_layer(const p::Layer& a, const p::Layer& b) {
    SCOPED_TRACE(a.name);
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.layer_type, b.layer_type);
    EXPECT_EQ(a.data, b.data);
    EXPECT_EQ(a.pixels, b.pixels);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.visible, b.visible);
    EXPECT_EQ(a.opacity, b.opacity);
    EXPECT_EQ(a.blend_mode, b.blend_mode);
    EXPECT_EQ(a.locked, b.locked);
    EXPECT_EQ(a.parent_id, b.parent_id);
    EXPECT_EQ(a.styles, b.styles);
    EXPECT_EQ(a.clipping_mask, b.clipping_mask);
    EXPECT_EQ(a.collapsed, b.collapsed);
    EXPECT_EQ(a.adjustment, b.adjustment);
    EXPECT_EQ(a.mask, b.mask);
    EXPECT_EQ(a.mask_bounds, b.mask_bounds);
    EXPECT_EQ(a.mask_default_color, b.mask_default_color);
    EXPECT_EQ(a.curve_points, b.curve_points);
    EXPECT_EQ(a.fill_opacity, b.fill_opacity);
    EXPECT_EQ(a.adjustment_raw, b.adjustment_raw);
    EXPECT_EQ(a.is_section_divider, b.is_section_divider);
    EXPECT_EQ(a.heightmap, b.heightmap);
    EXPECT_EQ(a.impasto_depth, b.impasto_depth);
    EXPECT_EQ(a.impasto_angle, b.impasto_angle);
    EXPECT_EQ(a.impasto_altitude, b.impasto_altitude);
    EXPECT_EQ(a.wetness_map, b.wetness_map);
    EXPECT_EQ(a.wetness_updated_unix_ms, b.wetness_updated_unix_ms);
    EXPECT_EQ(a.drying_half_life_secs, b.drying_half_life_secs);
    EXPECT_EQ(a.effects, b.effects);
}

}  // namespace

TEST(NativeDocument, StoredPixelsSharedByTwoLayersOpenForBothFromDisk) {
    // Opening from disk gives each layer's stored pixels back once inflated;
    // two layers that point at the same bytes (a damaged or hand-made file)
    // must both still read them, beside a third that has its own.
    constexpr std::uint32_t kSide = 256;
    std::vector<std::uint8_t> a(kSide * kSide * 4), c(a.size());
    // A fixed start value gives the same noise on each run. Noise hardly compresses, so the stored
    // streams stay about as large as the 262144 pixel bytes. x carries on from a into c, so the
    // two buffers differ.
    std::uint32_t x = 12345;
    for (auto* v : {&a, &c})
        for (auto& b : *v) b = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 24);
    const auto za = zlib(a), zc = zlib(c);
    std::vector<std::uint8_t> area = za;
    area.insert(area.end(), zc.begin(), zc.end());
    // Layers one and two both name offset 0 with the length of za, while the third starts at
    // za.size(), right after it. A reader that released the first range after one use would have
    // nothing left for the second layer.
    const std::string header = fmt::format(
        R"({{"name":"d","canvas_width":{0},"canvas_height":{0},"layers":[{1},{2},{3}],"pixel_compression":"zlib"}})", kSide,
        layer_json(kSide, kSide, 0, za.size()), layer_json(kSide, kSide, 0, za.size()),
        layer_json(kSide, kSide, za.size(), zc.size()));
    const auto dir = scratch("shared");
    const auto path = dir / "shared.mesk";
    ASSERT_TRUE(mesk::files::atomic_write(path, make_file(4, header, area)));
    for (int round = 0; round < 4; ++round) {
        auto loaded = native::load_native_document(path);
        ASSERT_TRUE(loaded) << loaded.error();
        ASSERT_EQ(loaded->layers.size(), 3u);
        EXPECT_TRUE(loaded->layers[0].pixels == a);
        EXPECT_TRUE(loaded->layers[1].pixels == a);
        EXPECT_TRUE(loaded->layers[2].pixels == c);
    }
    fs::remove_all(dir);
}

TEST(NativeDocument, SaveAndLoadKeepEveryField) {
    const auto dir = scratch("roundtrip");
    const auto path = dir / "poster.mesk";
    auto doc = rich_document();
    // The bytes start like a PNG but are no picture. The preview is stored and returned as it is,
    // without being decoded.
    const native::NativePreview preview{3, 2, {0x89, 'P', 'N', 'G', 1, 2, 3}};
    ASSERT_TRUE(native::save_native_document(doc, preview, path));

    auto loaded = native::load_native_document(path);
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->name, doc.name);
    EXPECT_EQ(loaded->canvas_width, 3u);
    EXPECT_EQ(loaded->canvas_height, 2u);
    EXPECT_EQ(loaded->resolution_ppi, 300.0f);
    EXPECT_EQ(loaded->bits_per_channel, 1);
    EXPECT_EQ(loaded->color_mode, 2);
    EXPECT_EQ(loaded->palette, doc.palette);
    EXPECT_EQ(loaded->active_layer_id, std::optional<std::uint64_t>(12));
    ASSERT_TRUE(loaded->preview);
    EXPECT_EQ(*loaded->preview, preview);
    // An ASSERT, because the loop below indexes both lists by the same number.
    ASSERT_EQ(loaded->layers.size(), doc.layers.size());
    for (std::size_t i = 0; i < doc.layers.size(); ++i) {
        expect_same_layer(loaded->layers[i], doc.layers[i]);
        // A layer fresh from disk must be marked for redrawing, both its content and its effects.
        EXPECT_TRUE(loaded->layers[i].dirty);
        EXPECT_TRUE(loaded->layers[i].effects_dirty);
    }

    // The file is exactly the encoded bytes, and saving what was loaded
    // writes the same bytes again.
    auto bytes = mesk::files::read_file(path, 1 << 20);
    ASSERT_TRUE(bytes);
    // This needs the encoder to give the same bytes for the same document: nothing that changes
    // between runs, such as a time or an unordered listing, may enter the file.
    EXPECT_EQ(*bytes, *native::encode_native_document(doc, preview));
    EXPECT_EQ(*native::encode_native_document(*loaded, loaded->preview), *bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->begin() + 4), "MESK");
    EXPECT_EQ((*bytes)[4], 4);
    fs::remove_all(dir);
}

TEST(NativeDocument, LayoutOfTheBinaryArea) {
    native::NativeDocument empty;
    empty.name = "e";
    const native::NativePreview preview{1, 1, {1, 2, 3}};
    auto bytes = native::encode_native_document(empty, preview);
    ASSERT_TRUE(bytes);
    // The header length sits in bytes 8 to 11, low byte first, and the JSON starts at byte 12.
    const std::uint32_t h = (*bytes)[8] | ((*bytes)[9] << 8) | ((*bytes)[10] << 16) | ((*bytes)[11] << 24);
    auto meta = native::parse_document_meta(std::string_view(reinterpret_cast<const char*>(bytes->data() + 12), h));
    ASSERT_TRUE(meta);
    // With no layers the preview is the first thing in the area, so its offset is 0 and the file
    // ends after 12 + h + 3 bytes.
    EXPECT_EQ(meta->preview, (native::MeskPreviewMeta{1, 1, 0, 3}));
    EXPECT_EQ(bytes->size(), 12 + h + 3u);

    // A present but empty buffer is an 8-byte zlib stream; absent buffers
    // write null pairs.
    native::NativeDocument one;
    one.layers.push_back(raster(1, 0, 0));
    one.layers[0].mask = mesk::PixelBytes{};
    bytes = native::encode_native_document(one, std::nullopt);
    // Two length bytes are enough here because the header of one small layer stays far below 65536
    // bytes.
    const std::uint32_t h2 = (*bytes)[8] | ((*bytes)[9] << 8);
    meta = native::parse_document_meta(std::string_view(reinterpret_cast<const char*>(bytes->data() + 12), h2));
    ASSERT_TRUE(meta);
    const auto& l = meta->layers[0];
    // The empty pixel stream takes bytes 0 to 7: two of zlib header, two of deflate data and four
    // of checksum. The mask stream therefore starts at 8. These numbers also fix the order, pixels
    // before mask.
    EXPECT_EQ(l.pixel_len, 8u);
    EXPECT_EQ(l.mask_offset, 8u);
    EXPECT_EQ(l.mask_len, 8u);
    EXPECT_FALSE(l.heightmap_offset);
    EXPECT_FALSE(l.wetness_map_len);
    auto loaded = native::decode_native_document(*bytes);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->layers[0].pixels.empty());
    // A mask that is present but empty must stay different from no mask, which is how the height
    // map comes back below.
    EXPECT_EQ(loaded->layers[0].mask, std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{}));
    EXPECT_FALSE(loaded->layers[0].heightmap);
}

TEST(NativeDocument, PatternsTravelAsStreamsAndBadOnesAreLeftOut) {
    native::NativeDocument doc;
    doc.canvas_width = 2;
    doc.canvas_height = 2;
    doc.patterns = {{"id-1", "Checker", 2, 1, {1, 2, 3, 255, 4, 5, 6, 0}},
                    {"short", "Cut", 2, 2, {1, 2, 3}}};  // pixels that do not hold the size: not stored
    auto bytes = native::encode_native_document(doc, std::nullopt);
    ASSERT_TRUE(bytes) << bytes.error();
    auto back = native::decode_native_document(*bytes);
    ASSERT_TRUE(back) << back.error();
    ASSERT_EQ(back->patterns.size(), 1u);
    EXPECT_EQ(back->patterns[0], doc.patterns[0]);
    EXPECT_TRUE(back->damage.empty());
    // A pattern whose stream decodes to another size, or lies outside the
    // area, is left out and named; the document still opens.
    const std::vector<std::uint8_t> z = [] {
        // Twelve bytes are three RGBA pixels, so pattern "a" below, which claims 2 x 2, would need
        // 16 and does not match.
        std::vector<std::uint8_t> px(12, 7), out(64);
        uLongf n = out.size();
        compress(out.data(), &n, px.data(), px.size());
        out.resize(n);
        return out;
    }();
    // "b" starts far outside the area. "c" claims 4000000000 x 4000000000 pixels; times 4 bytes
    // that is 6.4e19, more than 64 bits hold, so the size must be refused rather than wrapped into
    // something that looks possible.
    const std::string patterns[] = {
        fmt::format(R"({{"id":"a","name":"a","width":2,"height":2,"offset":0,"len":{}}})", z.size()),
        R"({"id":"b","name":"b","width":1,"height":1,"offset":5000,"len":9})",
        R"({"id":"c","name":"c","width":4000000000,"height":4000000000,"offset":0,"len":9})"};
    for (const std::string& pattern : patterns) {
        const auto more = R"(,"pixel_compression":"zlib","patterns":[)" + pattern + "]";
        auto d = native::decode_native_document(make_file(4, doc_json("", more), z));
        ASSERT_TRUE(d) << pattern << ": " << d.error();
        EXPECT_TRUE(d->patterns.empty()) << pattern;
        // Exactly one note for each bad pattern, so the user is told once. The check below wants
        // the note to begin with the pattern text, since find returns 0 for a match at the start.
        ASSERT_EQ(d->damage.size(), 1u) << pattern;
        EXPECT_EQ(d->damage[0].find("The pattern '"), 0u) << d->damage[0];
    }
}

TEST(NativeDocument, ContainerErrors) {
    // This header is 86 bytes long, which is why the stray "x" added to it below is reported at
    // column 87.
    const std::string ok_header = doc_json("");
    // Columns count bytes from 1 within a line and point to where reading stopped: in the -4 case,
    // 12 bytes for the name and 17 up to the end of the number make 29. In the row of 200 brackets
    // the first opens a layer written as an array, so the second stands where the id, a u64,
    // belongs. Reading ends there and never goes deeper.
    const std::pair<std::vector<std::uint8_t>, std::string> cases[] = {
        {{'M', 'E', 'S'}, "failed to fill whole buffer"},
        {{'M', 'E', 'S', 'K', 4, 0}, "failed to fill whole buffer"},
        {{'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0}, "Not a valid MESK file"},
        {make_file(0, ok_header, {}), "Unsupported MESK version: 0"},
        {make_file(5, ok_header, {}), "Unsupported MESK version: 5"},
        {make_file(1, ok_header, {}), "ok"},
        {make_file(4, ok_header, {}, 0xFFFFFFF0u), "failed to fill whole buffer"},
        {make_file(4, "", {}), "EOF while parsing a value at line 1 column 0"},
        {make_file(4, ok_header + "x", {}), "trailing characters at line 1 column 87"},
        {make_file(4, ok_header + "\n \r\t", {}), "ok"},
        {make_file(4, "{\"name\":\"d\",\n\"canvas_width\":1,\n\"canvas_height\":1,\n\"layers\":[],\"name\":\"e\"}", {}),
         "duplicate field `name` at line 4 column 18"},
        {make_file(4, R"({"name":"d","canvas_width":-4,"canvas_height":4,"layers":[]})", {}),
         "invalid value: integer `-4`, expected u32 at line 1 column 29"},
        {make_file(4, R"({"name":"d","canvas_height":4,"layers":[]})", {}), "missing field `canvas_width` at line 1 column 42"},
        {make_file(4, doc_json(layer_json(1, 1, 0, 0, R"(,"blend_mode":"Normal")")), {}),
         "duplicate field `blend_mode` at line 1 column 294"},
        {make_file(4, doc_json("{}"), {}), "missing field `id` at line 1 column 59"},
        {make_file(4, R"({"name":"d","canvas_width":4,"canvas_height":4,"layers":[)" + std::string(200, '[') + "]}", {}),
         "invalid type: sequence, expected u64 at line 1 column 58"},
        {make_file(4, "{\"name\":\"\xC3\x28\"}", {}), "invalid unicode code point at line 1 column 10"},
    };
    for (const auto& [file, expected] : cases) EXPECT_EQ(load_error(file), expected) << std::string(file.begin(), file.end());

    // A missing file gives the system's own error text, not one about the MESK format.
    EXPECT_EQ(native::load_native_document("/nonexistent/dir/x.mesk").error(), "No such file or directory");
}

TEST(NativeDocument, AFileCutShortOrWithoutPixelDataIsRefused) {
    const std::vector<std::uint8_t> four = {1, 2, 3, 4};
    const auto z = zlib(four);
    // A layer of no size needs no data; one with pixels and a pixel_len of 0
    // lost them (every saved layer stores its pixels).
    auto d = native::decode_native_document(make_file(4, doc_json(layer_json(0, 0, 0, 0) + "," + layer_json(1, 1, 0, z.size())), z));
    ASSERT_TRUE(d) << d.error();
    EXPECT_TRUE(d->layers[0].pixels.empty());
    EXPECT_EQ(d->layers[1].pixels, four);
    EXPECT_EQ(load_error(make_file(4, doc_json(layer_json(2, 1, 0, 0)), {})), "Layer 'L' has no pixel data for its 2 × 1 pixels");
    // Data that lies past the end of the file, or a stream that ends before
    // its end marker: the file was cut short and does not open.
    const std::string mask = fmt::format(R"(,"mask_bounds":[0,0,2,2],"mask_offset":{},"mask_len":4)", z.size());
    // Six bytes hold the two-byte zlib header and some deflate data, but not the end of the
    // stream.
    const std::vector<std::uint8_t> half(z.begin(), z.begin() + 6);
    std::vector<std::uint8_t> with_half = z;
    with_half.insert(with_half.end(), half.begin(), half.end());
    // The first three cases point past the area; the last two lie inside it but hold a stream that
    // stops early. In the second, offset 18446744073709551615 plus length 2 wraps to 1 in 64 bits,
    // so a bounds check that simply adds the two would let it through. The mask and height map
    // cases come with whole pixels, so the message must name the buffer that is really cut.
    const struct {
        std::vector<std::uint8_t> file;
        std::string error;
    } cut[] = {
        {make_file(4, doc_json(layer_json(1, 1, 0, z.size() + 1)), z),
         "The file is cut short: part of the pixels of layer 'L' is missing"},
        {make_file(4, doc_json(layer_json(1, 1, 18446744073709551615ull, 2)), z),
         "The file is cut short: part of the pixels of layer 'L' is missing"},
        {make_file(4, doc_json(layer_json(1, 1, 0, z.size(), mask)), z),
         "The file is cut short: part of the mask of layer 'L' is missing"},
        {make_file(4, doc_json(layer_json(1, 1, 0, half.size())), half),
         "The file is cut short: part of the pixels of layer 'L' is missing"},
        {make_file(4, doc_json(layer_json(1, 1, 0, z.size(), fmt::format(R"(,"heightmap_offset":{},"heightmap_len":6)", z.size()))),
                   with_half),
         "The file is cut short: part of the height map of layer 'L' is missing"},
    };
    for (const auto& c : cut) EXPECT_EQ(load_error(c.file), c.error) << std::string(c.file.begin(), c.file.end());
    // A preview past the end (the file cut after its layers) is dropped and
    // said to be missing; other bytes load unchecked.
    d = native::decode_native_document(make_file(4, doc_json("", R"(,"preview":{"width":1,"height":1,"offset":2,"len":3})"), {9, 9, 9, 9}));
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->preview);
    EXPECT_EQ(d->damage, std::vector<std::string>{"The file is cut short: its preview picture is missing (the layers are whole)"});
    // The preview record may also be an array, in the order width, height, offset, length. Offset
    // 1 and length 3 pick 8, 7, 6.
    d = native::decode_native_document(make_file(4, doc_json("", R"(,"preview":[1,1,1,3])"), {9, 8, 7, 6}));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->preview->bytes, (std::vector<std::uint8_t>{8, 7, 6}));
    EXPECT_TRUE(d->damage.empty());
}

TEST(NativeDocument, RawBuffersWithoutCompression) {
    const std::vector<std::uint8_t> area = {1, 2, 3, 4, 5};
    // A missing key, null and "ZLIB" in capitals all mean raw bytes: the name of the compression
    // is matched exactly. The height map lies before the pixels, so buffers are found by their
    // offsets and not by the order of the fields.
    for (const std::string more : {"", R"(,"pixel_compression":null)", R"(,"pixel_compression":"ZLIB")"}) {
        auto d = native::decode_native_document(
            make_file(4, doc_json(layer_json(1, 1, 1, 4, R"(,"heightmap_offset":0,"heightmap_len":1)"), more), area));
        ASSERT_TRUE(d) << d.error();
        EXPECT_EQ(d->layers[0].pixels, (std::vector<std::uint8_t>{2, 3, 4, 5}));
        EXPECT_EQ(d->layers[0].heightmap, std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1}));
    }
}

TEST(NativeDocument, HostileFilesFailClearlyOrStayBounded) {
    // A corrupt stream fails the whole load.
    std::vector<std::uint8_t> bad = zlib(std::vector<std::uint8_t>(64, 7));
    // The flipped bytes come after the two-byte zlib header, so the stream is recognised and the
    // error comes from its deflate data.
    bad[4] ^= 0xFF;
    bad[5] ^= 0xFF;
    EXPECT_EQ(load_error(make_file(4, doc_json(layer_json(4, 4, 0, bad.size())), bad)),
              "MESK pixel decompression failed: corrupt deflate stream");

    // Layer sizes whose buffer cannot exist are refused before allocating.
    EXPECT_EQ(load_error(make_file(4, doc_json(layer_json(4294967295u, 4294967295u, 0, 0)), {})),
              "Layer 'L' is too large to open (4294967295 x 4294967295 pixels)");
    // So is a canvas whose picture no buffer can hold, though no layer asks for it.
    EXPECT_EQ(load_error(
                  make_file(4, R"({"name":"d","canvas_width":4294967295,"canvas_height":4294967295,"layers":[]})", {})),
              "The canvas is too large to open (4294967295 x 4294967295 pixels)");

    // A small stream that inflates far beyond its layer: the pixels are cut
    // to the layer's size and the cut is reported.
    const auto bomb = zlib(std::vector<std::uint8_t>(64u << 20, 0));
    {
        // The cut is reported in the log and not as an error, so the capture has to be in place
        // before decoding. The braces end it before the cases that follow.
        mesk::log::Capture capture;
        auto d = native::decode_native_document(make_file(4, doc_json(layer_json(2, 2, 0, bomb.size())), bomb));
        ASSERT_TRUE(d) << d.error();
        EXPECT_EQ(d->layers[0].pixels.size(), 16u);
        EXPECT_TRUE(capture.contains("Layer 'L'"));
    }
    // Short pixel data, whole stream or raw, is refused rather than padded.
    const auto small = zlib({1, 2, 3, 4});
    EXPECT_EQ(load_error(make_file(4, doc_json(layer_json(2, 1, 0, small.size())), small)),
              "Layer 'L' stores 4 pixel bytes where its 2 × 1 pixels need 8");
    EXPECT_EQ(load_error(make_file(4, doc_json(layer_json(2, 1, 0, 4), R"(,"pixel_compression":null)"), {1, 2, 3, 4})),
              "Layer 'L' stores 4 pixel bytes where its 2 × 1 pixels need 8");
    // Other buffers are bounded by the load's memory limits.
    native::NativeLoadLimits limits;
    // One buffer may take 1 MiB and a whole load 4 MiB. The layer with the mask is 0 x 0, so its
    // pixels need nothing and the mask alone meets the buffer limit.
    limits.max_buffer_bytes = 1u << 20;
    limits.max_total_bytes = 4u << 20;
    const std::string bomb_mask = fmt::format(R"(,"mask_offset":0,"mask_len":{})", bomb.size());
    EXPECT_EQ(load_error(make_file(4, doc_json(layer_json(0, 0, 0, 0, bomb_mask)), bomb), limits),
              "MESK pixel decompression failed: the data is larger than 1048576 bytes");
    // Layers book the pages their data fills as it inflates: eight drawn
    // layers of 1 MiB pass 4 MiB; eight empty ones hold nothing.
    const auto drawn = zlib(std::vector<std::uint8_t>(1024 * 256 * 4, 9));
    std::string many;
    for (int i = 0; i < 8; ++i) many += (i ? "," : "") + layer_json(1024, 256, 0, drawn.size());
    const std::string refused = load_error(make_file(4, doc_json(many), drawn), limits);
    EXPECT_TRUE(refused.starts_with("The pixels of layer 'L' of 1024 × 256 need ")) << refused;
    // 4 MiB and a little more read apart from the 4 MiB that is free.
    EXPECT_TRUE(refused.ends_with(" 4.1 MiB in all; " + mesk::testing::budget_free("4.0 MiB"))) << refused;
    // Same sizes as before, 8 MiB declared against a limit of 4 MiB, but the pixels are zero. The
    // load must open, which shows that the budget counts what the data fills and not what the
    // header declares.
    const auto empty = zlib(std::vector<std::uint8_t>(1024 * 256 * 4, 0));
    many.clear();
    for (int i = 0; i < 8; ++i) many += (i ? "," : "") + layer_json(1024, 256, 0, empty.size());
    const auto opened = native::decode_native_document(make_file(4, doc_json(many), empty), limits);
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(opened->layers.size(), 8u);
    EXPECT_EQ(native::inflate_layer_data(bomb, 1000).error(),
              "MESK pixel decompression failed: the data is larger than 1000 bytes");
    // The inflater alone gives what a stream cut short decoded (the reader
    // refuses such a layer); bytes after a stream are ignored.
    auto whole = zlib(std::vector<std::uint8_t>(1000, 5));
    // Half a stream still counts as success at this level. Telling a cut stream from a whole one
    // is the reader's task, as the cut short errors in the test above show.
    auto cut = std::vector<std::uint8_t>(whole.begin(), whole.begin() + whole.size() / 2);
    EXPECT_TRUE(native::inflate_layer_data(cut));
    whole.push_back(99);
    EXPECT_EQ(native::inflate_layer_data(whole)->size(), 1000u);
}

TEST(NativeDocument, SavesKeepModeAndLinksAndFailOverAFileSizeLimit) {
    const auto doc = rich_document();
    // The checks get a save function that takes just a path, so they can call it on files they set
    // up themselves.
    mesk::save_checks::expect_save_keeps_mode_and_links(
        [&](const fs::path& p) { return native::save_native_document(doc, std::nullopt, p); }, "doc.mesk");
    // The preview is stored as it is: 200 KB of it cannot fit in 64 KiB.
    native::NativePreview big{3, 2, std::vector<std::uint8_t>(200000, 7)};
    mesk::save_checks::expect_save_fails_cleanly_over_size_limit(
        [&](const fs::path& p) { return native::save_native_document(doc, big, p); }, "big.mesk");
    // A layer compressed in pieces is written while the pieces are made: the
    // limit stops the writing part-way, and the save still fails cleanly.
    native::NativeDocument large;
    // 1100 x 1000 pixels are 4400000 bytes. The pattern that raster writes repeats every 256 bytes
    // and would compress to very little, so the loop below replaces it with noise; otherwise the
    // file might fit within the limit and the save would not fail.
    large.layers.push_back(raster(1, 1100, 1000));
    std::uint32_t x = 1;
    for (auto& b : large.layers[0].pixels) b = static_cast<std::uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
    mesk::save_checks::expect_save_fails_cleanly_over_size_limit(
        [&](const fs::path& p) { return native::save_native_document(large, std::nullopt, p); }, "large.mesk");
}

TEST(NativeDocument, SavesAreAtomic) {
    const auto dir = scratch("atomic");
    const auto path = dir / "doc.mesk";
    auto doc = rich_document();
    ASSERT_TRUE(native::save_native_document(doc, std::nullopt, path));
    const auto before = *mesk::files::read_file(path, 1 << 20);
    // A failed save leaves the earlier file as it was.
    EXPECT_FALSE(native::save_native_document(doc, std::nullopt, dir / "missing" / "doc.mesk"));
    doc.name = "changed";
    ASSERT_TRUE(native::save_native_document(doc, std::nullopt, path));
    EXPECT_NE(*mesk::files::read_file(path, 1 << 20), before);
    // One entry means that neither the failed save nor the two good ones left a temporary file
    // beside doc.mesk.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}

TEST(NativeDocument, SeedFilesOfOtherShapesLoad) {
    // Files written with array-shaped records, raw buffers, version 1 and
    // hand-made layouts all open (the generated hostile seeds are not meant to).
    for (const auto& entry : fs::directory_iterator(fs::path(MESK_TEST_DATA_DIR) / "fuzz")) {
        // A file whose name starts with "hostile-" is skipped. Any other file put in this
        // directory must open and have at least one layer, or this test fails.
        if (entry.path().filename().string().starts_with("hostile-")) continue;
        auto d = native::load_native_document(entry.path());
        ASSERT_TRUE(d) << entry.path() << ": " << d.error();
        EXPECT_FALSE(d->layers.empty()) << entry.path();
    }
}

TEST(NativeDocument, AWatchedOpenReportsItsLayersAndStopsOnRequest) {
    const auto dir = scratch("watched");
    const auto path = dir / "layers.mesk";
    native::NativeDocument doc;
    doc.name = "d";
    doc.canvas_width = 8;
    doc.canvas_height = 8;
    for (std::uint64_t id = 1; id <= 4; ++id) doc.layers.push_back(raster(id, 8, 8));
    ASSERT_TRUE(native::save_native_document(doc, std::nullopt, path));
    for (const bool stop : {false, true}) {
        // Each round gets its own control, so a stop asked for in one cannot reach the next. The
        // scope is declared after the control and so ends before it.
        mesk::progress::Control control;
        if (stop) control.request_stop();
        mesk::progress::Scope scope(control);
        auto loaded = native::load_native_document(path);
        // The stop is requested before the load begins. It must come back as an error with the
        // fixed stop text, never as a document with some of its layers.
        if (stop) {
            ASSERT_FALSE(loaded);
            EXPECT_EQ(loaded.error(), mesk::progress::kStoppedText);
        } else {
            ASSERT_TRUE(loaded) << loaded.error();
            EXPECT_EQ(loaded->layers.size(), 4u);
            // A finished open must report the full fraction, so a progress bar does not stay short
            // of its end.
            EXPECT_DOUBLE_EQ(control.fraction(), 1.0);
        }
    }
    fs::remove_all(dir);
}
