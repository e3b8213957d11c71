// The effects as the compositors draw them: from the layer's effect cache
// while it holds a render, afresh once the cache is emptied.
#include <gtest/gtest.h>

#include <optional>

#include "mesk/composite/compositor.hpp"
#include "mesk/composite/tiled.hpp"
#include "mesk/fx/apply_effects.hpp"
#include "mesk/protocol/fx_effect.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/protocol/layer_effect.hpp"
#include "mesk/protocol/layer_style.hpp"
#include "shape.hpp"

namespace mesk::fx {
namespace {

namespace pr = protocol;
using test::alpha;
using test::at;
using test::Px;

pr::Layer square_layer() {
    pr::Layer l;
    l.width = 8;
    l.height = 8;
    test::Image img(8, 8);
    img.fill(1, 1, 4, 4, 255, 255, 255, 255);
    l.pixels = img.pixels;
    return l;
}

pr::style::DropShadow shadow_style() {
    pr::style::DropShadow s;
    s.enabled = true;
    s.opacity = 1.0f;
    s.angle = 90.0f;
    s.distance = 3.0f;
    s.color = {0, 0, 255, 255};
    s.blend_mode = "Normal";
    return s;
}

// The placeholder the engine keeps in `effects` beside enabled styles.
pr::LayerEffect marker() {
    pr::effect::DropShadow m;
    m.blend_mode = "Normal";
    m.noise = kMarkerNoise;
    return m;
}

std::vector<std::uint8_t> tiled(const std::vector<pr::Layer>& layers) {
    std::vector<std::uint8_t> canvas(8 * 8 * 4, 0);
    composite::composite_tiled(layers, {}, 8, 8, 0, 0, 8, 8, canvas);
    return canvas;
}

TEST(CompositedEffects, CacheIsDrawnUntilTheLayerChanges) {
    std::vector<pr::Layer> layers(1);
    layers[0] = square_layer();
    layers[0].styles.push_back(shadow_style());
    const auto fresh = composite::composite_layers_parallel(layers, 8, 8);
    EXPECT_EQ(at(fresh, 8, 2, 5), (Px{0, 0, 255, 255}));  // the shadow, 3 rows down

    // The render the compositors cache is the pipeline's result for the layer's list.
    const auto render = composite::render_layer_effects(layers[0]);
    EXPECT_EQ(render,
              apply_effects(layers[0].pixels, 8, 8, pr::build_fx_effects(layers[0].effects, layers[0].styles), 1.0f));
    layers[0].effect_cache.store({render, 8, 8});
    EXPECT_EQ(composite::composite_layers_parallel(layers, 8, 8), fresh);

    // A style edit that does not empty the cache is not re-rendered...
    std::get<pr::style::DropShadow>(layers[0].styles[0]).distance = 0.0f;
    EXPECT_EQ(composite::composite_layers_parallel(layers, 8, 8), fresh);
    EXPECT_EQ(tiled(layers), fresh);
    // ... and once the change empties it, the new style shows.
    layers[0].invalidate();
    const auto moved = composite::composite_layers_parallel(layers, 8, 8);
    EXPECT_EQ(alpha(moved, 8, 2, 5), 0);
    EXPECT_EQ(tiled(layers), moved);
}

TEST(CompositedEffects, MarkerShadowsNeverDraw) {
    std::vector<pr::Layer> layers(1);
    layers[0] = square_layer();
    layers[0].effects.push_back(marker());
    layers[0].styles.push_back(shadow_style());
    // The marker comes first in the render list but hides nothing.
    const auto full = composite::composite_layers_parallel(layers, 8, 8);
    EXPECT_EQ(at(full, 8, 2, 5), (Px{0, 0, 255, 255}));
    EXPECT_EQ(tiled(layers), full);

    // Alone, even when something marks it enabled, it draws nothing.
    auto lone = marker();
    std::get<pr::effect::DropShadow>(lone).enabled = true;
    std::get<pr::effect::DropShadow>(lone).opacity = 1.0f;
    std::get<pr::effect::DropShadow>(lone).distance = 3.0f;
    std::get<pr::effect::DropShadow>(lone).angle = 90.0f;
    layers[0].styles.clear();
    layers[0].effects = {lone};
    const auto plain = composite::composite_layers_parallel(layers, 8, 8);
    EXPECT_EQ(alpha(plain, 8, 2, 5), 0);
    EXPECT_EQ(at(plain, 8, 2, 2), (Px{255, 255, 255, 255}));
    EXPECT_EQ(tiled(layers), plain);
}

}  // namespace
}  // namespace mesk::fx
