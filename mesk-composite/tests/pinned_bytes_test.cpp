// Pins the exact bytes both compositors produce for seeded documents that
// take every road (all modes but Dissolve, masks, clipping, text placement,
// impasto, effects, isolated, pass-through and mixed groups, every adjustment
// kind), on canvases large enough to be split among threads. Any change to
// how the work is organised must leave these hashes as they are.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "document.hpp"
#include "fixtures.hpp"
#include "mesk/composite/compositor.hpp"
#include "mesk/composite/tiled.hpp"
#include "mesk/protocol/layer_style.hpp"
#include "mesk/support/parallel.hpp"
#include "mesk/tile/tiled_layer.hpp"

namespace mesk::composite {
namespace {

using blend::BlendMode;
using protocol::Layer;
using namespace testing;

std::uint64_t fnv1a(std::span<const std::uint8_t> bytes) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (std::uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ULL;
    return h;
}

// busy_document plus the roads it leaves out: effects (rendered and cached),
// fill opacity, gradient map and hue/saturation adjustments, a layer smaller
// than the canvas and one whose buffer ends early.
std::vector<Layer> full_document(std::uint32_t w, std::uint32_t h) {
    std::vector<Layer> layers = busy_document(w, h);
    Layer fill = noise(w, h, 31, 900);
    fill.fill_opacity = 0.55f;
    layers.push_back(std::move(fill));
    Layer styled = noise(w, h, 32, 901);
    styled.styles.push_back(protocol::LayerStyle{protocol::style::ColorOverlay{}});
    styled.blend_mode = BlendMode::Multiply;
    layers.push_back(std::move(styled));
    Layer cached = noise(w, h, 33, 902);
    cached.styles.push_back(protocol::LayerStyle{protocol::style::ColorOverlay{}});
    const auto rendered = noise(w, h, 34).pixels;
    cached.effect_cache.store({{rendered.begin(), rendered.end()}, w, h});
    cached.opacity = 0.8f;
    layers.push_back(std::move(cached));
    Layer small = noise(w / 3, h / 2, 35, 903);
    small.blend_mode = BlendMode::Screen;
    layers.push_back(std::move(small));
    Layer short_buffer = noise(w, h, 36, 904);
    short_buffer.pixels.resize(short_buffer.pixels.size() / 3 + 6);
    layers.push_back(std::move(short_buffer));
    Layer gradient;
    gradient.id = 905;
    std::vector<std::uint8_t> ramp(256), blue(256);
    for (int i = 0; i < 256; ++i) ramp[i] = static_cast<std::uint8_t>(i), blue[i] = static_cast<std::uint8_t>(255 - i);
    gradient.adjustment = protocol::Adjustment{protocol::adjustment::GradientMap{ramp, {}, blue}};
    gradient.opacity = 0.45f;
    layers.push_back(std::move(gradient));
    Layer hue;
    hue.id = 906;
    hue.adjustment = protocol::Adjustment{protocol::adjustment::HueSaturation{35, 20, -10}};
    hue.blend_mode = BlendMode::Overlay;
    hue.mask = mesk::PixelBytes(std::size_t{w} * h, 140);
    hue.mask_bounds = protocol::MaskBounds{0, 0, static_cast<std::int32_t>(h), static_cast<std::int32_t>(w)};
    layers.push_back(std::move(hue));
    Layer top = noise(w, h, 37, 907);
    top.opacity = 0.3f;
    top.blend_mode = BlendMode::Hue;
    layers.push_back(std::move(top));
    return layers;
}

// A flat list (no groups) with the same variety.
std::vector<Layer> flat_document(std::uint32_t w, std::uint32_t h) {
    std::vector<Layer> layers;
    for (const Layer& l : full_document(w, h))
        if (l.layer_type != protocol::LayerType::Group && !l.parent_id) layers.push_back(l);
    return layers;
}

std::vector<std::optional<tile::TiledLayer>> tiles_of(const std::vector<Layer>& layers) {
    std::vector<std::optional<tile::TiledLayer>> tiles;
    for (const Layer& l : layers) {
        if (l.layer_type == protocol::LayerType::Group || l.adjustment || l.pixels.size() != std::size_t{l.width} * l.height * 4)
            tiles.emplace_back();
        else
            tiles.emplace_back(tile::TiledLayer::from_pixels(l.pixels, l.width, l.height));
    }
    return tiles;
}

struct Case {
    const char* name;
    std::uint32_t w, h;
    bool groups;
    // full composite, small and large tiled rectangles, composite_layers_into
    std::vector<std::uint64_t> hashes;
};

TEST(PinnedBytes, CompositesKeepTheirExactBytes) {
    const Case cases[] = {
        {"grouped",
         301,
         263,
         true,
         {15216631403041471855ULL, 928918069676503465ULL, 6190458933658535847ULL, 11233115492151882712ULL}},
        {"flat",
         301,
         263,
         false,
         {18368079384800901956ULL, 14727650633183894090ULL, 8476026948744202685ULL, 17848930564015419103ULL}},
        {"wide",
         1030,
         70,
         true,
         {16395298387411622109ULL, 959201826278450415ULL, 13979929480777003944ULL, 1043091564328762252ULL}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto layers = c.groups ? full_document(c.w, c.h) : flat_document(c.w, c.h);
        std::vector<std::uint64_t> got;
        const auto full = composite_layers_parallel(layers, c.w, c.h);
        got.push_back(fnv1a(full));

        // Serial and parallel work give the same picture.
        const bool was = parallel::set_serial(true);
        EXPECT_EQ(composite_layers_parallel(layers, c.w, c.h), full);
        parallel::set_serial(was);

        // The tiled compositor over a backdrop, on a rectangle within the
        // serial threshold and on one beyond it, both across tile edges.
        const auto tiles = tiles_of(layers);
        auto canvas = noise(c.w, c.h, 77).pixels;
        composite_tiled(layers, tiles, c.w, c.h, 200, 20, 290, 260, canvas);
        got.push_back(fnv1a(canvas));
        composite_tiled(layers, tiles, c.w, c.h, 3, 1, c.w - 2, c.h, canvas);
        got.push_back(fnv1a(canvas));

        // composite_layers_into over the same backdrop draws what the full
        // compositor draws inside the rectangle.
        auto into = noise(c.w, c.h, 78).pixels;
        composite_layers_into(layers, c.w, c.h, 5, 7, c.w - 30, c.h - 1, into);
        got.push_back(fnv1a(into));
        EXPECT_EQ(got, c.hashes);
        auto zero = std::vector<std::uint8_t>(full.size(), 0);
        composite_layers_into(layers, c.w, c.h, 0, 0, c.w, c.h, zero);
        EXPECT_EQ(zero, full);
    }
}

}  // namespace
}  // namespace mesk::composite
