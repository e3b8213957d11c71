// Our KRA files as Krita itself draws them (`krita FILE --export`), where
// Krita is installed; each check prints the largest pixel difference found.
#include "krita_peer.hpp"
#include "mesk/composite/compositor.hpp"
#include "mesk/kra/kra_export.hpp"
#include "mesk/kra/kra_import.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/protocol/layer_effect.hpp"
#include "mesk/vector/preset_shapes.hpp"
#include "mesk/vector/rasterize.hpp"
#include "shape_round_trip.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace kra = mesk::kra;
using mesk::kra::testing::pixels_far_off;
using mesk::kra::testing::shape_layer;
using mesk::protocol::Layer;
using mesk::protocol::LayerType;

Layer filled(std::uint64_t id, std::string name, std::uint32_t w, std::uint32_t h, int x0, int y0, int x1, int y1,
             std::array<std::uint8_t, 4> rgba) {
    Layer l;
    l.id = id;
    l.name = std::move(name);
    l.width = w;
    l.height = h;
    l.pixels.resize(static_cast<std::size_t>(w) * h * 4, 0);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 4; ++c) l.pixels[(static_cast<std::size_t>(y) * w + x) * 4 + c] = rgba[c];
    return l;
}

// A grey ramp from black at the left to white at the right, opaque.
Layer grey_ramp(std::uint64_t id, std::uint32_t w, std::uint32_t h) {
    Layer l = filled(id, "Ramp", w, h, 0, 0, 0, 0, {});
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const auto v = static_cast<std::uint8_t>(x * 255 / (w - 1));
            std::uint8_t* p = &l.pixels[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    return l;
}

class KritaPeer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!mesk::testing::krita_installed()) GTEST_SKIP() << "Krita is not installed: our files are not checked in it";
        dir_ = fs::temp_directory_path() /
               ("mesk-krita-peer-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // Our composite and Krita's rendering of the same document, written as
    // KRA to dir_/name.kra.
    struct Pair {
        std::vector<std::uint8_t> ours, krita;
        std::string log;
    };
    Pair render(const std::vector<Layer>& layers, std::uint32_t w, std::uint32_t h, const std::string& name,
                mesk::testing::KritaRoad road = mesk::testing::KritaRoad::Export) {
        const auto composite = mesk::composite::composite_layers_parallel(layers, w, h);
        const fs::path path = dir_ / (name + ".kra");
        auto saved = kra::kra_export::export_kra(layers, w, h, composite, path);
        EXPECT_TRUE(saved) << saved.error();
        auto drawn = mesk::testing::krita_render(path, road);
        Pair p{std::vector<std::uint8_t>(composite.begin(), composite.end()), {}, {}};
        if (drawn) {
            EXPECT_EQ(drawn->width, w) << drawn->log;
            EXPECT_EQ(drawn->height, h);
            p.krita = std::move(drawn->rgba);
            p.log = std::move(drawn->log);
        }
        return p;
    }
    fs::path dir_;
};

// The largest channel difference over the pixels of a rectangle.
int largest_in(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, std::uint32_t w, int x0, int y0,
               int x1, int y1) {
    if (a.size() != b.size() || a.empty()) return 256;
    int worst = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 4; ++c) {
                const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4 + c;
                worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
            }
    return worst;
}

TEST_F(KritaPeer, DrawsTheStylesOfALibraryWithABevelAndAnEffectInDivide) {
    // A bevel next to other styles: Krita refuses a whole style library that
    // names a pattern it lacks, and would draw none of them. The colour
    // overlay in Divide is drawn with Krita's own id for the mode.
    constexpr std::uint32_t W = 48, H = 32;
    using namespace mesk::protocol;
    Layer bg = filled(1, "Background", W, H, 0, 0, W, H, {200, 120, 60, 255});
    Layer bevelled = filled(2, "Bevelled", W, H, 4, 4, 20, 20, {220, 40, 40, 255});
    effect::BevelEmboss bevel{};
    bevel.enabled = true;
    bevel.size = 4.0f;
    bevel.depth = 100.0f;
    bevel.angle = 120.0f;
    bevel.altitude = 30.0f;
    bevel.highlight_blend = "screen";
    bevel.highlight_color = {255, 255, 255, 255};
    bevel.highlight_opacity = 0.75f;
    bevel.shadow_blend = "multiply";
    bevel.shadow_color = {0, 0, 0, 255};
    bevel.shadow_opacity = 0.75f;
    bevelled.effects = {bevel};
    Layer overlaid = filled(3, "Overlaid", W, H, 26, 4, 44, 20, {100, 150, 200, 255});
    overlaid.effects = {effect::ColorOverlay{true, "divide", {128, 200, 255, 255}, 1.0f}};
    // Krita's export now and then saves before its projection is whole: a
    // drawing that differs is asked for once more.
    Pair p;
    int overlay = 256;
    for (int attempt = 0; attempt < 2 && overlay > 2; ++attempt) {
        p = render({bg, bevelled, overlaid}, W, H, "styles");
        ASSERT_FALSE(p.krita.empty()) << p.log;
        overlay = largest_in(p.ours, p.krita, W, 27, 5, 43, 19);
    }
    EXPECT_EQ(p.log.find("Couldn't load layer styles"), std::string::npos) << p.log;
    EXPECT_EQ(p.log.find("non-existent pattern"), std::string::npos) << p.log;
    std::printf("Krita, styles with a bevel: overlay in Divide off by %d\n", overlay);
    EXPECT_LE(overlay, 2);
    // The bevel is drawn at all: its square is no longer flat red.
    int lit = 0;
    for (int y = 4; y < 20; ++y)
        for (int x = 4; x < 20; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * W + x) * 4;
            lit = std::max({lit, std::abs(int(p.krita[i]) - 220), std::abs(int(p.krita[i + 1]) - 40)});
        }
    EXPECT_GT(lit, 20);
}

TEST_F(KritaPeer, DrawsBrightnessContrastLayersAsWeDo) {
    // Over a grey ramp. Krita draws the written curve on the stored levels of
    // a grey (a curve over CIE lightness left up to 6 levels between the two
    // drawings; before that, Krita drew the layer as no change at all).
    constexpr std::uint32_t W = 256, H = 4;
    for (const auto& [brightness, contrast] : {std::pair{75.0f, 0.0f}, {-40.0f, 60.0f}}) {
        SCOPED_TRACE(testing::Message() << "brightness " << brightness << ", contrast " << contrast);
        Layer adjust = filled(2, "Adjust", W, H, 0, 0, 0, 0, {});
        adjust.adjustment = mesk::protocol::adjustment::BrightnessContrast{brightness, contrast};
        const auto p = render({grey_ramp(1, W, H), adjust}, W, H, "bc");
        ASSERT_EQ(p.krita.size(), p.ours.size()) << p.log;
        const int worst = largest_in(p.ours, p.krita, W, 0, 0, W, H);

        std::printf("Krita, brightness %g contrast %g over a grey ramp: largest difference %d\n",
                    static_cast<double>(brightness), static_cast<double>(contrast), worst);
        EXPECT_LE(worst, 2);
    }
}

}  // namespace

namespace {

TEST_F(KritaPeer, DrawsPaintLayersInDivideAsWeDo) {
    // Every pair of a grey ramp below and a ramp of colours above, the upper
    // layer in Divide: Krita draws the mode from the id we write for it.
    constexpr std::uint32_t W = 64, H = 64;
    Layer below = grey_ramp(1, W, H);
    Layer above = filled(2, "Divide", W, H, 0, 0, 0, 0, {});
    for (std::uint32_t y = 0; y < H; ++y)
        for (std::uint32_t x = 0; x < W; ++x) {
            std::uint8_t* p = &above.pixels[(static_cast<std::size_t>(y) * W + x) * 4];
            p[0] = static_cast<std::uint8_t>(y * 255 / (H - 1));
            p[1] = static_cast<std::uint8_t>(255 - y * 255 / (H - 1));
            p[2] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, 64 + y * 2));
            p[3] = 255;
        }
    above.blend_mode = mesk::blend::BlendMode::Divide;
    const auto p = render({below, above}, W, H, "divide");
    ASSERT_FALSE(p.krita.empty()) << p.log;
    const int worst = largest_in(p.ours, p.krita, W, 0, 0, W, H);
    std::printf("Krita, paint layers in Divide: largest difference %d\n", worst);
    EXPECT_LE(worst, 2);
}

}  // namespace

namespace {

TEST_F(KritaPeer, PlacesShapeLayersAtTheDeclaredResolution) {
    // A filled rectangle on a shape layer, written at three resolutions:
    // Krita sizes the layer's SVG by the resolution the file declares.
    namespace sh = mesk::protocol::shape;
    constexpr std::uint32_t W = 64, H = 48;
    for (const float ppi : {72.0f, 100.0f, 300.0f}) {
        SCOPED_TRACE(testing::Message() << ppi << " ppi");
        Layer bg = filled(1, "Background", W, H, 0, 0, W, H, {255, 255, 255, 255});
        sh::Rect rect;
        rect.x1 = 6; rect.y1 = 6; rect.x2 = 30; rect.y2 = 40;
        rect.fill = true; rect.fill_color = {20, 40, 220, 255};
        const std::vector<Layer> layers{bg, shape_layer(2, W, H, {rect})};
        const auto composite = mesk::composite::composite_layers_parallel(layers, W, H);
        const std::vector<std::uint8_t> ours(composite.begin(), composite.end());
        const fs::path path = dir_ / ("shapes-" + std::to_string(int(ppi)) + ".kra");
        ASSERT_TRUE(kra::kra_export::export_kra(layers, W, H, composite, path, {}, ppi));
        // Krita's command-line export now and then saves before it has
        // drawn a shape layer: the scripted road waits for the document.
        auto drawn = mesk::testing::krita_render(path, mesk::testing::KritaRoad::Scripted);
        ASSERT_TRUE(drawn);
        ASSERT_EQ(drawn->rgba.size(), ours.size()) << drawn->log;
        std::size_t off = 0;
        for (std::size_t i = 0; i < ours.size(); i += 4) off += std::abs(int(ours[i]) - int(drawn->rgba[i])) > 64;
        std::printf("Krita, shape layer at %g ppi: %zu pixels off\n", static_cast<double>(ppi), off);
        EXPECT_LE(off, 4u);
    }
}

}  // namespace

namespace {

TEST_F(KritaPeer, DrawsTheShapeToolsFiguresAndLineEndsAsWeDo) {
    // The figures the shape tools make (one turned and flipped, one with a
    // hole, one with sharp corners) and a thick line with square ends, on a
    // shape layer over white.
    namespace sh = mesk::protocol::shape;
    using mesk::kra::testing::figure;
    constexpr std::uint32_t W = 96, H = 64;
    sh::Line line;
    line.x1 = 10, line.y1 = 56, line.x2 = 86, line.y2 = 56;
    line.stroke = 6, line.color = {30, 30, 200, 255};
    line.cap_start = line.cap_end = mesk::protocol::LineCap::Square;
    const std::vector<Layer> layers{
        filled(1, "Background", W, H, 0, 0, W, H, {255, 255, 255, 255}),
        shape_layer(2, W, H,
                    {figure("star", 30, 4, 4, 44, 0.5f), figure("gear", 34, 4, 62, 44, 0.0f),
                     figure("bolt", 66, 4, 92, 44, 0.0f), line})};
    const auto p = render(layers, W, H, "figures", mesk::testing::KritaRoad::Scripted);
    ASSERT_EQ(p.krita.size(), p.ours.size()) << p.log;
    const std::size_t off = pixels_far_off(p.ours, p.krita, 3);
    std::printf("Krita, the shape tools' figures: %zu pixels off\n", off);
    EXPECT_LE(off, 24u);
}

TEST_F(KritaPeer, DrawsArrowsAndCylindersAsWeDoAndKeepsThemWhenItSavesThem) {
    // Lines with arrow ends, the arrow kind and a turned filled cylinder, on
    // a shape layer over white. Saved again by Krita, the arrows come back as
    // they were.
    constexpr std::uint32_t W = 128, H = 96;
    const Layer bg = filled(1, "Background", W, H, 0, 0, W, H, {255, 255, 255, 255});
    const Layer v = shape_layer(2, W, H, mesk::kra::testing::arrows_and_cylinder());
    const auto p = render({bg, v}, W, H, "arrows", mesk::testing::KritaRoad::Scripted);
    ASSERT_EQ(p.krita.size(), p.ours.size()) << p.log;
    const std::size_t off = pixels_far_off(p.ours, p.krita, 3);
    std::printf("Krita, arrows and a cylinder: %zu pixels off\n", off);
    EXPECT_LE(off, 24u);

    const fs::path path = dir_ / "arrows.kra";
    const fs::path again = dir_ / "saved-by-krita.kra";
    const std::string log =
        mesk::testing::krita_detail::run(fs::temp_directory_path() / "mesk-krita-peer-home",
                                         "krita \"$MESK_KRITA_IN\" --export --export-filename \"$MESK_KRITA_OUT\" 2>&1",
                                         {{"MESK_KRITA_IN", path.string()}, {"MESK_KRITA_OUT", again.string()}});
    auto back = kra::kra_import::open_kra(again);
    ASSERT_TRUE(back) << back.error() << log;
    const auto shapes_layer = std::ranges::find_if(*back, [](const Layer& l) { return l.data.shapes(); });
    ASSERT_NE(shapes_layer, back->end());
    const auto& list = *shapes_layer->data.shapes();
    const auto& want = *v.data.shapes();
    ASSERT_GE(list.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(list[i].index(), want[i].index());
        std::visit(
            [&](const auto& got) {
                const auto& w = std::get<std::decay_t<decltype(got)>>(want[i]);
                if constexpr (requires { got.cap_end; }) {
                    EXPECT_EQ(std::pair(got.cap_start, got.cap_end), std::pair(w.cap_start, w.cap_end));
                }
                if constexpr (requires { got.thick; }) {
                    EXPECT_EQ(std::pair(got.thick, got.fill), std::pair(w.thick, w.fill));
                }
                if constexpr (requires { got.x1; }) {
                    EXPECT_NEAR(got.x1, w.x1, 0.01f);
                    EXPECT_NEAR(got.y1, w.y1, 0.01f);
                    EXPECT_NEAR(got.x2, w.x2, 0.01f);
                    EXPECT_NEAR(got.y2, w.y2, 0.01f);
                }
            },
            static_cast<const mesk::protocol::VectorShape::variant&>(list[i]));
    }
    // Drawn again from the shapes read back, as before.
    const auto again_drawn = mesk::composite::composite_layers_parallel(
        std::vector<Layer>{bg, mesk::kra::testing::redrawn(*shapes_layer)}, W, H);
    EXPECT_LE(pixels_far_off(p.ours, again_drawn, 3), 8u);
}

TEST_F(KritaPeer, DrawsClippedLayersOverABaseAboveOthersAsWeDo) {
    // A red band clipped to a green square that is not the lowest layer of
    // its list: over a background, and at the bottom of a pass-through group
    // over a background. Krita drew the band across the whole canvas.
    constexpr std::uint32_t W = 32, H = 24;
    for (const bool in_pass_through : {false, true}) {
        SCOPED_TRACE(in_pass_through ? "in a pass-through group" : "over a background");
        std::vector<Layer> layers;
        layers.push_back(filled(1, "Background", W, H, 0, 0, W, H, {240, 240, 240, 255}));
        layers.push_back(filled(2, "Base", W, H, 8, 4, 24, 20, {0, 160, 0, 255}));
        layers.push_back(filled(3, "Band", W, H, 0, 10, W, 14, {220, 0, 0, 255}));
        layers.back().clipping_mask = true;
        layers.push_back(filled(4, "Above", W, H, 2, 2, 6, 22, {0, 0, 200, 255}));
        if (in_pass_through) {
            Layer group = filled(10, "Group", W, H, 0, 0, 0, 0, {});
            group.layer_type = LayerType::Group;
            group.blend_mode = mesk::blend::BlendMode::PassThrough;
            for (std::size_t i = 1; i < 3; ++i) layers[i].parent_id = 10;
            layers.insert(layers.begin() + 3, std::move(group));
        }
        const auto p = render(layers, W, H, in_pass_through ? "clip-pass" : "clip");
        ASSERT_EQ(p.krita.size(), p.ours.size()) << p.log;
        const int worst = largest_in(p.ours, p.krita, W, 0, 0, W, H);
        std::printf("Krita, a clipped band over a base above others: largest difference %d\n", worst);
        EXPECT_LE(worst, 2);

        // Saved again by Krita, which keeps none of our attributes: the band
        // is still clipped (in the group Krita keeps) and draws as before.
        const fs::path ours = dir_ / (in_pass_through ? "clip-pass.kra" : "clip.kra");
        const fs::path again = dir_ / "saved-by-krita.kra";
        const std::string log = mesk::testing::krita_detail::run(
            fs::temp_directory_path() / "mesk-krita-peer-home",
            "krita \"$MESK_KRITA_IN\" --export --export-filename \"$MESK_KRITA_OUT\" 2>&1",
            {{"MESK_KRITA_IN", ours.string()}, {"MESK_KRITA_OUT", again.string()}});
        auto back = kra::kra_import::open_kra(again);
        ASSERT_TRUE(back) << back.error() << log;
        const auto band = std::ranges::find_if(*back, [](const Layer& l) { return l.name == "Band"; });
        ASSERT_NE(band, back->end());
        EXPECT_TRUE(band->clipping_mask);
        const auto drawn = mesk::composite::composite_layers_parallel(*back, W, H);
        EXPECT_LE(largest_in(p.ours, std::vector<std::uint8_t>(drawn.begin(), drawn.end()), W, 0, 0, W, H), 2);
    }
}

}  // namespace

namespace {

TEST_F(KritaPeer, DrawsClippingToABaseInheritAlphaCannotShowAsWeDo) {
    // A red band clipped to a green square over a grey background, the square's
    // right part half transparent. Only the base's own alpha clips: not its mask,
    // mode, opacity or visibility; and a group between them passes over. Krita
    // drew the band across the whole canvas in each case.
    constexpr std::uint32_t W = 32, H = 24;
    const struct {
        const char* name;
        void (*change)(std::vector<Layer>&);
    } cases[] = {
        {"base with a mask",
         [](std::vector<Layer>& ls) {
             Layer& base = ls[1];
             base.mask = mesk::PixelBytes(std::size_t{W} * H, 255);
             for (std::uint32_t y = 0; y < H; ++y)
                 for (std::uint32_t x = 0; x < 12; ++x) (*base.mask)[y * W + x] = 0;
             base.mask_bounds =
                 mesk::protocol::MaskBounds{0, 0, static_cast<std::int32_t>(H), static_cast<std::int32_t>(W)};
         }},
        {"base in Multiply", [](std::vector<Layer>& ls) { ls[1].blend_mode = mesk::blend::BlendMode::Multiply; }},
        {"base at half opacity", [](std::vector<Layer>& ls) { ls[1].opacity = 0.5f; }},
        {"hidden base", [](std::vector<Layer>& ls) { ls[1].visible = false; }},
        {"base below a group",
         [](std::vector<Layer>& ls) {
             Layer group = filled(10, "Group", W, H, 0, 0, 0, 0, {});
             group.layer_type = LayerType::Group;
             Layer inside = filled(11, "Inside", W, H, 2, 2, 6, 22, {0, 0, 200, 255});
             inside.parent_id = 10;
             ls.insert(ls.begin() + 2, std::move(group));
             ls.insert(ls.begin() + 2, std::move(inside));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Layer> layers;
        layers.push_back(filled(1, "Background", W, H, 0, 0, W, H, {200, 200, 200, 255}));
        layers.push_back(filled(2, "Base", W, H, 8, 4, 24, 20, {0, 160, 0, 255}));
        for (std::uint32_t y = 4; y < 20; ++y)
            for (std::uint32_t x = 18; x < 24; ++x) layers.back().pixels[(y * W + x) * 4 + 3] = 128;
        layers.push_back(filled(3, "Band", W, H, 0, 10, W, 14, {220, 0, 0, 255}));
        layers.back().clipping_mask = true;
        c.change(layers);
        const auto p = render(layers, W, H, "clip-mask");
        ASSERT_EQ(p.krita.size(), p.ours.size()) << p.log;
        const int worst = largest_in(p.ours, p.krita, W, 0, 0, W, H);
        std::printf("Krita, a band clipped to a %s: largest difference %d\n", c.name, worst);
        EXPECT_LE(worst, 2);

        // Read back by us: the band is clipped, with no mask of its own.
        auto back = kra::kra_import::open_kra(dir_ / "clip-mask.kra");
        ASSERT_TRUE(back) << back.error();
        const auto band = std::ranges::find_if(*back, [](const Layer& l) { return l.name == "Band"; });
        ASSERT_NE(band, back->end());
        EXPECT_TRUE(band->clipping_mask);
        EXPECT_FALSE(band->mask.has_value());
        const auto drawn = mesk::composite::composite_layers_parallel(*back, W, H);
        EXPECT_EQ(std::vector<std::uint8_t>(drawn.begin(), drawn.end()), p.ours);
    }
}

}  // namespace

namespace {

// A picture of many colours: the hue turns along the rows and the colours
// darken down the columns, opaque.
Layer colour_field(std::uint64_t id, std::uint32_t w, std::uint32_t h) {
    Layer l = filled(id, "Colours", w, h, 0, 0, 0, 0, {});
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const float hue = static_cast<float>(x) / static_cast<float>(w) * 6.0f;
            const float v = 1.0f - 0.7f * static_cast<float>(y) / static_cast<float>(h - 1);
            const int sector = static_cast<int>(hue);
            const float f = hue - static_cast<float>(sector);
            const float rgb[6][3] = {{1, f, 0}, {1 - f, 1, 0}, {0, 1, f}, {0, 1 - f, 1}, {f, 0, 1}, {1, 0, 1 - f}};
            std::uint8_t* p = &l.pixels[(static_cast<std::size_t>(y) * w + x) * 4];
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>(std::lround((0.15f + 0.85f * rgb[sector][c]) * v * 255.0f));
            p[3] = 255;
        }
    return l;
}

std::vector<std::uint8_t> ramp_table(int lo, int hi) {
    std::vector<std::uint8_t> t(256);
    for (int i = 0; i < 256; ++i) t[i] = static_cast<std::uint8_t>(lo + (hi - lo) * i / 255);
    return t;
}

TEST_F(KritaPeer, DrawsEachKindOfAdjustmentLayerAsWeDo) {
    // Each kind over a picture of many colours: over everything, clipped to
    // a square above it, and in a group with that square. Krita drew a
    // clipped adjustment over the whole canvas, and moved the lightness of
    // Hue/Saturation otherwise than we did. A gradient map's table is
    // written as 256 stops that Krita mixes again: up to 2 levels apart.
    namespace adj = mesk::protocol::adjustment;
    constexpr std::uint32_t W = 96, H = 32;
    const struct {
        const char* name;
        mesk::protocol::Adjustment adjustment;
    } kinds[] = {
        {"curves", adj::Curves{ramp_table(0, 255), ramp_table(40, 200), ramp_table(255, 0)}},
        {"gradient map", adj::GradientMap{ramp_table(20, 250), ramp_table(0, 120), ramp_table(140, 30)}},
        {"hue/saturation", adj::HueSaturation{60, -30, 20}},
        {"brightness/contrast", adj::BrightnessContrast{30, 40}},
    };
    for (const auto& k : kinds) {
        for (const char* where : {"over everything", "clipped to a square", "in a group"}) {
            SCOPED_TRACE(testing::Message() << k.name << " " << where);
            std::vector<Layer> layers{colour_field(1, W, H)};
            Layer adjust = filled(3, "Adjust", W, H, 0, 0, 0, 0, {});
            adjust.adjustment = k.adjustment;
            if (std::string_view(where) != "over everything") {
                Layer square = colour_field(2, W, H);
                for (std::uint32_t y = 0; y < H; ++y)
                    for (std::uint32_t x = 0; x < W; ++x)
                        if (x < 30 || x >= 70 || y < 6 || y >= 26) square.pixels[(y * W + x) * 4 + 3] = 0;
                layers.push_back(std::move(square));
            }
            if (std::string_view(where) == "clipped to a square") adjust.clipping_mask = true;
            if (std::string_view(where) == "in a group") {
                Layer group = filled(10, "Group", W, H, 0, 0, 0, 0, {});
                group.layer_type = LayerType::Group;
                layers.back().parent_id = 10;
                adjust.parent_id = 10;
                layers.push_back(std::move(adjust));
                layers.push_back(std::move(group));
            } else {
                layers.push_back(std::move(adjust));
            }
            const auto p = render(layers, W, H, "adjust");
            ASSERT_EQ(p.krita.size(), p.ours.size()) << p.log;
            const int worst = largest_in(p.ours, p.krita, W, 0, 0, W, H);
            std::printf("Krita, %s %s: largest difference %d\n", k.name, where, worst);
            for (std::size_t i = 0; i < p.ours.size() && worst > 2; i += 4) {
                int d = 0;
                for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(p.ours[i + c]) - int(p.krita[i + c])));
                if (d != worst) continue;
                const auto& src = layers.front().pixels;
                std::printf("  at %zu,%zu: source %d %d %d ours %d %d %d krita %d %d %d\n", (i / 4) % W, (i / 4) / W,
                            src[i], src[i + 1], src[i + 2], p.ours[i], p.ours[i + 1], p.ours[i + 2], p.krita[i],
                            p.krita[i + 1], p.krita[i + 2]);
                break;
            }
            EXPECT_LE(worst, 2);
            // Read back by us: the clipped one clipped and without a mask of
            // its own, drawn as before.
            auto back = kra::kra_import::open_kra(dir_ / "adjust.kra");
            ASSERT_TRUE(back) << back.error();
            const auto again = std::ranges::find_if(*back, [](const Layer& l) { return l.name == "Adjust"; });
            ASSERT_NE(again, back->end());
            EXPECT_EQ(again->adjustment, k.adjustment);
            EXPECT_EQ(again->clipping_mask, std::string_view(where) == "clipped to a square");
            EXPECT_FALSE(again->mask.has_value());
            const auto drawn = mesk::composite::composite_layers_parallel(*back, W, H);
            EXPECT_EQ(largest_in(p.ours, std::vector<std::uint8_t>(drawn.begin(), drawn.end()), W, 0, 0, W, H), 0);
        }
    }
}

}  // namespace

namespace {

TEST_F(KritaPeer, OpensAdjustmentLayersKritaSavedAgainAndDrawsThemAsBefore) {
    // Our file with every kind of adjustment layer (one clipped, one at half
    // opacity, two in a group), saved again by Krita: Krita keeps a
    // Brightness/Contrast layer as a single curve for all colour channels,
    // which the file could not be opened with.
    constexpr std::uint32_t W = 96, H = 32;
    namespace adj = mesk::protocol::adjustment;
    std::vector<Layer> layers{colour_field(1, W, H)};
    Layer square = colour_field(2, W, H);
    for (std::uint32_t y = 0; y < H; ++y)
        for (std::uint32_t x = 0; x < W; ++x)
            if (x < 30 || x >= 70 || y < 6 || y >= 26) square.pixels[(y * W + x) * 4 + 3] = 0;
    layers.push_back(square);
    const auto add = [&](std::uint64_t id, const char* name, mesk::protocol::Adjustment a) {
        Layer l = filled(id, name, W, H, 0, 0, 0, 0, {});
        l.adjustment = std::move(a);
        layers.push_back(std::move(l));
    };
    add(3, "Curves", adj::Curves{ramp_table(0, 255), ramp_table(40, 200), ramp_table(255, 0)});
    layers.back().clipping_mask = true;
    add(4, "Gradient", adj::GradientMap{ramp_table(20, 250), ramp_table(0, 120), ramp_table(140, 30)});
    layers.back().opacity = 0.5f;
    add(5, "HueSat", adj::HueSaturation{60, -30, 20});
    layers.back().parent_id = 10;
    add(6, "BC", adj::BrightnessContrast{30, 40});
    layers.back().parent_id = 10;
    Layer inside = filled(7, "Inside", W, H, 60, 2, 90, 30, {200, 30, 90, 255});
    inside.parent_id = 10;
    layers.insert(layers.end() - 2, inside);
    Layer group = filled(10, "Group", W, H, 0, 0, 0, 0, {});
    group.layer_type = LayerType::Group;
    layers.push_back(group);
    const auto p = render(layers, W, H, "resave");
    ASSERT_EQ(p.krita.size(), p.ours.size()) << p.log;
    EXPECT_LE(largest_in(p.ours, p.krita, W, 0, 0, W, H), 2);
    const fs::path again = dir_ / "saved-by-krita.kra";
    const std::string log = mesk::testing::krita_detail::run(
        fs::temp_directory_path() / "mesk-krita-peer-home",
        "krita \"$MESK_KRITA_IN\" --export --export-filename \"$MESK_KRITA_OUT\" 2>&1",
        {{"MESK_KRITA_IN", (dir_ / "resave.kra").string()}, {"MESK_KRITA_OUT", again.string()}});
    auto back = kra::kra_import::open_kra(again);
    ASSERT_TRUE(back) << back.error() << log;
    // Krita keeps none of our attributes; every layer still adjusts, and the
    // picture is the same.
    for (const char* name : {"Curves", "Gradient", "HueSat", "BC"})
        EXPECT_NE(std::ranges::find_if(*back, [&](const Layer& l) { return l.name == name && l.adjustment; }),
                  back->end())
            << name;
    const auto drawn = mesk::composite::composite_layers_parallel(*back, W, H);
    EXPECT_LE(largest_in(p.ours, std::vector<std::uint8_t>(drawn.begin(), drawn.end()), W, 0, 0, W, H), 2);
}

}  // namespace

namespace {

// Krita makes a document of its own: a paint layer, the last of its rows
// see-through by degrees, under an Invert filter layer and the filter layers
// named in MESK_KRITA_HIDDEN (id:name, comma-separated), hidden, at the
// configuration Krita gives them at first.
constexpr const char* kFilterLayersScript = R"(import os, time
from krita import Krita, Selection
from PyQt5.QtCore import QCoreApplication, QByteArray

def pump(rounds):
    for _ in range(rounds):
        QCoreApplication.processEvents()
        time.sleep(0.02)

def main(args=None):
    k = Krita.instance()
    doc = k.createDocument(12, 4, "filters", "RGBA", "U8", "", 72.0)
    doc.setBatchmode(True)
    root = doc.rootNode()
    for n in root.childNodes():
        n.remove()
    paint = doc.createNode("Paint", "paintlayer")
    root.addChildNode(paint, None)
    px = bytearray()
    for y in range(4):
        for x in range(12):
            a = 255 if y < 3 else 40 + x * 18
            px += bytes([(255 - x * 19) % 256, (y * 70 + 10) % 256, (x * 23) % 256, a])
    paint.setPixelData(QByteArray(bytes(px)), 0, 0, 12, 4)
    sel = Selection()
    sel.select(0, 0, 12, 4, 255)
    layers = [("invert", "Invert", True)]
    for item in os.environ["MESK_KRITA_HIDDEN"].split(","):
        fid, name = item.split(":")
        layers.append((fid, name, False))
    above = paint
    for fid, name, visible in layers:
        f = k.filter(fid)
        if f is None:
            continue
        layer = doc.createFilterLayer(name, f, sel)
        layer.setVisible(visible)
        root.addChildNode(layer, above)
        above = layer
    pump(20)
    doc.waitForDone()
    doc.refreshProjection()
    doc.waitForDone()
    pump(20)
    doc.saveAs(os.environ["MESK_KRITA_OUT"])
    doc.waitForDone()
    doc.close()
)";

TEST_F(KritaPeer, OpensKritasFilterLayersWithoutTheOnesNoAdjustmentHolds) {
    // Krita's Invert reads as a curve on each colour channel and draws what
    // Krita draws; the filter layers no adjustment of ours holds are left
    // out, each named, and the rest of the document opens.
    const fs::path file = dir_ / "filters.kra";
    const auto log = mesk::testing::krita_script(
        "mesk_peer_filter_layers", kFilterLayersScript,
        {{"MESK_KRITA_OUT", file.string()},
         {"MESK_KRITA_HIDDEN", "levels:Levels,threshold:Threshold,posterize:Posterize,desaturate:Desaturate"}});
    ASSERT_TRUE(log);
    ASSERT_TRUE(fs::exists(file)) << *log;
    const auto read = kra::kra_import::open_kra_document(file);
    ASSERT_TRUE(read) << read.error();
    std::vector<std::string> names;
    for (const auto& l : read->layers) names.push_back(l.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Paint", "Invert"}));
    EXPECT_EQ(read->warnings,
              (std::vector<std::string>{
                  "filter layer 'Desaturate' was left out: Unsupported KRA adjustment filter 'desaturate'",
                  "filter layer 'Posterize' was left out: Unsupported KRA adjustment filter 'posterize'",
                  "filter layer 'Threshold' was left out: Unsupported KRA adjustment filter 'threshold'",
                  "filter layer 'Levels' was left out: Unsupported KRA adjustment filter 'levels'",
              }));
    const auto drawn = mesk::testing::krita_render(file);
    ASSERT_TRUE(drawn);
    ASSERT_EQ(drawn->rgba.size(), 12u * 4u * 4u) << drawn->log;
    const auto ours = mesk::composite::composite_layers_parallel(read->layers, 12, 4);
    const std::vector<std::uint8_t> mine(ours.begin(), ours.end());
    const int worst = largest_in(mine, drawn->rgba, 12, 0, 0, 12, 4);
    std::printf("Krita, filter layers: largest difference %d\n", worst);
    EXPECT_EQ(worst, 0);
}

}  // namespace
