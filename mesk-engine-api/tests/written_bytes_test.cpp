// Pins the bytes the three document writers produce for one small document
// that takes every blend mode (as a layer's mode and as an effect's), a group,
// a mask, adjustment, text and shape layers and text-valued styles. The files
// under tests/data/written/ (gzip-compressed, to keep them small) were made by
// these writers; a change to how the writers look their names and keys up must
// leave every byte as it is.
//
// An intended change of the written bytes: run the test once with
// MESK_UPDATE_WRITTEN=1, then look at what changed (gunzip -c) before
// committing.
//
// The KRA writer draws the document's uuid from the thread's generator: the
// test seeds it (rng::set_test_seed), so the uuid is the same on every run. The
// archive's entry times are fixed by the writer itself.

#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mesk/kra/kra_export.hpp"
#include "mesk/native/native_document.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/protocol/layer_effect.hpp"
#include "mesk/protocol/layer_style.hpp"
#include "mesk/psd_saver/export.hpp"
#include "mesk/support/files.hpp"
#include "mesk/support/rng.hpp"
#include "deflate_stream.hpp"

namespace mesk {
namespace {

using blend::BlendMode;
using protocol::Color;
using protocol::Layer;
using protocol::LayerType;
namespace fs = std::filesystem;

constexpr std::uint32_t kSide = 4;

// Effect blend texts as effect records hold them, one per mode in mode order
// (pass-through, which no effect takes, included), in the spellings files and
// the style editor bring in.
constexpr std::array<const char*, 28> kEffectBlends = {
    "normal",     "Dissolve",   "darken",      "multiply",    "Color Burn",   "linearburn", "darker color",
    "lighten",    "screen",     "color dodge", "linear dodge", "lightercolor", "overlay",   "soft light",
    "hardlight",  "Vivid Light", "linear light", "pinlight",   "hard mix",     "difference", "exclusion",
    "subtract",   "divide",     "hue",         "saturation",  "color",        "luminosity", "passthrough",
};

Layer layer(std::uint64_t id, std::string name, std::uint8_t shade) {
    Layer l;
    l.id = id;
    l.name = std::move(name);
    l.width = kSide;
    l.height = kSide;
    l.pixels.assign(std::size_t{kSide} * kSide * 4, 0);
    for (std::size_t i = 0; i < l.pixels.size(); i += 4) {
        const auto p = static_cast<std::uint8_t>(i / 4);
        l.pixels[i] = shade;
        l.pixels[i + 1] = static_cast<std::uint8_t>(p * 16);
        l.pixels[i + 2] = static_cast<std::uint8_t>(255 - shade);
        l.pixels[i + 3] = static_cast<std::uint8_t>(p < 4 ? 0 : 128 + p * 8);
    }
    return l;
}

protocol::layer_data::Text text_data() {
    protocol::layer_data::Text t;
    t.text = "Hi";
    t.font = "Sans";
    t.size = 3.0f;
    t.color = Color{10, 20, 30, 255};
    t.x = 1.0f;
    t.y = 2.0f;
    return t;
}

std::vector<std::uint8_t> inverted_lut() {
    std::vector<std::uint8_t> t(256);
    for (int i = 0; i < 256; ++i) t[i] = static_cast<std::uint8_t>(255 - i);
    return t;
}

// Document order, children before their group.
std::vector<Layer> document() {
    std::vector<Layer> doc;
    Layer bg = layer(1, "Background", 200);
    for (std::size_t i = 3; i < bg.pixels.size(); i += 4) bg.pixels[i] = 255;
    doc.push_back(std::move(bg));

    // One empty group per blend mode but pass-through: no pixels keep the files small.
    for (std::size_t m = 0; m + 1 < blend::kBlendModeCount; ++m) {
        Layer g;
        g.id = 10 + m;
        g.name = "Mode " + std::to_string(m);
        g.layer_type = LayerType::Group;
        g.blend_mode = static_cast<BlendMode>(m);
        g.opacity = 0.5f + static_cast<float>(m) / 64.0f;
        doc.push_back(std::move(g));
    }

    // Three layers of nine effects each: every effect blend text once.
    for (std::size_t i = 0; i < 3; ++i) {
        Layer l = layer(40 + i, "Effects " + std::to_string(i), static_cast<std::uint8_t>(40 * i));
        const auto blend = [&](std::size_t k) { return std::string(kEffectBlends[i * 9 + k]); };
        const Color c{static_cast<std::uint8_t>(60 * i), 40, 80, 255};
        namespace fx = protocol::effect;
        l.effects.emplace_back(fx::DropShadow{true, blend(0), c, 0.75f, 120.0f, 2.0f, 0.0f, 1.0f, 0.0f, {}});
        l.effects.emplace_back(fx::InnerShadow{true, blend(1), c, 0.5f, 30.0f, 1.0f, 0.0f, 1.0f, 0.0f, {}});
        l.effects.emplace_back(fx::OuterGlow{true, blend(2), c, 0.6f, 0.0f, 2.0f, 0.0f, {}});
        l.effects.emplace_back(fx::InnerGlow{true, blend(3), c, 0.4f, 0.0f, 2.0f, 0.0f, {}, 1});
        fx::BevelEmboss bevel{};
        bevel.enabled = true;
        bevel.depth = 100.0f;
        bevel.size = 2.0f;
        bevel.angle = 60.0f;
        bevel.altitude = 40.0f;
        bevel.highlight_blend = blend(4);
        bevel.highlight_color = Color{255, 255, 255, 255};
        bevel.highlight_opacity = 0.8f;
        bevel.shadow_blend = blend(5);
        bevel.shadow_color = Color{0, 0, 0, 255};
        bevel.shadow_opacity = 0.6f;
        l.effects.emplace_back(bevel);
        l.effects.emplace_back(fx::Satin{true, blend(6), c, 0.5f, 19.0f, 2.0f, 2.0f, true, {}});
        l.effects.emplace_back(fx::ColorOverlay{true, blend(7), c, 0.5f});
        l.effects.emplace_back(fx::Stroke{true, protocol::StrokePosition::Outside, protocol::StrokeFillType::Color,
                                          blend(8), 1.0f, 1.0f, c});
        if (i == 0) {  // and the text no effect takes, read as Normal
            fx::GradientOverlay gradient{};
            gradient.enabled = true;
            gradient.blend_mode = kEffectBlends[27];
            gradient.opacity = 0.9f;
            gradient.angle = 45.0f;
            gradient.scale = 80.0f;
            gradient.gradient.color_stops = {{0, {0, 0, 0, 255}}, {4096, {255, 128, 0, 255}}};
            gradient.gradient.transparency_stops = {{0, 255}, {4096, 51}};
            l.effects.emplace_back(gradient);
        }
        doc.push_back(std::move(l));
    }

    // A pass-through group holding a masked layer, a text layer and a shape layer.
    Layer masked = layer(50, "Masked", 70);
    masked.parent_id = 60;
    masked.mask_bounds = protocol::MaskBounds{1, 1, 3, 3};
    masked.mask = PixelBytes{0, 85, 170, 255};
    masked.mask_default_color = 255;
    masked.blend_mode = BlendMode::Multiply;
    doc.push_back(std::move(masked));

    Layer text = layer(51, "Words", 90);
    text.parent_id = 60;
    text.layer_type = LayerType::Text;
    text.data = text_data();
    text.styles.emplace_back(protocol::style::Stroke{true, 1.0f, "Outside", 0.75f, Color{255, 0, 0, 255},
                                                     "Linear Burn"});
    text.styles.emplace_back(protocol::style::DropShadow{true, 0.6f, 120.0f, 2.0f, 0.0f, 1.0f,
                                                         Color{0, 0, 0, 255}, "Hard Mix"});
    doc.push_back(std::move(text));

    Layer shapes = layer(52, "Shapes", 110);
    shapes.parent_id = 60;
    shapes.layer_type = LayerType::Vector;
    protocol::shape::Rect rect;
    rect.x1 = 0.5f;
    rect.y1 = 0.5f;
    rect.x2 = 3.0f;
    rect.y2 = 3.5f;
    rect.stroke = 1.0f;
    rect.color = Color{0, 0, 255, 255};
    rect.fill = true;
    rect.fill_color = Color{0, 255, 0, 255};
    shapes.data = protocol::layer_data::Vector{{rect}};
    shapes.blend_mode = BlendMode::Screen;
    doc.push_back(std::move(shapes));

    Layer group;
    group.id = 60;
    group.name = "Group";
    group.layer_type = LayerType::Group;
    group.blend_mode = BlendMode::PassThrough;
    doc.push_back(std::move(group));

    Layer curves;
    curves.id = 70;
    curves.name = "Curves";
    curves.adjustment = protocol::Adjustment{protocol::adjustment::Curves{inverted_lut(), inverted_lut(), inverted_lut()}};
    curves.blend_mode = BlendMode::Luminosity;
    curves.opacity = 0.7f;
    doc.push_back(std::move(curves));
    Layer hue;
    hue.id = 71;
    hue.name = "Hue";
    hue.adjustment = protocol::Adjustment{protocol::adjustment::HueSaturation{30, -20, 10}};
    doc.push_back(std::move(hue));
    return doc;
}

std::vector<std::uint8_t> composite() {
    std::vector<std::uint8_t> c(std::size_t{kSide} * kSide * 4);
    for (std::size_t i = 0; i < c.size(); ++i) c[i] = static_cast<std::uint8_t>(i * 37 + 11);
    for (std::size_t i = 3; i < c.size(); i += 4) c[i] = 255;
    return c;
}

std::vector<std::uint8_t> read_all(const fs::path& path) {
    auto bytes = files::read_file(path, std::uint64_t{1} << 24);
    return bytes ? std::vector<std::uint8_t>(bytes->begin(), bytes->end()) : std::vector<std::uint8_t>{};
}

// The content of a gzip file, or nothing when it is missing or damaged.
std::vector<std::uint8_t> gunzip(const fs::path& path) {
    std::vector<std::uint8_t> packed = read_all(path);
    if (packed.empty()) return {};
    z_stream zs{};
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) return {};
    std::vector<std::uint8_t> out;
    std::array<std::uint8_t, 1 << 14> chunk{};
    zs.next_in = packed.data();
    zs.avail_in = static_cast<uInt>(packed.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = chunk.data();
        zs.avail_out = static_cast<uInt>(chunk.size());
        rc = inflate(&zs, Z_NO_FLUSH);
        out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - zs.avail_out));
    }
    inflateEnd(&zs);
    return rc == Z_STREAM_END ? out : std::vector<std::uint8_t>{};
}

class WrittenBytes : public ::testing::Test {
protected:
    void SetUp() override {
        rng::set_test_seed(78);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        rng::clear_test_seed();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Compares the file at `written` with the pinned copy `name`, or replaces
    // the pinned copy when asked to.
    void expect_pinned(const fs::path& written, const std::string& name) {
        const auto actual = read_all(written);
        ASSERT_FALSE(actual.empty()) << name << " was not written";
        const fs::path pinned = fs::path(MESK_TEST_DATA_DIR) / "written" / (name + ".gz");
        if (const char* update = std::getenv("MESK_UPDATE_WRITTEN"); update && *update) {
            const auto packed = testing::deflate_stream(actual, 16 + MAX_WBITS);
            fs::create_directories(pinned.parent_path());
            std::ofstream(pinned, std::ios::binary)
                .write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
            return;
        }
        const auto expected = gunzip(pinned);
        ASSERT_FALSE(expected.empty()) << "missing or damaged " << pinned;
        EXPECT_EQ(actual.size(), expected.size()) << name;
        const auto mismatch = std::ranges::mismatch(actual, expected);
        EXPECT_TRUE(mismatch.in1 == actual.end() && mismatch.in2 == expected.end())
            << name << " differs first at byte " << (mismatch.in1 - actual.begin());
    }

    fs::path dir_ = fs::temp_directory_path() / ("mesk-written-" + std::to_string(::getpid()));
};

TEST_F(WrittenBytes, PsdIsWrittenExactlyAsPinned) {
    const auto layers = document();
    const auto path = dir_ / "doc.psd";
    const auto saved = psd_saver::export_psd(layers, kSide, kSide, composite(), document::ColorMode::Rgb, path);
    ASSERT_TRUE(saved) << saved.error();
    expect_pinned(path, "doc.psd");
}

TEST_F(WrittenBytes, KraIsWrittenExactlyAsPinned) {
    const auto layers = document();
    const auto path = dir_ / "doc.kra";
    const auto saved = kra::kra_export::export_kra(layers, kSide, kSide, composite(), path);
    ASSERT_TRUE(saved) << saved.error();
    expect_pinned(path, "doc.kra");
}

TEST_F(WrittenBytes, NativeIsWrittenExactlyAsPinned) {
    native::NativeDocument doc;
    doc.name = "written";
    doc.canvas_width = kSide;
    doc.canvas_height = kSide;
    doc.layers = document();
    doc.active_layer_id = 51;
    const auto path = dir_ / "doc.mesk";
    const auto saved = native::save_native_document(doc, native::NativePreview{2, 1, {1, 2, 3}}, path);
    ASSERT_TRUE(saved) << saved.error();
    expect_pinned(path, "doc.mesk");
}

}  // namespace
}  // namespace mesk
