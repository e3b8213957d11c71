// PSD files written by other programs.
#include <gtest/gtest.h>

#include <filesystem>

#include "mesk/composite/compositor.hpp"
#include "mesk/protocol/layer_effect.hpp"
#include "mesk/protocol/layer_style.hpp"
#include "mesk/psd/psd_import.hpp"
#include "mesk/psd/sections.hpp"
#include "mesk/support/files.hpp"

namespace mesk::psd {
namespace {

using protocol::Layer;
using protocol::LayerType;

std::vector<std::uint8_t> fixture(const std::string& name) {
    auto r = files::read_file(std::filesystem::path(MESK_TEST_DATA_DIR) / name, 1 << 20);
    EXPECT_TRUE(r) << name;
    return r ? *r : std::vector<std::uint8_t>{};
}

// The file's own merged image as RGBA8 (opaque when it has no alpha plane).
std::vector<std::uint8_t> merged_image(const PsdSections& s) {
    PsdLayer whole;
    whole.right = static_cast<std::int32_t>(s.width) - 1;
    whole.bottom = static_cast<std::int32_t>(s.height) - 1;
    whole.has_area = true;
    whole.psd_width = s.width;
    whole.psd_height = s.height;
    whole.bytes_per_sample = s.depth == 16 ? 2 : 1;
    const auto& d = s.image_data;
    if (d.red) whole.channel_data[PsdChannelKind::Red] = *d.red;
    if (d.green) whole.channel_data[PsdChannelKind::Green] = *d.green;
    if (d.blue) whole.channel_data[PsdChannelKind::Blue] = *d.blue;
    if (d.alpha) whole.channel_data[PsdChannelKind::TransparencyMask] = *d.alpha;
    return layer_rgba(whole);
}

TEST(PsdFiles, CompositeOfTheImportMatchesTheFilesMergedImage) {
    // 8-bit RLE, 16-bit RLE, 16-bit raw, and a Multiply layer; each has a
    // half-transparent layer and one that reaches past the canvas edge.
    for (const char* name : {"im_layers8.psd", "im_layers16.psd", "im_layers16_raw.psd", "im_multiply.psd"}) {
        SCOPED_TRACE(name);
        const auto bytes = fixture(name);
        auto sections = parse_psd_sections(bytes);
        ASSERT_TRUE(sections) << sections.error().message();
        ASSERT_TRUE(sections->image_data.red);
        auto imported = import_psd(bytes);
        ASSERT_TRUE(imported) << imported.error();
        ASSERT_EQ(imported->layers.size(), 3u);
        const auto expect = merged_image(*sections);
        const auto got = composite::composite_layers_parallel(imported->layers, sections->width, sections->height);
        ASSERT_EQ(got.size(), expect.size());
        int worst = 0;
        for (std::size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::abs(int(got[i]) - int(expect[i])));
        EXPECT_LE(worst, 2);
    }
}

TEST(PsdFiles, LayerRectanglesAndSixteenBitSamples) {
    const auto eight = import_psd(fixture("im_layers8.psd"));
    const auto rle = import_psd(fixture("im_layers16.psd"));
    const auto raw = import_psd(fixture("im_layers16_raw.psd"));
    ASSERT_TRUE(eight && rle && raw);
    for (std::size_t l = 0; l < 3; ++l) EXPECT_EQ(rle->layers[l].pixels, raw->layers[l].pixels) << l;
    // 16-bit samples keep their high byte: 0xC001 0x3001 0x2001 reads 192 48 32.
    EXPECT_EQ(std::vector<std::uint8_t>(raw->layers[0].pixels.begin(), raw->layers[0].pixels.begin() + 4),
              (std::vector<std::uint8_t>{192, 48, 32, 255}));
    // The 4 x 3 layer at (2, 1) is opaque only there; the 3 x 3 layer at (6, 4) is clipped at the edges.
    const Layer& blue = eight->layers[1];
    auto alpha = [](const Layer& l, int x, int y) { return l.pixels[static_cast<std::size_t>((y * 8 + x) * 4 + 3)]; };
    EXPECT_EQ(alpha(blue, 1, 1), 0);
    EXPECT_NEAR(alpha(blue, 2, 1), 128, 1);
    EXPECT_NEAR(alpha(blue, 5, 3), 128, 1);
    EXPECT_EQ(alpha(blue, 6, 3), 0);
    const Layer& green = eight->layers[2];
    EXPECT_EQ(alpha(green, 7, 5), 255);
    EXPECT_EQ(alpha(green, 0, 5), 0);  // no wrap into the next row
    EXPECT_EQ(alpha(green, 5, 5), 0);
}

TEST(PsdFiles, FeaturesOfALayeredDocument) {
    auto r = import_psd(fixture("ag_features.psd"));
    ASSERT_TRUE(r) << r.error();
    std::vector<std::string> names;
    for (const auto& l : r->layers) names.push_back(l.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Background", "Curves", "Hue", "Masked", "Effects", "Title", "Inner",
                                               "Group"}));
    auto get = [&](const std::string& n) -> const Layer& {
        return r->layers[static_cast<std::size_t>(std::find(names.begin(), names.end(), n) - names.begin())];
    };
    const Layer& group = get("Group");
    EXPECT_EQ(group.layer_type, LayerType::Group);
    EXPECT_EQ(group.blend_mode, blend::BlendMode::PassThrough);
    EXPECT_NEAR(group.opacity, 0.5f, 0.01f);
    EXPECT_TRUE(group.collapsed);
    EXPECT_FALSE(get("Inner").collapsed);
    EXPECT_EQ(get("Inner").parent_id, group.id);
    EXPECT_EQ(get("Title").parent_id, get("Inner").id);
    EXPECT_EQ(get("Masked").parent_id, group.id);
    EXPECT_FALSE(get("Background").parent_id);

    const Layer& masked = get("Masked");
    EXPECT_EQ(masked.blend_mode, blend::BlendMode::Screen);
    EXPECT_NEAR(masked.opacity, 0.75f, 0.01f);
    ASSERT_TRUE(masked.mask && masked.mask_bounds);
    EXPECT_EQ(*masked.mask_bounds, (protocol::MaskBounds{1, 2, 3, 4}));
    EXPECT_EQ(*masked.mask, (std::vector<std::uint8_t>{64, 255, 64, 255}));

    const Layer& curves = get("Curves");
    ASSERT_TRUE(curves.adjustment);
    const auto& c = std::get<protocol::adjustment::Curves>(*curves.adjustment);
    EXPECT_EQ(c.lut_r[0], 40);
    EXPECT_EQ(c.lut_b[255], 220);
    EXPECT_EQ(curves.adjustment_raw->key, (std::array<std::uint8_t, 4>{'c', 'u', 'r', 'v'}));
    const Layer& hue = get("Hue");
    EXPECT_FALSE(hue.visible);
    ASSERT_TRUE(hue.adjustment);
    EXPECT_EQ(std::get<protocol::adjustment::HueSaturation>(*hue.adjustment),
              (protocol::adjustment::HueSaturation{30, -20, 5}));

    const Layer& title = get("Title");
    EXPECT_EQ(title.layer_type, LayerType::Text);
    const auto* text = title.data.text();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, "Hi MESK");
    EXPECT_FLOAT_EQ(text->x, 1.5f);
    EXPECT_FLOAT_EQ(text->y, 4.0f);

    const Layer& fx = get("Effects");
    ASSERT_EQ(fx.effects.size(), 2u);
    std::vector<protocol::EffectKind> kinds;
    for (const auto& e : fx.effects) kinds.push_back(e.kind());
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), protocol::EffectKind::DropShadow), kinds.end());
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), protocol::EffectKind::Stroke), kinds.end());
    for (const auto& l : r->layers) ASSERT_EQ(l.pixels.size(), 8u * 6u * 4u);
}

}  // namespace
}  // namespace mesk::psd
