// PSD files written by other programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>

#include <unistd.h>

#include "mesk/composite/adjustment.hpp"
#include "mesk/document/color_mode.hpp"
#include "mesk/composite/compositor.hpp"
#include "mesk/io/codec.hpp"
#include "mesk/kra/kra_export.hpp"
#include "mesk/kra/kra_import.hpp"
#include "mesk/psd_saver/export.hpp"
#include "mesk/protocol/fx_effect.hpp"
#include "mesk/protocol/layer_effect.hpp"
#include "mesk/protocol/layer_style.hpp"
#include "mesk/psd/psd_import.hpp"
#include "mesk/psd/sections.hpp"
#include "mesk/support/files.hpp"
#include "krita_peer.hpp"
#include "mesk/support/progress.hpp"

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
PixelBytes merged_image(const PsdSections& s) {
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

TEST(PsdFiles, AWatchedImportReportsItsLayersAndStopsOnRequest) {
    const auto bytes = fixture("im_layers8.psd");
    for (const bool stop : {false, true}) {
        progress::Control control;
        if (stop) control.request_stop();
        progress::Scope scope(control);
        auto imported = import_psd(bytes);
        if (stop) {
            ASSERT_FALSE(imported);
            EXPECT_EQ(imported.error(), progress::kStoppedText);
        } else {
            ASSERT_TRUE(imported) << imported.error();
            EXPECT_DOUBLE_EQ(control.fraction(), 1.0);
        }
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
    // The adjustment layers hold no pixel of their own: the document gives
    // them their canvas (EngineImportPsd).
    for (const auto& l : r->layers) {
        SCOPED_TRACE(l.name);
        EXPECT_EQ(l.pixels.size(), l.adjustment ? 0u : 8u * 6u * 4u);
    }
}

}  // namespace
}  // namespace mesk::psd

namespace mesk::psd {
namespace {

// How far our composite lies from a peer's rendering: per channel the largest
// and the mean difference, and the share of pixels more than 2 levels off.
struct Difference {
    std::array<int, 4> max{};
    std::array<double, 4> mean{};
    double share_off = 0.0;
};

Difference difference(std::span<const std::uint8_t> ours, std::span<const std::uint8_t> peer) {
    Difference d;
    EXPECT_EQ(ours.size(), peer.size());
    const std::size_t n = std::min(ours.size(), peer.size()) / 4;
    std::size_t off = 0;
    for (std::size_t i = 0; i < n; ++i) {
        int worst = 0;
        for (int c = 0; c < 4; ++c) {
            const int v = std::abs(int(ours[i * 4 + c]) - int(peer[i * 4 + c]));
            d.max[c] = std::max(d.max[c], v);
            d.mean[c] += v;
            worst = std::max(worst, v);
        }
        if (worst > 2) ++off;
    }
    for (auto& m : d.mean) m /= static_cast<double>(std::max<std::size_t>(n, 1));
    d.share_off = static_cast<double>(off) / static_cast<double>(std::max<std::size_t>(n, 1));
    std::printf("difference: max %d %d %d %d, mean %.3f %.3f %.3f %.3f, %.4f of the pixels more than 2 off\n",
                d.max[0], d.max[1], d.max[2], d.max[3], d.mean[0], d.mean[1], d.mean[2], d.mean[3], d.share_off);
    return d;
}

std::vector<std::uint8_t> peer_png(const std::string& name) {
    auto img = io::decode_picture(fixture(name), io::ImageFormat::Png);
    EXPECT_TRUE(img) << name;
    return img ? std::vector<std::uint8_t>(img->pixels.begin(), img->pixels.end()) : std::vector<std::uint8_t>{};
}

PixelBytes composite_of(const std::string& name) {
    auto r = import_psd(fixture(name));
    EXPECT_TRUE(r) << name << ": " << (r ? "" : r.error());
    if (!r) return {};
    const std::uint32_t w = r->layers.front().width, h = r->layers.front().height;
    auto out = composite::composite_layers_parallel(r->layers, w, h, r->patterns);
    if (std::getenv("MESK_DUMP_COMPOSITE"))
        if (auto png = io::encode_picture(out.data(), w, h, io::ImageFormat::Png))
            (void)files::atomic_write(std::filesystem::temp_directory_path() / (name + ".png"), *png);
    return out;
}

TEST(PsdFiles, FlatFilesOpenAsThePeerDrawsThem) {
    // Files of their merged image alone: RGB, and grey with alpha.
    for (const std::string name : {"pt_flat_rgb", "pt_flat_grey_alpha"}) {
        SCOPED_TRACE(name);
        auto r = import_psd(fixture(name + ".psd"));
        ASSERT_TRUE(r) << r.error();
        ASSERT_EQ(r->layers.size(), 1u);
        const auto d = difference(composite_of(name + ".psd"), peer_png(name + "_psdtools.png"));
        for (int c = 0; c < 4; ++c) EXPECT_EQ(d.max[c], 0) << "channel " << c;
    }
}

TEST(PsdFiles, MasksOfEveryKindMatchThePeersRendering) {
    // Pixel masks, a switched-off mask and a group mask.
    const auto d = difference(composite_of("ag_masks.psd"), peer_png("ag_masks_psdtools.png"));
    for (int c = 0; c < 4; ++c) {
        EXPECT_LE(d.max[c], 2) << "channel " << c;
        EXPECT_LE(d.mean[c], 1.0) << "channel " << c;
    }
    EXPECT_EQ(d.share_off, 0.0);
    // A vector mask: inside and outside agree; along the outline the peer
    // draws half a pixel off (pixel centres on whole coordinates), so only
    // edge pixels differ.
    const auto v = difference(composite_of("ag_vector_mask.psd"), peer_png("ag_vector_mask_psdtools.png"));
    for (int c = 0; c < 4; ++c) {
        EXPECT_LE(v.max[c], 45) << "channel " << c;
        EXPECT_LE(v.mean[c], 6.0) << "channel " << c;
    }
    EXPECT_LE(v.share_off, 0.25);
    auto r = import_psd(fixture("ag_masks.psd"));
    ASSERT_TRUE(r);
    for (const auto& l : r->layers) {
        if (l.name == "Group") {
            EXPECT_TRUE(l.mask && l.mask_bounds) << "a group keeps its mask";
        }
        if (l.name == "Disabled") {
            EXPECT_FALSE(l.mask) << "a switched-off mask is not applied";
        }
    }
}

TEST(PsdFiles, MasksOfLayersReachingPastTheCanvasEdgesMatchThePeersRendering) {
    // GIMP writes each mask over its layer's rectangle: one reaches above the
    // canvas, one left of it. Each hides a 3 x 3 block and nothing else; so
    // does a group's mask over a group reaching past both edges.
    const auto d = difference(composite_of("gimp_mask_outside.psd"), peer_png("gimp_mask_outside_psdtools.png"));
    for (int c = 0; c < 4; ++c) EXPECT_EQ(d.max[c], 0) << "channel " << c;
    auto r = import_psd(fixture("gimp_mask_outside.psd"));
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->layers.size(), 5u);
    const auto& above = r->layers[1];
    ASSERT_TRUE(above.mask && above.mask_bounds);
    EXPECT_EQ(*above.mask_bounds, (protocol::MaskBounds{0, 8, 4, 16}));
    EXPECT_EQ(above.mask->size(), 4u * 8u);
    const auto& left = r->layers[2];
    ASSERT_TRUE(left.mask && left.mask_bounds);
    EXPECT_EQ(*left.mask_bounds, (protocol::MaskBounds{6, 0, 12, 6}));
    const auto& group = r->layers[4];
    ASSERT_EQ(group.layer_type, LayerType::Group);
    ASSERT_TRUE(group.mask && group.mask_bounds);
    EXPECT_EQ(*group.mask_bounds, (protocol::MaskBounds{0, 0, 4, 5}));
}

TEST(PsdFiles, AnEmptyMaskWithDefaultBlackHidesTheLayer) {
    auto r = import_psd(fixture("ag_hide_all.psd"));
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->layers.size(), 2u);
    const Layer& hidden = r->layers[1];
    ASSERT_TRUE(hidden.mask);
    EXPECT_EQ(hidden.mask_default_color, 0);
    const auto out = composite::composite_layers_parallel(r->layers, 16, 12);
    const auto background = composite::composite_layers_parallel(std::span(r->layers).first(1), 16, 12);
    EXPECT_EQ(out, background);
}

TEST(PsdFiles, GradientAndPatternOverlaysKeepTheirSettings) {
    auto r = import_psd(fixture("ag_effects.psd"));
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->layers.size(), 3u);
    ASSERT_EQ(r->layers[1].effects.size(), 1u);
    const auto gradient = protocol::FxEffect::from_layer_effect(r->layers[1].effects[0]);
    const auto* g = std::get_if<protocol::fx::GradientOverlay>(static_cast<const protocol::FxEffect::variant*>(&gradient));
    ASSERT_TRUE(g);
    ASSERT_EQ(g->gradient.color_stops.size(), 2u);
    EXPECT_EQ(g->gradient.color_stops[0].color, (protocol::Color{255, 0, 0, 255}));
    EXPECT_EQ(g->gradient.color_stops[1].color, (protocol::Color{0, 0, 255, 255}));
    EXPECT_EQ(g->gradient.color_stops[1].location, 4096u);
    ASSERT_EQ(r->layers[2].effects.size(), 1u);
    const auto pattern = protocol::FxEffect::from_layer_effect(r->layers[2].effects[0]);
    const auto* p = std::get_if<protocol::fx::PatternOverlay>(static_cast<const protocol::FxEffect::variant*>(&pattern));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->blend_mode, static_cast<std::uint32_t>(blend::BlendMode::Multiply));
    EXPECT_NEAR(p->opacity, 0.5f, 0.01f);
}

TEST(PsdFiles, GradientAndPatternOverlaysMatchThePeersRendering) {
    // A linear gradient overlay at 90 degrees spans the square it is aligned
    // with, blue at the top row to red at the bottom; the pattern overlay
    // draws the 8 x 8 checker of the document's pattern block.
    auto r = import_psd(fixture("ag_overlays.psd"));
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->patterns.size(), 1u);
    EXPECT_EQ(r->patterns[0].name, "Checker");
    EXPECT_EQ(r->patterns[0].width, 8u);
    const auto pattern = protocol::FxEffect::from_layer_effect(r->layers[2].effects.at(0));
    const auto* p = std::get_if<protocol::fx::PatternOverlay>(static_cast<const protocol::FxEffect::variant*>(&pattern));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->pattern_id, r->patterns[0].id);
    EXPECT_EQ(p->pattern_name, "Checker");
    const auto ours = composite_of("ag_overlays.psd");
    const auto d = difference(ours, peer_png("ag_overlays_krita.png"));
    // The peer samples the ramp at its row edges, we at pixel centres.
    for (int c = 0; c < 4; ++c) EXPECT_LE(d.max[c], 8) << "channel " << c;
    EXPECT_LE(d.mean[0], 2.0);
    EXPECT_LE(d.mean[2], 2.0);
}

TEST(PsdFiles, ACmykFileIsRefusedNamingItsColourMode) {
    const auto r = import_psd(fixture("im_cmyk.psd"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().rfind("Cannot open this PSD: it is in CMYK colour mode.", 0), 0u) << r.error();
}

TEST(PsdFiles, OutsideStrokeCoversThePeersStrokeAtFullStrength) {
    // The peer draws this 3 px stroke 2 px wide; ours is 3 px, as its size
    // says. Every pixel the peer paints in full stroke red is ours too, along
    // the hard square and along the anti-aliased disc alike, and the shapes
    // themselves agree.
    const auto ours = composite_of("ag_stroke.psd");
    const auto peer = peer_png("ag_stroke_krita.png");
    const auto d = difference(ours, peer);
    ASSERT_EQ(ours.size(), peer.size());
    std::size_t stroke_pixels = 0;
    for (std::size_t i = 0; i < peer.size(); i += 4) {
        const bool peer_stroke = peer[i] >= 253 && peer[i + 1] <= 2 && peer[i + 2] <= 2;
        const bool peer_shape = peer[i + 2] >= 190 && peer[i] <= 50;
        if (!peer_stroke && !peer_shape) continue;
        stroke_pixels += peer_stroke;
        for (int c = 0; c < 4; ++c) EXPECT_LE(std::abs(int(ours[i + c]) - int(peer[i + c])), 2) << "pixel " << i / 4;
    }
    EXPECT_GT(stroke_pixels, 100u);
    EXPECT_LE(d.mean[0], 1.0);  // the extra ring is red on white: red stays
    EXPECT_LE(d.share_off, 0.25);
}

TEST(PsdFiles, PeerFilesSurviveOurOwnPsdAndKraExports) {
    // Open, export as PSD and as KRA, reopen: the same picture. With
    // MESK_DUMP_COMPOSITE set the exports are left in the temporary folder for
    // the peers to open.
    const auto tmp = std::filesystem::temp_directory_path();
    for (const std::string name :
         {"ag_masks.psd", "ag_vector_mask.psd", "ag_stroke.psd", "ag_effects.psd", "ag_overlays.psd"}) {
        SCOPED_TRACE(name);
        auto r = import_psd(fixture(name));
        ASSERT_TRUE(r) << r.error();
        const std::uint32_t w = r->layers.front().width, h = r->layers.front().height;
        const auto before = composite::composite_layers_parallel(r->layers, w, h, r->patterns);
        auto psd = psd_saver::build_psd(r->layers, w, h, before, r->color_mode, r->patterns);
        ASSERT_TRUE(psd) << psd.error();
        auto again = import_psd(*psd);
        ASSERT_TRUE(again) << again.error();
        // The document's patterns come back (with a grey one for overlays
        // that named a pattern the file lacked).
        for (const auto& pattern : r->patterns) {
            const auto* kept = protocol::find_pattern(again->patterns, pattern.id);
            ASSERT_TRUE(kept) << pattern.id;
            EXPECT_EQ(*kept, pattern);
        }
        const auto d = difference(composite::composite_layers_parallel(again->layers, w, h, again->patterns), before);
        for (int c = 0; c < 4; ++c) EXPECT_LE(d.max[c], 2) << "PSD channel " << c;
        const auto kra_path = tmp / ("mesk-roundtrip-" + std::to_string(::getpid()) + "-" + name + ".kra");
        ASSERT_TRUE(kra::kra_export::export_kra(r->layers, w, h, before, kra_path, r->patterns));
        auto from_kra = kra::kra_import::open_kra_document(kra_path);
        ASSERT_TRUE(from_kra) << from_kra.error();
        // Layer styles and the patterns their overlays name travel in the
        // archive's style library.
        const auto kinds = [](const std::vector<Layer>& layers) {
            std::vector<std::vector<protocol::EffectKind>> out;
            for (const auto& l : layers) {
                out.emplace_back();
                for (const auto& e : l.effects) out.back().push_back(protocol::FxEffect::from_layer_effect(e).kind());
            }
            return out;
        };
        EXPECT_EQ(kinds(from_kra->layers), kinds(r->layers));
        for (const auto& pattern : r->patterns) {
            const auto* kept = protocol::find_pattern(from_kra->patterns, pattern.id);
            ASSERT_TRUE(kept) << pattern.id;
            EXPECT_EQ(*kept, pattern);
        }
        const auto k =
            difference(composite::composite_layers_parallel(from_kra->layers, w, h, from_kra->patterns), before);
        for (int c = 0; c < 4; ++c) EXPECT_LE(k.max[c], 2) << "KRA channel " << c;
        if (std::getenv("MESK_DUMP_COMPOSITE")) {
            (void)files::atomic_write(tmp / (name + ".ours.psd"), *psd);
            std::filesystem::copy_file(kra_path, tmp / (name + ".ours.kra"),
                                       std::filesystem::copy_options::overwrite_existing);
        }
        std::filesystem::remove(kra_path);
    }
}

// The body of the first tagged block with this key, empty when there is none.
std::vector<std::uint8_t> block_body(std::span<const std::uint8_t> file, std::string_view key) {
    const std::string tag = "8BIM" + std::string(key);
    const auto at = std::search(file.begin(), file.end(), tag.begin(), tag.end());
    if (file.end() - at < 12) return {};
    const auto size = std::size_t{at[8]} << 24 | std::size_t{at[9]} << 16 | std::size_t{at[10]} << 8 | at[11];
    if (static_cast<std::size_t>(file.end() - at - 12) < size) return {};
    return {at + 12, at + 12 + static_cast<std::ptrdiff_t>(size)};
}

std::optional<protocol::adjustment::BrightnessContrast> brightness_contrast(const Layer& l) {
    if (!l.adjustment) return std::nullopt;
    const auto* b = std::get_if<protocol::adjustment::BrightnessContrast>(
        static_cast<const protocol::Adjustment::variant*>(&*l.adjustment));
    return b ? std::optional(*b) : std::nullopt;
}

TEST(PsdFiles, BrightnessContrastIsWrittenAsTheTransferWeDraw) {
    // The peer's layer holds the current transfer, brightness 75, which we
    // draw through our curve (grey 128 to 188). Written back, our layer
    // carries the settings block the peer wrote beside "brit", which marks
    // that transfer; a "brit" block alone is read as the legacy shift (128 to
    // 203).
    const auto peer = fixture("ag_brightness.psd");
    auto r = import_psd(peer);
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->layers.size(), 2u);
    EXPECT_EQ(brightness_contrast(r->layers[1]), (protocol::adjustment::BrightnessContrast{75.0f, 0.0f}));
    const auto before = composite::composite_layers_parallel(r->layers, 16, 8);
    EXPECT_EQ(before[0], composite::brightness_contrast_table(75.0f, 0.0f)[128]);
    EXPECT_EQ(before[0], 188);
    auto psd = psd_saver::build_psd(r->layers, 16, 8, before, r->color_mode, r->patterns);
    ASSERT_TRUE(psd) << psd.error();
    const auto theirs = block_body(peer, "CgEd");
    ASSERT_FALSE(theirs.empty());
    EXPECT_EQ(block_body(*psd, "CgEd"), theirs);
    EXPECT_EQ(block_body(*psd, "brit"), block_body(peer, "brit"));
    auto again = import_psd(*psd);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(brightness_contrast(again->layers.at(1)), brightness_contrast(r->layers[1]));
}

// What psd-tools prints about these files: per layer its kind and name, a
// text layer's text, font, size and fill colour (alpha, red, green and blue
// on 0..1), a brightness/contrast layer's settings, a curves layer's version, channel
// mask and (channel: output/input points) of its extra record, the stored
// type and value of each gradient overlay's angle and its dither flag, and a
// gradient stroke's type, angle, scale, flags and stop locations. Nothing when
// python3-psd-tools is not installed.
std::optional<std::string> psd_tools_said(const std::vector<std::pair<std::string, PixelBytes>>& psds) {
    if (std::system("/usr/bin/python3 -c 'import psd_tools' >/dev/null 2>&1") != 0) return std::nullopt;
    const auto tmp = std::filesystem::temp_directory_path();
    std::string files;
    std::vector<std::filesystem::path> paths;
    for (const auto& [name, bytes] : psds) {
        const auto path = tmp / ("mesk-psd-tools-" + std::to_string(::getpid()) + "-" + name);
        EXPECT_TRUE(files::atomic_write(path, bytes));
        files += (files.empty() ? "" : "\n") + path.string();
        paths.push_back(path);
    }
    // The paths reach the script through the environment, never the command.
    ::setenv("MESK_PEER_FILES", files.c_str(), 1);
    static constexpr const char* kScript = R"(/usr/bin/python3 -c '
import os
from psd_tools import PSDImage
for f in os.environ["MESK_PEER_FILES"].split("\n"):
    for layer in PSDImage.open(f).descendants():
        out = [type(layer).__name__, layer.name]
        later = []
        if out[0] == "BrightnessContrast":
            out += [str(layer.brightness), str(layer.contrast), str(layer.use_legacy)]
        if out[0] == "TypeLayer":
            style = layer.engine_dict["StyleRun"]["RunArray"][0]["StyleSheet"]["StyleSheetData"]
            font = layer.resource_dict["FontSet"][int(style["Font"])]["Name"]
            out += [repr(layer.text), str(font), "%g" % float(style["FontSize"])]
            out += ["%g" % float(v) for v in style["FillColor"]["Values"]]
            para = layer.engine_dict.get("ParagraphRun", {}).get("RunArray", [{}])[0]
            justification = para.get("ParagraphSheet", {}).get("Properties", {}).get("Justification", 0)
            out += ["at", "%.9g,%.9g" % tuple(layer.transform[4:6]), "justification", str(int(justification))]
        if out[0] == "TypeLayer":
            shapes = layer.engine_dict.get("Rendered", {}).get("Shapes", {})
            runs = layer.engine_dict.get("ParagraphRun", {}).get("RunLengthArray", [])
            extra = ["text", repr(layer.text), "engine", repr(layer.engine_dict["Editor"]["Text"].value)]
            extra += ["orientation", layer._data.text_data.get(b"Ornt").enum.decode()]
            extra += ["writing", str(int(shapes.get("WritingDirection", -1)))]
            extra += ["paragraphs", ",".join(str(int(n)) for n in runs)]
            later.append(" ".join(extra))
        if out[0] == "Curves":
            out += ["version", str(layer.data.version), "mask", str(layer.data.count_map)]
            out += [str(e.channel_id) + ":" + ",".join("%d/%d" % tuple(p) for p in e.points) for e in layer.extra]
        for e in layer.effects:
            if type(e).__name__ == "GradientOverlay":
                a = e.value.get(b"Angl")
                out += ["GradientOverlay", type(a).__name__, str(float(a))]
                later.append("GradientOverlay dithered %s" % e.dithered)
            if type(e).__name__ == "Stroke" and e.fill_type == b"GrFl":
                stops = ["%d" % int(s.get(b"Lctn")) for s in e.gradient.get(b"Clrs")]
                extra = ["Stroke", e.type.decode(), "%g" % e.angle, "%g" % float(e.value.get(b"Scl "))]
                extra += ["reversed", str(e.reversed), "dithered", str(e.dithered), "stops", ",".join(stops)]
                later.append(" ".join(extra))
        print("\n".join([" ".join(out)] + later))
' 2>&1)";
    std::string said;
    if (FILE* p = ::popen(kScript, "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) said += buf;
        ::pclose(p);
    }
    ::unsetenv("MESK_PEER_FILES");
    for (const auto& path : paths) std::filesystem::remove(path);
    return said;
}

// psd-tools on our exports of these fixtures.
std::optional<std::string> psd_tools_reading(const std::vector<std::string>& names) {
    std::vector<std::pair<std::string, PixelBytes>> psds;
    for (const auto& name : names) {
        auto r = import_psd(fixture(name));
        EXPECT_TRUE(r) << name;
        if (!r) return std::nullopt;
        const std::uint32_t w = r->layers.front().width, h = r->layers.front().height;
        const auto merged = composite::composite_layers_parallel(r->layers, w, h, r->patterns);
        auto psd = psd_saver::build_psd(r->layers, w, h, merged, r->color_mode, r->patterns);
        EXPECT_TRUE(psd) << name;
        if (!psd) return std::nullopt;
        psds.emplace_back(name, std::move(*psd));
    }
    return psd_tools_said(psds);
}

TEST(PsdFiles, PsdToolsReadsOurOverlayAnglesAndBrightnessContrast) {
    const auto said = psd_tools_reading({"ag_overlays.psd", "ag_brightness.psd"});
    if (!said) GTEST_SKIP() << "python3-psd-tools is not installed: our files are not checked through it";
    EXPECT_NE(said->find("PixelLayer Gradient GradientOverlay UnitFloat 90.0\n"), std::string::npos) << *said;
    EXPECT_NE(said->find("BrightnessContrast adj 75 0 False\n"), std::string::npos) << *said;
}

TEST(PsdFiles, PsdToolsReadsCurvesLayersWhoseChannelsDiffer) {
    // One curve for equal tables; a straight composite and one curve per
    // channel when they differ (psd-tools once refused the whole file).
    std::vector<std::uint8_t> id(256), lifted(256), inverted(256);
    for (int i = 0; i < 256; ++i) {
        id[i] = static_cast<std::uint8_t>(i);
        lifted[i] = static_cast<std::uint8_t>(std::lround(64 + i * 191 / 255.0));
        inverted[i] = static_cast<std::uint8_t>(255 - i);
    }
    std::vector<std::pair<std::string, PixelBytes>> psds;
    for (const auto& curves : {protocol::adjustment::Curves{lifted, lifted, lifted},
                               protocol::adjustment::Curves{inverted, id, lifted}}) {
        Layer base;
        base.id = 1;
        base.name = "Base";
        base.width = 4;
        base.height = 2;
        base.pixels = PixelBytes(32, 200);
        Layer adjust;
        adjust.id = 2;
        adjust.name = "Curves";
        adjust.width = 4;
        adjust.height = 2;
        adjust.adjustment = curves;
        std::vector<Layer> doc{base, adjust};
        const auto merged = composite::composite_layers_parallel(doc, 4, 2);
        auto psd = psd_saver::build_psd(doc, 4, 2, merged, document::ColorMode::Rgb);
        ASSERT_TRUE(psd) << psd.error();
        // And ours reads them back as they were.
        auto again = import_psd(*psd);
        ASSERT_TRUE(again) << again.error();
        EXPECT_EQ(again->layers.at(1).adjustment, protocol::Adjustment{curves});
        psds.emplace_back("curves" + std::to_string(psds.size()) + ".psd", std::move(*psd));
    }
    const auto said = psd_tools_said(psds);
    if (!said) GTEST_SKIP() << "python3-psd-tools is not installed: our files are not checked through it";
    EXPECT_NE(said->find("Curves Curves version 1 mask 1 0:64/0,255/255\n"), std::string::npos) << *said;
    EXPECT_NE(said->find("Curves Curves version 1 mask 15 0:0/0,255/255 1:255/0,0/255 2:0/0,255/255 3:64/0,255/255\n"),
              std::string::npos)
        << *said;
}

// The dither flag of a gradient overlay and the ramp of a gradient-filled
// stroke survive a save and a new open, and other readers find them.
TEST(PsdFiles, GradientFillsOfEffectsKeepTheirRampAndDitherThroughOursAndPsdTools) {
    const protocol::Color red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    // What the file does not hold comes back as the reader's values.
    const auto ramp = [](std::vector<protocol::ColorStop> stops, std::uint32_t type) {
        return protocol::GradientDef{std::move(stops), {{0, 255}, {4096, 0}}, 50.0f, 0.0f, 100.0f, type};
    };
    protocol::effect::GradientOverlay overlay{true, "normal", 1.0f, 90.0f, 100.0f, ramp({{0, red}, {4096, blue}}, 0)};
    overlay.dither = true;
    protocol::effect::Stroke stroke{
        true, protocol::StrokePosition::Outside, protocol::StrokeFillType::Gradient, "normal", 1.0f, 2.0f, red};
    stroke.angle = 45.0f;
    stroke.scale = 150.0f;
    stroke.gradient = ramp({{0, blue}, {2048, red}, {4096, blue}}, 3);
    stroke.reverse = true;
    stroke.dither = true;

    Layer layer;
    layer.id = 1;
    layer.name = "Framed";
    layer.width = 8;
    layer.height = 8;
    layer.pixels = PixelBytes(8 * 8 * 4, 255);
    layer.effects = {overlay, stroke};
    const std::vector<Layer> doc{layer};
    const auto merged = composite::composite_layers_parallel(doc, 8, 8);
    auto psd = psd_saver::build_psd(doc, 8, 8, merged, document::ColorMode::Rgb);
    ASSERT_TRUE(psd) << psd.error();
    auto again = import_psd(*psd);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->layers.at(0).effects, layer.effects);

    const auto said = psd_tools_said({{"gradient-effects.psd", *psd}});
    if (!said) GTEST_SKIP() << "python3-psd-tools is not installed: our files are not checked through it";
    EXPECT_NE(said->find("\nGradientOverlay dithered True\n"), std::string::npos) << *said;
    EXPECT_NE(said->find("\nStroke Rflc 45 150 reversed True dithered True stops 0,2048,4096\n"), std::string::npos)
        << *said;
}

// A 16 x 8 text layer of nothing drawn, holding `t`.
Layer text_layer(std::string name, const protocol::layer_data::Text& t) {
    Layer text;
    text.id = 1;
    text.name = std::move(name);
    text.width = 16;
    text.height = 8;
    text.pixels = PixelBytes(16 * 8 * 4, 0);
    text.layer_type = LayerType::Text;
    text.data = t;
    return text;
}

TEST(PsdFiles, TextLayersKeepTheirFontSizeAndColourThroughOursAndPsdTools) {
    protocol::layer_data::Text t;
    t.text = "Tom & (Jerry)";
    t.font = "DejaVu Sans";
    t.size = 30.0f;
    t.color = {255, 51, 0, 255};
    t.x = 2.0f;
    t.y = 6.0f;
    const Layer text = text_layer("Title", t);
    const std::vector<Layer> doc{text};
    const auto merged = composite::composite_layers_parallel(doc, 16, 8);
    auto psd = psd_saver::build_psd(doc, 16, 8, merged, document::ColorMode::Rgb);
    ASSERT_TRUE(psd) << psd.error();
    auto again = import_psd(*psd);
    ASSERT_TRUE(again) << again.error();
    const auto* back = again->layers.at(0).data.text();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text, t.text);
    EXPECT_EQ(back->font, t.font);
    EXPECT_FLOAT_EQ(back->size, t.size);
    EXPECT_EQ(back->color, t.color);
    // A see-through or invisible text keeps its colour's alpha.
    for (const std::uint8_t alpha : {0, 1, 128, 254}) {
        Layer clear = text.clone();
        auto faint = t;
        faint.color[3] = alpha;
        clear.data = faint;
        const std::vector<Layer> one{std::move(clear)};
        auto bytes = psd_saver::build_psd(one, 16, 8, composite::composite_layers_parallel(one, 16, 8),
                                          document::ColorMode::Rgb);
        ASSERT_TRUE(bytes) << bytes.error();
        auto read = import_psd(*bytes);
        ASSERT_TRUE(read) << read.error();
        ASSERT_TRUE(read->layers.at(0).data.text());
        EXPECT_EQ(read->layers.at(0).data.text()->color, faint.color) << int(alpha);
    }
    std::vector<std::pair<std::string, PixelBytes>> psds;
    psds.emplace_back("text.psd", std::move(*psd));
    const auto said = psd_tools_said(psds);
    if (!said) GTEST_SKIP() << "python3-psd-tools is not installed: our files are not checked through it";
    EXPECT_NE(said->find("TypeLayer Title 'Tom & (Jerry)' 'DejaVu Sans' 30 1 1 0.2 0 at 2,6 justification 0\n"),
              std::string::npos)
        << *said;
}

// PSD readers place a text by its first baseline, and align it on that point
// by its paragraph's justification: our texts are written so, from the top
// the editor places them by, and come back to the same top, to the float,
// turned or not. Before, the transform held the top (every reader drew the
// text one ascent too high) and no justification (a centred text started at
// its centre).
TEST(PsdFiles, TextIsPlacedByItsBaselineAndAlignedOnItForPsdToolsAndComesBackByItsTop) {
    const auto ascent = [](std::string_view font, float size) { return (font == "DejaVu Sans" ? 0.75f : 0.5f) * size; };
    const struct {
        float x, y, angle;
        protocol::TextAlignment alignment;
        const char* said;
    } cases[] = {
        {2.0f, 6.0f, 0.0f, protocol::TextAlignment::Left, "at 2,21 justification 0\n"},
        {30.25f, 0.1f, 0.0f, protocol::TextAlignment::Center, "at 30.25,15.1 justification 2\n"},
        {123.456f, -7.25f, 0.0f, protocol::TextAlignment::Right, "at 123.456001,7.75 justification 1\n"},
        // Turned a quarter to the right, the baseline lies left of the top.
        {40.0f, 10.0f, 90.0f, protocol::TextAlignment::Left, "at 25,10 justification 0\n"},
        {11.5f, 3.5f, -33.3f, protocol::TextAlignment::Justify, "justification 3\n"},
    };
    std::vector<std::pair<std::string, PixelBytes>> psds;
    for (const auto& c : cases) {
        protocol::layer_data::Text t;
        t.text = "Hi";
        t.font = "DejaVu Sans";
        t.size = 20.0f;
        t.color = {0, 0, 0, 255};
        t.x = c.x;
        t.y = c.y;
        t.angle = c.angle;
        t.alignment = c.alignment;
        const std::vector<Layer> doc{text_layer("T", t)};
        const std::vector<protocol::TextMetrics> metrics{{ascent(t.font, t.size), 23.0f}};
        auto psd = psd_saver::build_psd(doc, 16, 8, composite::composite_layers_parallel(doc, 16, 8),
                                        document::ColorMode::Rgb, {}, 72.0f, metrics);
        ASSERT_TRUE(psd) << psd.error();
        ImportLimits limits;
        limits.text_metrics = [&](std::string_view font, float size) {
            return protocol::TextMetrics{ascent(font, size), 23.0f};
        };
        auto again = import_psd(*psd, limits);
        ASSERT_TRUE(again) << again.error();
        const auto* back = again->layers.at(0).data.text();
        ASSERT_TRUE(back);
        EXPECT_EQ(back->x, t.x) << c.said;
        EXPECT_EQ(back->y, t.y) << c.said;
        EXPECT_EQ(back->alignment, t.alignment) << c.said;
        // Without the font's ascent the reader sees the baseline.
        auto baseline = import_psd(*psd);
        ASSERT_TRUE(baseline);
        if (c.angle == 0.0f) {
            EXPECT_FLOAT_EQ(baseline->layers.at(0).data.text()->y, t.y + 15.0f);
        }
        psds.emplace_back("placed" + std::to_string(psds.size()) + ".psd", std::move(*psd));
    }
    const auto said = psd_tools_said(psds);
    if (!said) GTEST_SKIP() << "python3-psd-tools is not installed: our files are not checked through it";
    for (const auto& c : cases) EXPECT_NE(said->find(c.said), std::string::npos) << c.said << *said;
}

// The UTF-16 units of the type tool's "Txt " string in a PSD file, with
// where they start; empty when there is none.
std::pair<std::u16string, std::size_t> type_tool_string(std::span<const std::uint8_t> file) {
    const std::string_view tag = "Txt TEXT";
    const auto at = std::search(file.begin(), file.end(), tag.begin(), tag.end());
    if (file.end() - at < 12) return {};
    const std::size_t count = std::size_t{at[8]} << 24 | std::size_t{at[9]} << 16 | std::size_t{at[10]} << 8 | at[11];
    const auto start = static_cast<std::size_t>(at - file.begin()) + 12;
    if (file.size() < start + 2 * count) return {};
    std::u16string units;
    for (std::size_t k = 0; k < count; ++k)
        units += static_cast<char16_t>(file[start + 2 * k] << 8 | file[start + 2 * k + 1]);
    return {units, start};
}

// Lines and orientation as PSD writers write them: every line ends in a
// carriage return, in the text and in its engine data (one paragraph per
// line), and vertical text is marked vertical in the descriptor and in the
// engine data, placed by its first column's centre line. We wrote line
// feeds and every text horizontal. Our reader takes returns and line feeds
// (our older files) as breaks and brings vertical text back vertical.
TEST(PsdFiles, TextLinesEndInReturnsAndVerticalTextIsWrittenVertical) {
    using protocol::TextOrientation;
    const auto metrics = [](std::string_view, float size) { return protocol::TextMetrics{0.75f * size, 1.25f * size}; };
    const struct {
        const char* text;
        const char16_t* written;
        TextOrientation orientation;
        float angle;
        const char* said;
    } cases[] = {
        {"one\ntwo", u"one\rtwo", TextOrientation::Horizontal, 0.0f,
         "text 'one\\rtwo' engine 'one\\rtwo\\r' orientation Hrzn writing 0 paragraphs 4,4\n"},
        {"one\r\ntwo", u"one\rtwo", TextOrientation::Horizontal, 0.0f, nullptr},
        // Spaces and a break at either end are the text's own.
        {"  two words  \n", u"  two words  \r", TextOrientation::Horizontal, 0.0f, nullptr},
        // A vertical text's first column is 25 px wide: its centre line
        // lies 12.5 px left of the anchor.
        {"up\n\ndown", u"up\r\rdown", TextOrientation::Vertical, 0.0f,
         "at 87.5,10 justification 0\ntext 'up\\r\\rdown' engine 'up\\r\\rdown\\r' orientation Vrtc writing 2 "
         "paragraphs 3,1,5\n"},
        {"tilt", u"tilt", TextOrientation::Vertical, 90.0f, "at 100,-2.5 justification 0\n"},
    };
    std::vector<std::pair<std::string, PixelBytes>> psds;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        protocol::layer_data::Text t;
        t.text = c.text;
        t.font = "DejaVu Sans";
        t.size = 20.0f;
        t.color = {0, 0, 0, 255};
        t.x = 100.0f;
        t.y = 10.0f;
        t.angle = c.angle;
        t.orientation = c.orientation;
        const std::vector<Layer> doc{text_layer("T", t)};
        const std::vector<protocol::TextMetrics> written_metrics{metrics(t.font, t.size)};
        auto psd = psd_saver::build_psd(doc, 16, 8, composite::composite_layers_parallel(doc, 16, 8),
                                        document::ColorMode::Rgb, {}, 72.0f, written_metrics);
        ASSERT_TRUE(psd) << psd.error();
        EXPECT_EQ(type_tool_string(*psd).first, c.written);
        ImportLimits limits;
        limits.text_metrics = metrics;
        auto again = import_psd(*psd, limits);
        ASSERT_TRUE(again) << again.error();
        const auto* back = again->layers.at(0).data.text();
        ASSERT_TRUE(back);
        std::string lines = c.text;
        if (const auto crlf = lines.find("\r\n"); crlf != std::string::npos) lines.erase(crlf, 1);
        EXPECT_EQ(back->text, lines);
        EXPECT_EQ(back->orientation, c.orientation);
        EXPECT_FLOAT_EQ(back->x, t.x);
        EXPECT_FLOAT_EQ(back->y, t.y);
        // Line feeds, as our earlier files hold them, are breaks too.
        auto feeds = *psd;
        const auto [units, start] = type_tool_string(feeds);
        for (std::size_t k = 0; k < units.size(); ++k)
            if (units[k] == u'\r') feeds[start + 2 * k + 1] = '\n';
        auto fed = import_psd(feeds, limits);
        ASSERT_TRUE(fed) << fed.error();
        EXPECT_EQ(fed->layers.at(0).data.text()->text, lines);
        if (c.said) psds.emplace_back("lines" + std::to_string(psds.size()) + ".psd", std::move(*psd));
    }
    const auto said = psd_tools_said(psds);
    if (!said) GTEST_SKIP() << "python3-psd-tools is not installed: our files are not checked through it";
    for (const auto& c : cases)
        if (c.said) EXPECT_NE(said->find(c.said), std::string::npos) << c.said << *said;
}

TEST(PsdFiles, KritaOpensOurCurvesLayersWhoseChannelsDiffer) {
    // Krita draws no PSD adjustment layer, but must open the file: the
    // picture is then the layer under the curves.
    if (!mesk::testing::krita_installed()) GTEST_SKIP() << "Krita is not installed: our files are not checked in it";
    std::vector<std::uint8_t> id(256), inverted(256);
    for (int i = 0; i < 256; ++i) {
        id[i] = static_cast<std::uint8_t>(i);
        inverted[i] = static_cast<std::uint8_t>(255 - i);
    }
    Layer base;
    base.id = 1;
    base.name = "Base";
    base.width = 8;
    base.height = 4;
    base.pixels = PixelBytes(8 * 4 * 4, 0);
    for (std::size_t i = 0; i < base.pixels.size(); i += 4) {
        base.pixels[i] = static_cast<std::uint8_t>(i);
        base.pixels[i + 1] = 90;
        base.pixels[i + 2] = 200;
        base.pixels[i + 3] = 255;
    }
    Layer adjust;
    adjust.id = 2;
    adjust.name = "Curves";
    adjust.width = 8;
    adjust.height = 4;
    adjust.adjustment = protocol::adjustment::Curves{inverted, id, id};
    const std::vector<Layer> doc{base, adjust};
    const auto merged = composite::composite_layers_parallel(doc, 8, 4);
    auto psd = psd_saver::build_psd(doc, 8, 4, merged, document::ColorMode::Rgb);
    ASSERT_TRUE(psd) << psd.error();
    const auto path = std::filesystem::temp_directory_path() / ("mesk-krita-curves-" + std::to_string(::getpid()) + ".psd");
    ASSERT_TRUE(files::atomic_write(path, *psd));
    const auto drawn = mesk::testing::krita_render(path);
    std::filesystem::remove(path);
    ASSERT_TRUE(drawn);
    ASSERT_FALSE(drawn->rgba.empty()) << drawn->log;
    const int worst = mesk::testing::largest_difference(drawn->rgba, std::vector<std::uint8_t>(base.pixels.begin(), base.pixels.end()));
    std::printf("Krita, our PSD with a Curves layer of differing channels: largest difference %d\n", worst);
    EXPECT_LE(worst, 1);
}

TEST(PsdFiles, OverlaysAndStrokesSurvivePsdToKraToPsd) {
    // The gradient and pattern overlays (the pattern carried by each file in
    // turn) and the stroke come back through our KRA file and our PSD file
    // within a level.
    for (const std::string name : {"ag_overlays.psd", "ag_stroke.psd"}) {
        SCOPED_TRACE(name);
        auto r = import_psd(fixture(name));
        ASSERT_TRUE(r) << r.error();
        const std::uint32_t w = r->layers.front().width, h = r->layers.front().height;
        const auto before = composite::composite_layers_parallel(r->layers, w, h, r->patterns);
        const auto kra_path = std::filesystem::temp_directory_path() /
                              ("mesk-psd-kra-psd-" + std::to_string(::getpid()) + "-" + name + ".kra");
        ASSERT_TRUE(kra::kra_export::export_kra(r->layers, w, h, before, kra_path, r->patterns));
        auto from_kra = kra::kra_import::open_kra_document(kra_path);
        std::filesystem::remove(kra_path);
        ASSERT_TRUE(from_kra) << from_kra.error();
        const auto middle = composite::composite_layers_parallel(from_kra->layers, w, h, from_kra->patterns);
        auto psd = psd_saver::build_psd(from_kra->layers, w, h, middle, r->color_mode, from_kra->patterns);
        ASSERT_TRUE(psd) << psd.error();
        auto again = import_psd(*psd);
        ASSERT_TRUE(again) << again.error();
        EXPECT_EQ(again->patterns, r->patterns);
        const auto d = difference(composite::composite_layers_parallel(again->layers, w, h, again->patterns), before);
        for (int c = 0; c < 4; ++c) EXPECT_LE(d.max[c], 1) << "channel " << c;
        if (std::getenv("MESK_DUMP_COMPOSITE"))
            (void)files::atomic_write(std::filesystem::temp_directory_path() / (name + ".kra.psd"), *psd);
    }
}

TEST(PsdFiles, SixteenBitLayersInTheirOwnBlockWithZipChannels) {
    // Layers in an "Lr16" block after an empty layer info, every channel
    // ZIP-compressed (colour with prediction, alpha without).
    const auto d = difference(composite_of("pt_lr16_zip.psd"), peer_png("pt_lr16_zip_psdtools.png"));
    for (int c = 0; c < 4; ++c) EXPECT_LE(d.max[c], 2) << "channel " << c;
    auto r = import_psd(fixture("pt_lr16_zip.psd"));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->layers.size(), 3u);
    auto plain = import_psd(fixture("im_layers16.psd"));
    ASSERT_TRUE(plain);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(r->layers[i].pixels, plain->layers[i].pixels) << i;
}

TEST(PsdFiles, BlendModeLimitsMatchThePeersRendering) {
    // One row per mode (Color Burn, Color Dodge, Divide, Vivid Light, Hard
    // Mix) over backdrop values at the limits: white under burn, black under
    // dodge, zero divisors, the ends of Vivid Light and Hard Mix ties.
    const auto d = difference(composite_of("ag_blend_limits.psd"), peer_png("ag_blend_limits_krita.png"));
    for (int c = 0; c < 4; ++c) EXPECT_LE(d.max[c], 2) << "channel " << c;
}

TEST(PsdFiles, BevelAndEmbossLightAndShadeTheEdgesAsThePeerDoes) {
    // A mid-grey square and disc on white with Bevel and Emboss at full
    // highlight (screen white) and shadow (multiply black) opacity, light
    // from 120 degrees at 30, size 5, depth 100 %, linear gloss contour. The
    // peer tints each slope of the band, lit or shaded, by about two fifths
    // of the way to white or black; it neither paints it white nor black.
    // Points two pixels inside the square's sides, and for the emboss one
    // outside its shaded side too. (The peer also lightens the flat face
    // beyond the band; ours leaves it as it is.)
    struct Point {
        const char* where;
        std::uint32_t x, y;
    };
    const struct {
        const char* file;
        std::vector<Point> points;
    } cases[] = {
        {"ag_bevel", {{"top", 17, 10}, {"left", 8, 20}, {"right", 25, 20}, {"bottom", 17, 29}}},
        {"ag_emboss",
         {{"top", 17, 9},
          {"left", 7, 20},
          {"right", 26, 20},
          {"bottom", 17, 30},
          {"outside, lit", 4, 20},
          {"outside, shaded", 28, 20}}},
    };
    for (const auto& c : cases) {
        const auto ours = composite_of(std::string(c.file) + ".psd");
        const auto peer = peer_png(std::string(c.file) + "_krita.png");
        ASSERT_EQ(ours.size(), peer.size()) << c.file;
        for (const Point& p : c.points) {
            const std::size_t i = (std::size_t{p.y} * 64 + p.x) * 4;
            EXPECT_NEAR(int(ours[i]), int(peer[i]), 12) << c.file << " " << p.where;
        }
        EXPECT_EQ(ours[(std::size_t{20} * 64 + 17) * 4], 128) << c.file << ": the flat face";
    }
}

}  // namespace
}  // namespace mesk::psd
