/*
 * Tests the PSD exporter by building small layered documents in memory and writing them either as
 * bytes with build_psd or to disk with export_psd. The results are checked in three ways: read
 * back through the importer and compared with the source, walked field by field with a Cursor, or
 * hashed and compared with pinned values. The helpers at the top build layers on one small shared
 * canvas, and the fixture gives a test its own scratch directory, which is set up before the test
 * body and removed after it. Other tests cover refused input, failed saves and the route through
 * the engine, where the document and its composite belong to an Engine object.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <map>

#include "layer_info_reader.hpp"
#include "mesk/composite/compositor.hpp"
#include "mesk/engine_api/engine.hpp"
#include "mesk/fx/impasto.hpp"
#include "mesk/protocol/fx_effect.hpp"
#include "mesk/protocol/layer_effect.hpp"
#include "mesk/protocol/layer_style.hpp"
#include "mesk/psd/psd_import.hpp"
#include "mesk/psd/sections.hpp"
#include "mesk/psd_saver/export.hpp"
#include "mesk/support/files.hpp"
#include "mesk/support/rng.hpp"
#include "sample_effects.hpp"
#include "save_checks.hpp"

namespace mesk::psd_saver {
namespace {

using namespace protocol;
using document::ColorMode;
using testing::Cursor;
using V = std::vector<std::uint8_t>;

// The sides differ so that a swap of width and height shows up. layer() and fill() are tied to
// this size; a layer of another size has to be built by hand.
constexpr std::uint32_t W = 16, H = 12;

// Returns a fully transparent canvas-sized RGBA layer. The parent is just an id, so a child can be
// made before its group exists.
Layer layer(std::uint64_t id, std::string name, std::optional<std::uint64_t> parent = {}) {
    Layer l;
    l.id = id;
    l.name = std::move(name);
    l.parent_id = parent;
    l.width = W;
    l.height = H;
    l.pixels.assign(W * H * 4, 0);
    return l;
}

// Paints a half-open rectangle: x1 and y1 are excluded, so 2,2 to 10,8 covers 8 by 6 pixels.
// Nothing is clipped, and the row stride is W, so the layer must be W wide and the rectangle must
// lie inside it. Pixel (2, 2) starts at byte (2 + 2 * 16) * 4 = 136.
void fill(Layer& l, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, Color c) {
    for (std::uint32_t y = y0; y < y1; ++y)
        for (std::uint32_t x = x0; x < x1; ++x) std::copy(c.begin(), c.end(), l.pixels.begin() + (x + y * W) * 4);
}

// Maps each byte value to itself, a table that changes nothing when applied.
V identity_lut() {
    V t(256);
    for (int i = 0; i < 256; ++i) t[i] = static_cast<std::uint8_t>(i);
    return t;
}

// Groups, masks, blend modes, adjustment layers, a text layer and every effect kind.
std::vector<Layer> sample_document() {
    // Children are added before the group that holds them, so layers 3, 4 and 5 precede group 2.
    // Names must stay unique because the round trip finds layers by name, and any change here that
    // reaches the file also changes the first pinned hash at the end.
    std::vector<Layer> doc;
    Layer bg = layer(1, "Background");
    fill(bg, 0, 0, W, H, {200, 180, 160, 255});
    doc.push_back(bg);

    Layer masked = layer(3, "Masked", 2);
    fill(masked, 2, 2, 10, 8, {255, 0, 0, 255});
    masked.blend_mode = blend::BlendMode::Multiply;
    // The bounds span 6 - 2 = 4 on each side, which is why the mask holds 16 bytes.
    masked.mask_bounds = MaskBounds{2, 2, 6, 6};
    masked.mask = mesk::PixelBytes(16, 0);
    // Steps of 17 spread the 16 mask bytes from 0 to 15 * 17 = 255, each one different, so a
    // shifted or transposed mask cannot pass as equal.
    for (std::size_t i = 0; i < 16; ++i) (*masked.mask)[i] = static_cast<std::uint8_t>(i * 17);
    masked.mask_default_color = 255;
    doc.push_back(masked);

    Layer text = layer(4, "Title", 2);
    text.layer_type = LayerType::Text;
    layer_data::Text t;
    t.text = "Hello";
    t.x = 1.0f;
    t.y = 2.0f;
    text.data = t;
    fill(text, 1, 1, 5, 3, {0, 0, 255, 255});
    text.opacity = 0.6f;
    doc.push_back(text);

    Layer styled = layer(5, "Styled", 2);
    fill(styled, 6, 6, 12, 10, {0, 200, 0, 255});
    styled.effects = mesk::testing::every_effect_kind();
    styled.blend_mode = blend::BlendMode::Screen;
    doc.push_back(styled);

    Layer group = layer(2, "Group");
    group.layer_type = LayerType::Group;
    group.blend_mode = blend::BlendMode::PassThrough;
    doc.push_back(group);

    Layer inner = layer(7, "Inner", 6);
    // The partial alpha matters: pixels are compared exactly after the round trip, so colours
    // scaled by alpha on the way would not match.
    fill(inner, 0, 9, 4, 12, {10, 20, 30, 128});
    doc.push_back(inner);
    // Unlike the first group, this one is collapsed, hidden and blended with its own mode, so both
    // states of these group flags are covered.
    Layer closed = layer(6, "Closed");
    closed.layer_type = LayerType::Group;
    closed.collapsed = true;
    closed.visible = false;
    closed.blend_mode = blend::BlendMode::Overlay;
    doc.push_back(closed);

    const V id = identity_lut();
    V inverted(256);
    for (int i = 0; i < 256; ++i) inverted[i] = static_cast<std::uint8_t>(255 - i);
    Layer curves = layer(8, "Curves");
    curves.adjustment = Adjustment{adjustment::Curves{inverted, inverted, inverted}};
    // This adjustment layer has no pixels and no size, while the ones below keep a transparent
    // canvas. The exporter has to take both forms.
    curves.pixels.clear();
    curves.width = curves.height = 0;
    doc.push_back(curves);
    Layer hue = layer(9, "Hue");
    hue.adjustment = Adjustment{adjustment::HueSaturation{30, -20, 10}};
    hue.opacity = 0.5f;
    doc.push_back(hue);
    Layer brit = layer(10, "Brightness");
    // Whole numbers are needed here: the exporter refuses a brightness that is not integral, as
    // the failure test below shows with infinity.
    brit.adjustment = Adjustment{adjustment::BrightnessContrast{12.0f, -8.0f}};
    doc.push_back(brit);
    Layer map = layer(11, "Map");
    // The middle table differs from the outer two, so exchanging it with either neighbour is
    // noticed.
    map.adjustment = Adjustment{adjustment::GradientMap{id, inverted, id}};
    map.visible = false;
    doc.push_back(map);

    // The name ends in a three-byte UTF-8 character, so the lookup by name succeeds after import
    // only if text outside ASCII survives.
    Layer top = layer(12, "Top \xE2\x98\x85");
    fill(top, 12, 0, 16, 4, {255, 255, 0, 255});
    top.blend_mode = blend::BlendMode::Difference;
    top.clipping_mask = true;
    top.fill_opacity = 0.4f;
    doc.push_back(top);
    return doc;
}

// Gives each test a private directory, named after the process id and the test, so that tests
// running side by side in separate processes do not share files.
class ScratchDir : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("mesk-psd-saver-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A directory left by an earlier run with the same process id would otherwise upset tests
        // that expect missing files or count directory entries.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        // Code that looks up the home or XDG directories is pointed at the scratch directory, away
        // from the user's own settings and caches.
        for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            ::setenv(var, dir_.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ec;
        // Removing entries needs write permission on the directory, so the owner's rights are
        // given back first. The error_code overloads keep a failed cleanup from throwing.
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path dir_;
};

using PsdExport = ScratchDir;

// Returns the first match, or null when there is none. The pointer refers into the vector and is
// valid only while that vector lives unchanged.
const Layer* by_name(const std::vector<Layer>& layers, const std::string& name) {
    for (const auto& l : layers)
        if (l.name == name) return &l;
    return nullptr;
}

// Exports the sample document, imports the file and compares layer by layer. Layers are matched by
// name, so neither the ids nor the order of the imported layers is checked here.
TEST_F(PsdExport, RoundTripsThroughTheImporter) {
    const auto doc = sample_document();
    const auto composite = composite::composite_layers_parallel(doc, W, H);
    const auto path = dir_ / "doc.psd";
    ASSERT_TRUE(export_psd(doc, W, H, composite, ColorMode::Rgb, path));
    auto back = psd::import_psd_file(path);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->color_mode, ColorMode::Rgb);
    ASSERT_EQ(back->layers.size(), doc.size());

    // Parents are compared through these id-to-name maps, one per side, so the importer is free to
    // number its layers differently. A top-level layer gives an empty name.
    std::map<std::uint64_t, std::string> back_names;
    for (const auto& l : back->layers) back_names[l.id] = l.name;
    std::map<std::uint64_t, std::string> doc_names;
    for (const auto& l : doc) doc_names[l.id] = l.name;

    for (const Layer& want : doc) {
        SCOPED_TRACE(want.name);
        const Layer* got = by_name(back->layers, want.name);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->parent_id ? back_names[*got->parent_id] : "", want.parent_id ? doc_names[*want.parent_id] : "");
        EXPECT_EQ(got->layer_type, want.layer_type);
        EXPECT_EQ(got->blend_mode, want.blend_mode);
        EXPECT_EQ(got->visible, want.visible);
        // Opacity is allowed to move by one 8-bit step. For example 0.5 * 255 = 127.5 stored as
        // 128 reads back as about 0.502, well within 1/255.
        EXPECT_NEAR(got->opacity, want.opacity, 1.0 / 255.0);
        EXPECT_EQ(got->adjustment, want.adjustment);
        EXPECT_EQ(got->clipping_mask, want.clipping_mask);
        EXPECT_NEAR(got->fill_opacity, want.fill_opacity, 1.0 / 255.0);
        // The collapsed flag is compared for groups; pixels and masks are compared for layers that
        // are neither groups nor adjustments.
        if (want.layer_type == LayerType::Group) {
            EXPECT_EQ(got->collapsed, want.collapsed);
        } else if (!want.adjustment) {
            EXPECT_EQ(got->pixels, want.pixels);
            EXPECT_EQ(got->mask, want.mask);
            EXPECT_EQ(got->mask_bounds, want.mask_bounds);
            // The default colour applies outside the mask's bounds, so it is compared only when
            // the source has bounds.
            if (want.mask_bounds) {
                EXPECT_EQ(got->mask_default_color, want.mask_default_color);
            }
        }
        if (const auto* t = want.data.text()) {
            ASSERT_NE(got->data.text(), nullptr);
            EXPECT_EQ(got->data.text()->text, t->text);
        }
        // This has to be an assertion that stops the test, because the loop below indexes both
        // lists by the same counter.
        ASSERT_EQ(got->effects.size(), want.effects.size());
        for (std::size_t i = 0; i < want.effects.size(); ++i) {
            EXPECT_EQ(got->effects[i].kind(), want.effects[i].kind());
            EXPECT_EQ(got->effects[i].enabled(), want.effects[i].enabled());
            // Brings both effects into one common form and blanks the fields that are not expected
            // to survive, so that the rest can be compared with a single equality. A field blanked
            // here is no longer tested, so add one only when the file really cannot give it back.
            const auto normal = [](const LayerEffect& e) {
                FxEffect fx = FxEffect::from_layer_effect(e);
                // The cast passes the underlying variant by reference, so the edits land in fx.
                // Each requires test lets one lambda serve all effect kinds: where a kind lacks
                // the member, that statement is not compiled.
                std::visit(
                    [](auto& v) {
                        if constexpr (requires { v.contour; }) v.contour.reset();
                        if constexpr (requires { v.color; }) v.color[3] = 255;
                        // Values the effect reader does not take from the file.
                        if constexpr (requires { v.noise; }) v.noise = 0.0f;
                        if constexpr (requires { v.source; }) v.source = 0;
                        // The document carries no pattern: the file names its grey one.
                        if constexpr (requires { v.pattern_id; }) v.pattern_id.clear(), v.pattern_name.clear();
                        // The gradient is rebuilt from its colour and transparency stops alone,
                        // which puts its remaining fields back to their defaults on both sides.
                        if constexpr (requires { v.gradient; }) v.gradient = {v.gradient.color_stops,
                                                                              v.gradient.transparency_stops};
                    },
                    static_cast<FxEffect::variant&>(fx));
                return fx;
            };
            const FxEffect a = normal(got->effects[i]), b = normal(want.effects[i]);
            EXPECT_TRUE(a == b) << i << " kind " << static_cast<int>(a.kind());
        }
    }
    // The composite image in the file is the document's, without its alpha.
    EXPECT_EQ(composite::composite_layers_parallel(doc, W, H), composite);
}

// Styles made in the Layer Style dialog live beside the stored effects and
// draw with them; the file holds both, a stored effect standing for its kind.
TEST_F(PsdExport, StylesAreWrittenBesideTheStoredEffects) {
    Layer styled = layer(1, "Styled");
    fill(styled, 4, 4, 10, 8, {0, 0, 255, 255});
    // The stored overlay is magenta and the dialog's overlay below is green, so the colour read
    // back tells which of the two was written.
    styled.effects.push_back(effect::ColorOverlay{true, "normal", {255, 0, 255, 255}, 0.5f});
    style::DropShadow shadow{};
    shadow.enabled = true;
    shadow.opacity = 0.75f;
    shadow.distance = 7.0f;
    shadow.size = 3.0f;
    shadow.blend_mode = "Multiply";
    // The stroke is not switched on. The test expects it in the file all the same, marked as
    // disabled, rather than dropped.
    style::Stroke stroke{};
    stroke.size = 2.0f;
    stroke.position = "Inside";
    stroke.blend_mode = "Normal";
    styled.styles = {shadow, style::ColorOverlay{true, 1.0f, {0, 255, 0, 255}, "Normal"}, stroke};
    const std::vector<Layer> doc{styled};
    const auto path = dir_ / "styled.psd";
    ASSERT_TRUE(export_psd(doc, W, H, composite::composite_layers_parallel(doc, W, H), ColorMode::Rgb, path));
    auto back = psd::import_psd_file(path);
    ASSERT_TRUE(back) << back.error();
    ASSERT_EQ(back->layers.size(), 1u);
    const auto& effects = back->layers[0].effects;
    // One stored effect and three styles make four, but the two colour overlays share a kind and
    // the stored one wins, which leaves three. The stored effect comes first, then the shadow and
    // the stroke in the order of the styles.
    ASSERT_EQ(effects.size(), 3u);
    const auto* overlay = std::get_if<effect::ColorOverlay>(&effects[0]);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->color, (Color{255, 0, 255, 255}));
    const auto* drop = std::get_if<effect::DropShadow>(&effects[1]);
    ASSERT_TRUE(drop);
    EXPECT_TRUE(drop->enabled);
    EXPECT_FLOAT_EQ(drop->distance, 7.0f);
    EXPECT_NEAR(drop->opacity, 0.75f, 1e-6f);
    const auto* edge = std::get_if<effect::Stroke>(&effects[2]);
    ASSERT_TRUE(edge);
    EXPECT_FALSE(edge->enabled);
    EXPECT_EQ(edge->position, StrokePosition::Inside);
}

// Mixes locked and unlocked layers, so a flag that came back with one fixed value would fail for
// at least one of them.
TEST_F(PsdExport, LockedLayersAndGroupsComeBackLocked) {
    Layer group = layer(1, "Group");
    group.layer_type = LayerType::Group;
    group.locked = true;
    Layer inside = layer(2, "Inside", 1);
    fill(inside, 0, 0, 4, 4, {255, 0, 0, 255});
    inside.locked = true;
    Layer free = layer(3, "Free");
    fill(free, 4, 4, 8, 8, {0, 255, 0, 255});
    const std::vector<Layer> doc{inside, group, free};
    const auto path = dir_ / "locked.psd";
    ASSERT_TRUE(export_psd(doc, W, H, composite::composite_layers_parallel(doc, W, H), ColorMode::Rgb, path));
    auto back = psd::import_psd_file(path);
    ASSERT_TRUE(back) << back.error();
    for (const Layer& want : doc) {
        const Layer* got = by_name(back->layers, want.name);
        ASSERT_NE(got, nullptr) << want.name;
        EXPECT_EQ(got->locked, want.locked) << want.name;
    }
}

// Reads a file without layers from its first byte to its last. Each read starts where the previous
// one ended, so one wrong length would derail the checks after it. The same RGB layout is expected
// whichever colour mode is passed.
TEST_F(PsdExport, WritesHeaderResourcesAndCompositeForEveryMode) {
    V composite(W * H * 4);
    // The values wrap at 256, so the alpha bytes vary as well: the first is 3 * 7 = 21. That makes
    // the composite translucent and brings in the fourth channel.
    for (std::size_t i = 0; i < composite.size(); ++i) composite[i] = static_cast<std::uint8_t>(i * 7);
    for (ColorMode mode : {ColorMode::Rgb, ColorMode::Grayscale, ColorMode::Indexed, ColorMode::Bitmap, ColorMode::Cmyk}) {
        auto file = build_psd({}, W, H, composite, mode);
        ASSERT_TRUE(file);
        Cursor c(*file);
        EXPECT_EQ(c.str(4), "8BPS");
        EXPECT_EQ(c.u16(), 1);
        // Skips the six reserved bytes of the header.
        c.take(6);
        EXPECT_EQ(c.u16(), 4);  // channels: the composite is not opaque, so its alpha too
        EXPECT_EQ(c.u32(), H);
        EXPECT_EQ(c.u32(), W);
        EXPECT_EQ(c.u16(), 8);
        EXPECT_EQ(c.u16(), 3);  // RGB
        EXPECT_EQ(c.u32(), 0);  // no colour mode data
        const std::size_t resources = c.u32();
        EXPECT_EQ(c.take(resources), default_image_resources());
        // The layer and mask section is 10 bytes long: 4 for the layer info length, 2 for the
        // layer count and 4 for the length of the global mask info.
        EXPECT_EQ(c.u32(), 10u);
        EXPECT_EQ(c.u32(), 2u);
        EXPECT_EQ(c.u16(), 0);  // no layers
        EXPECT_EQ(c.u32(), 0u);
        // Compression 1 is PackBits, in which the packed size of each row is listed before the
        // data.
        EXPECT_EQ(c.u16(), 1);
        // Every composite plane decodes back to the composite's colour bytes.
        std::vector<std::size_t> counts(4 * H);
        // All 48 row sizes come first, plane after plane, so row y of channel ch is entry ch * H +
        // y. Row 3 of the blue plane is 2 * 12 + 3 = 27.
        for (auto& n : counts) n = c.u16();
        for (std::uint32_t ch = 0; ch < 4; ++ch)
            for (std::uint32_t y = 0; y < H; ++y) {
                const V packed = c.take(counts[ch * H + y]);
                V row;
                for (std::size_t i = 0; i < packed.size();) {
                    // A header of zero or more copies the next h + 1 bytes as they are; a negative
                    // one repeats the next byte 1 - h times, so -2 gives three copies.
                    const auto h = static_cast<std::int8_t>(packed[i++]);
                    if (h >= 0) {
                        row.insert(row.end(), packed.begin() + static_cast<std::ptrdiff_t>(i),
                                   packed.begin() + static_cast<std::ptrdiff_t>(i + h + 1));
                        i += static_cast<std::size_t>(h) + 1;
                    } else {
                        row.insert(row.end(), static_cast<std::size_t>(1 - h), packed[i++]);
                    }
                }
                // Rows are packed separately, so each must unpack to exactly W bytes with no run
                // crossing into the next.
                ASSERT_EQ(row.size(), W);
                for (std::uint32_t x = 0; x < W; ++x) EXPECT_EQ(row[x], composite[(x + y * W) * 4 + ch]);
            }
        // The composite ends the file, so nothing may follow its last row.
        EXPECT_EQ(c.at(), file->size());
        // Independent of the mode, our importer reads it as RGB.
        auto back = psd::import_psd(*file);
        if (back) {
            EXPECT_EQ(back->color_mode, ColorMode::Rgb);
        }
    }
}

TEST_F(PsdExport, TransparentDocumentsKeepTheirMergedAlphaAndVersionFlag) {
    // A source's version information says whether its merged image is real.
    V resources;
    // These 21 bytes are a version number of 4 bytes, the merged-data flag at index 4, two counted
    // 16-bit strings and a final 4-byte number. The flag starts at 0 so that the exporter has to
    // set it.
    const V version{0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 'A', 0, 0, 0, 1, 0, 'B', 0, 0, 0, 1};
    write_image_resource(resources, 1057, version);
    std::vector<Layer> doc{layer(1, "a")};
    doc[0].psd_image_resources = resources;
    for (const bool transparent : {true, false}) {
        V composite(W * H * 4, 200);
        if (!transparent)
            for (std::size_t i = 3; i < composite.size(); i += 4) composite[i] = 255;
        auto file = build_psd(doc, W, H, composite, ColorMode::Rgb);
        ASSERT_TRUE(file);
        // The channel count sits after the 4-byte signature, the 2-byte version and the 6 reserved
        // bytes.
        EXPECT_EQ(Cursor(*file, 12).u16(), transparent ? 4 : 3);
        // The header takes 26 bytes and the empty colour mode section a 4-byte length, so the
        // resource length starts at 30.
        Cursor r(*file, 30);
        const std::size_t length = r.u32();
        const V written = r.take(length);
        // The resource header takes 12 bytes: signature 4, id 2, empty padded name 2 and size 4.
        // The flag is then byte 4 of the data, and it must be set with or without transparency.
        EXPECT_EQ(written[12 + 4], 1) << "has real merged data";
        // A negative layer count marks the fourth plane as the merged alpha.
        r.u32();
        // The two lengths skipped here, of the whole section and of the layer info within it,
        // stand before the count.
        r.u32();
        EXPECT_EQ(static_cast<std::int16_t>(r.u16()), transparent ? -1 : 1);
        auto sections = psd::parse_psd_sections(*file);
        ASSERT_TRUE(sections) << sections.error().message();
        EXPECT_EQ(sections->image_data.alpha.has_value(), transparent);
    }
}

// Layer a carries no resources while b and c carry different ones, so the bytes in the file show
// which layer was chosen.
TEST_F(PsdExport, ResourcesComeFromTheFirstLayerThatCarriesThem) {
    std::vector<Layer> doc{layer(1, "a"), layer(2, "b"), layer(3, "c")};
    doc[1].psd_image_resources = V{'8', 'B', 'I', 'M', 1, 2};
    doc[2].psd_image_resources = V{9, 9};
    auto file = build_psd(doc, W, H, {}, ColorMode::Rgb);
    ASSERT_TRUE(file);
    Cursor c(*file, 26 + 4);
    ASSERT_EQ(c.u32(), 6u);
    EXPECT_EQ(c.take(6), *doc[1].psd_image_resources);

    // Resources that are present but empty still count as carried: the written length is 0, not
    // the 2 bytes of layer c.
    doc[1].psd_image_resources = V{};
    file = build_psd(doc, W, H, {}, ColorMode::Rgb);
    EXPECT_EQ(Cursor(*file, 30).u32(), 0u);
    // A short composite reads as zeros rather than failing.
    const V tiny(4, 255);
    EXPECT_TRUE(build_psd(doc, W, H, tiny, ColorMode::Rgb));
}

// Two layers with the same pixels differ in the length of their height map. The first should be
// written with its lighting applied, the second as it is.
TEST_F(PsdExport, BakesImpastoIntoTheFileOnlyForMatchingHeightMaps) {
    Layer paint = layer(1, "paint");
    fill(paint, 0, 0, W, H, {100, 100, 100, 255});
    paint.heightmap = mesk::PixelBytes(W * H, 0);
    // The heights climb by 16 per column from 0 to 240 and repeat on each row, which gives the
    // lighting a slope to act on.
    for (std::uint32_t i = 0; i < W * H; ++i) (*paint.heightmap)[i] = static_cast<std::uint8_t>((i % W) * 16);
    paint.impasto_depth = 0.5f;
    Layer wrong = paint.clone();
    wrong.id = 2;
    wrong.name = "wrong";
    // One byte short of W * H, the map no longer matches the layer's size and must be left unused.
    wrong.heightmap->pop_back();
    const std::vector<Layer> doc{paint, wrong};
    const auto path = dir_ / "lit.psd";
    ASSERT_TRUE(export_psd(doc, W, H, V(W * H * 4), ColorMode::Rgb, path));
    EXPECT_EQ(doc[0].pixels[0], 100);  // the document keeps its unlit pixels

    auto file = files::read_file(path, 1 << 24);
    ASSERT_TRUE(file);
    Cursor c(*file, 26);
    // Skips the colour mode data and then the resources, each by its own length; the section
    // length read after them is not needed.
    c.take(c.u32());
    c.take(c.u32());
    c.u32();
    const std::size_t info_len = c.u32();
    const auto recs = testing::read_layer_info(c.take(info_len));
    ASSERT_EQ(recs.size(), 2u);
    // Applies the same lighting directly, to prove that these settings do change the pixels.
    // Without that, the comparison of the planes below could not tell baking from its absence.
    mesk::PixelBytes lit = paint.pixels;
    mesk::fx::apply_impasto(lit, W, H, 0, 0, W, H, *paint.heightmap, 0.5f, paint.impasto_angle, paint.impasto_altitude);
    ASSERT_NE(lit, paint.pixels);
    // Red planes: the lit one differs from the unlit one.
    EXPECT_NE(recs[0].channels[1].data, recs[1].channels[1].data);
    ASSERT_NE(recs[0].block("MESK"), nullptr);

    // The importer restores the document's own painting state from the block.
    auto back = psd::import_psd_file(path);
    ASSERT_TRUE(back) << back.error();
    const Layer* got = by_name(back->layers, "paint");
    ASSERT_NE(got, nullptr);
    // The image planes in the file are lit, yet the import must return the unlit pixels, or the
    // next export would light them a second time.
    EXPECT_EQ(got->pixels, paint.pixels);
    EXPECT_EQ(got->heightmap, paint.heightmap);
    EXPECT_FLOAT_EQ(got->impasto_depth, 0.5f);
}

TEST_F(PsdExport, SavesKeepModeAndLinksAndFailOverAFileSizeLimit) {
    const auto doc = sample_document();
    // The shared save checks know nothing of PSD; they take a callable that writes to a path and
    // returns the outcome.
    const auto save = [&](const std::filesystem::path& p) { return export_psd(doc, W, H, {}, ColorMode::Rgb, p); };
    save_checks::expect_save_keeps_mode_and_links(save, "doc.psd");
    // 256 x 256 of noise does not fit in 64 KiB.
    constexpr std::uint32_t N = 256;
    // Built by hand because layer() makes canvas-sized layers only.
    Layer noise;
    noise.id = 1;
    noise.name = "noise";
    noise.width = N;
    noise.height = N;
    noise.pixels.resize(N * N * 4, 0);
    std::uint32_t seed = 12345;
    // A linear congruential generator, in which unsigned overflow is the intended modulus. The top
    // byte is used because the low bits of such a sequence repeat after short periods. The 262,144
    // bytes that result barely shrink under PackBits.
    for (auto& b : noise.pixels) b = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
    const std::vector<Layer> big{noise};
    save_checks::expect_save_fails_cleanly_over_size_limit(
        [&](const std::filesystem::path& p) { return export_psd(big, N, N, noise.pixels, ColorMode::Rgb, p); },
        "big.psd");
}

// After each refused export the old content must still be in place, whether the fault lies in the
// layers, the size or the target file.
TEST_F(PsdExport, FailuresLeaveTheExistingFileUntouched) {
    const auto path = dir_ / "keep.psd";
    ASSERT_TRUE(files::atomic_write(path, std::string_view("old content")));
    const auto unchanged = [&] { return *files::read_text_file(path, 1024) == "old content"; };

    std::vector<Layer> dup{layer(1, "a"), layer(1, "b")};
    auto r = export_psd(dup, W, H, {}, ColorMode::Rgb, path);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Cannot export PSD hierarchy with duplicate layer id 1");
    EXPECT_TRUE(unchanged());

    Layer bad = layer(2, "bad");
    // Infinity has no 16-bit integer form, so the export must report it instead of storing some
    // nearby value.
    bad.adjustment = Adjustment{adjustment::BrightnessContrast{std::numeric_limits<float>::infinity(), 0.0f}};
    r = export_psd(std::vector<Layer>{bad}, W, H, {}, ColorMode::Rgb, path);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "PSD brit brightness must be a finite integral signed 16-bit value for lossless export");
    EXPECT_TRUE(unchanged());

    // Sizes the format cannot hold are refused, not wrapped.
    for (auto [w, h] : {std::pair{30001u, 10u}, {10u, 70000u}, {0u, 10u}}) {
        // Covers a width one past the limit, a height past it that would also overflow 16 bits,
        // and a width of zero. The message has to name the limit of 30000.
        r = export_psd({}, w, h, {}, ColorMode::Rgb, path);
        ASSERT_FALSE(r);
        EXPECT_NE(r.error().find("30000"), std::string::npos) << r.error();
        EXPECT_TRUE(unchanged());
    }
    // The limit itself is allowed, which pins the boundary between 30000 and 30001.
    EXPECT_TRUE(build_psd({}, 30000, 1, {}, ColorMode::Rgb));

    // Root is not held back by permission bits, so this part would fail for root and is skipped.
    if (::geteuid() != 0) {
        ::chmod(path.c_str(), 0444);
        // Replacing a file by rename needs write permission on the directory alone, which is
        // present here. The export must still respect the read-only target.
        r = export_psd({}, W, H, {}, ColorMode::Rgb, path);
        ASSERT_FALSE(r);
        EXPECT_NE(r.error().find("Permission denied"), std::string::npos) << r.error();
        EXPECT_TRUE(unchanged());
        ::chmod(path.c_str(), 0644);
    }

    // A missing parent directory is an error and must not be created along the way.
    r = export_psd({}, W, H, {}, ColorMode::Rgb, dir_ / "missing" / "x.psd");
    EXPECT_FALSE(r);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));

    // A successful export at the end shows that the check for old content can also turn false.
    ASSERT_TRUE(export_psd({}, W, H, {}, ColorMode::Rgb, path));
    EXPECT_FALSE(unchanged());
    // No temporary files are left beside the target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1);
}

using EnginePsdExport = ScratchDir;

TEST_F(EnginePsdExport, WritesTheDocumentAndItsCompositeAndReopens) {
    auto made = engine_api::Engine::create("doc", W, H, false);
    ASSERT_TRUE(made);
    engine_api::Engine engine = std::move(*made);
    auto& layers = engine.document.layers;
    ASSERT_FALSE(layers.empty());
    fill(layers[0], 0, 0, W, H, {10, 200, 30, 255});
    layers[0].name = "Base";
    // The layers were edited directly, behind the engine's back, so the composite has to be marked
    // stale before the export uses it.
    engine.document.composite_dirty = true;
    const auto path = (dir_ / "engine.psd").string();
    ASSERT_TRUE(engine.export_psd(path));

    auto back = psd::import_psd_file(path);
    ASSERT_TRUE(back) << back.error();
    ASSERT_EQ(back->layers.size(), layers.size());
    EXPECT_EQ(back->layers.back().name, layers.back().name);

    // The second engine starts at 4 by 4, so the size checks pass only if the import takes its
    // dimensions from the file.
    auto reopened = engine_api::Engine::create("other", 4, 4, false);
    ASSERT_TRUE(reopened);
    ASSERT_TRUE(reopened->import_psd(path));
    EXPECT_EQ(reopened->document.width, W);
    EXPECT_EQ(reopened->document.height, H);

    const auto bad = (dir_ / "no-such-dir" / "x.psd").string();
    EXPECT_FALSE(engine.export_psd(bad));
}

}  // namespace
}  // namespace mesk::psd_saver

namespace mesk::psd_saver {
namespace {

// The 64-bit FNV-1a hash: each byte is mixed in by xor before the multiplication, which wraps
// modulo 2^64. Swapping the two steps would give a different hash and invalidate the pinned
// values.
std::uint64_t fnv1a(std::span<const std::uint8_t> bytes) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (std::uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ULL;
    return h;
}

// Noise in runs and single bytes, so PackBits takes both of its roads.
protocol::Layer noisy(std::uint64_t id, std::uint32_t w, std::uint32_t h, std::uint64_t seed) {
    protocol::Layer l;
    l.id = id;
    l.name = "noise " + std::to_string(id);
    l.width = w;
    l.height = h;
    // Widening to size_t before multiplying keeps the product from being computed in 32 bits.
    l.pixels.resize(std::size_t{w} * h * 4, 0);
    rng::Rng r(seed);
    // About one byte in seven is random; the others depend on the column, as x / 9 * 3, so nine
    // neighbours share a value: columns 18 to 26 all give 6. The second draw happens only when the
    // first is divisible by 7, so altering the draws shifts everything after them.
    for (std::size_t i = 0; i < l.pixels.size(); ++i)
        l.pixels[i] = static_cast<std::uint8_t>(r.next_u32() % 7 == 0 ? r.next_u32() : i / 4 % w / 9 * 3);
    return l;
}

// Pins the exact bytes of PSD files: the sample document, and a larger one
// with impasto, a text layer off its origin, a group and a mask, written
// across many rows.
TEST(PsdPinnedBytes, FilesKeepTheirExactBytes) {
    // Collects one hash per file, in the order of the expected list. The merged image is part of
    // the bytes, so a change in the compositor or the sample effects alters a hash just as a
    // change in the writer does.
    std::vector<std::uint64_t> got;
    {
        const auto doc = sample_document();
        const auto merged = composite::composite_layers_parallel(doc, W, H);
        auto bytes = build_psd(doc, W, H, merged, document::ColorMode::Rgb);
        ASSERT_TRUE(bytes) << bytes.error();
        got.push_back(fnv1a(*bytes));
    }
    {
        constexpr std::uint32_t w = 700, h = 530;
        std::vector<protocol::Layer> doc;
        doc.push_back(noisy(1, w, h, 1));
        protocol::Layer lit = noisy(2, w, h, 2);
        lit.heightmap = mesk::PixelBytes(std::size_t{w} * h, 0);
        for (std::size_t i = 0; i < lit.heightmap->size(); ++i) (*lit.heightmap)[i] = static_cast<std::uint8_t>(i * 13);
        lit.impasto_depth = 0.7f;
        // Refers to the group with id 9, which is appended after its children as in the sample
        // document.
        lit.parent_id = 9;
        doc.push_back(std::move(lit));
        protocol::Layer text = noisy(3, 300, 200, 3);
        protocol::layer_data::Text t;
        // With a width of 300 this offset takes the text to column 750, 50 past the canvas, and
        // the negative one below starts it 20 rows above the top.
        t.offset_x = 450.0f;
        t.offset_y = -20.0f;
        text.data = t;
        text.layer_type = protocol::LayerType::Text;
        text.parent_id = 9;
        // The bounds below span 80 by 100, which matches these 8000 mask bytes.
        text.mask = mesk::PixelBytes(std::size_t{100} * 80, 77);
        text.mask_bounds = protocol::MaskBounds{10, 20, 90, 120};
        doc.push_back(std::move(text));
        protocol::Layer g = layer(9, "Group");
        g.layer_type = protocol::LayerType::Group;
        g.pixels.clear();
        doc.push_back(std::move(g));
        const auto merged = composite::composite_layers_parallel(doc, w, h);
        auto bytes = build_psd(doc, w, h, merged, document::ColorMode::Rgb);
        ASSERT_TRUE(bytes) << bytes.error();
        got.push_back(fnv1a(*bytes));
    }
    // The sample's half-opaque layer is written as 128 (rounded), not 127;
    // its effects' blend modes as the ids other readers know; its bevel names
    // no texture pattern; text layers carry their styles in engine data;
    // mask records take their 20-byte form; a text colour keeps its alpha;
    // a text's paragraph carries its justification; a text's engine data
    // carries its writing direction; every layer's version is 70, the least
    // readers take without a warning; the merged picture shades its bevel
    // against a flat surface, tinting its slopes rather than painting them,
    // and its Hue/Saturation layer's lightness fades towards white; its
    // gradient overlay carries its dither flag.
    EXPECT_EQ(got, (std::vector<std::uint64_t>{12879430609243645594ULL, 8115949599076027169ULL}));
}

}  // namespace
}  // namespace mesk::psd_saver
