// bench-fx: the layer-effect pipeline on a 2048 x 2048 layer holding a soft-
// edged disc: a drop shadow, an outside stroke and an inner bevel, each alone
// and all three together, plus the outer stroke's distance maps on their own.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "mesk/fx/apply_effects.hpp"
#include "mesk/fx/distance.hpp"
#include "mesk/protocol/fx_effect.hpp"

namespace {

namespace pr = mesk::protocol;

constexpr std::uint32_t kSize = 2048;

// The colour bytes are written for every pixel, also where alpha stays 0 outside the disc, so only
// alpha carries the shape.
std::vector<std::uint8_t> disc_layer() {
    std::vector<std::uint8_t> px(std::size_t{kSize} * kSize * 4, 0);
    const float c = kSize * 0.5f;
    const float r = kSize * 0.35f;
    for (std::uint32_t y = 0; y < kSize; ++y)
        for (std::uint32_t x = 0; x < kSize; ++x) {
            const float d = std::hypot(static_cast<float>(x) - c, static_cast<float>(y) - c);
            // Full inside, zero outside, with a ramp one pixel wide at the rim. The radius is
            // about 716.8 around (1024, 1024): at x = 1740, y = 1024 the distance is 716, a is
            // just under 0.8 and the cast below cuts it to 203; at x = 1741 it is 0.
            const float a = std::clamp(r - d, 0.0f, 1.0f);
            std::uint8_t* p = px.data() + (std::size_t{y} * kSize + x) * 4;
            // Keeps the low byte, so the ramp repeats every 256 pixels: x = 300 gives 44.
            p[0] = static_cast<std::uint8_t>(x & 0xFF);
            p[1] = static_cast<std::uint8_t>(y & 0xFF);
            p[2] = 128;
            p[3] = static_cast<std::uint8_t>(a * 255.0f);
        }
    return px;
}

// Built on the first call and shared by the benchmarks after it; callers fetch it before their
// timed loop, so the drawing is not counted.
const std::vector<std::uint8_t>& layer() {
    static const std::vector<std::uint8_t> px = disc_layer();
    return px;
}

pr::FxEffect drop_shadow() {
    // Filled by position: the values must follow the order in which the struct declares its
    // fields.
    return pr::fx::DropShadow{true, 3, {0, 0, 0, 255}, 0.75f, 120.0f, 12.0f, 0.0f, 16.0f, 0.0f, {}};
}

pr::FxEffect stroke() {
    return pr::fx::Stroke{
        true, pr::StrokePosition::Outside, pr::StrokeFillType::Color, 0, 1.0f, 6.0f, {255, 0, 0, 255}};
}

pr::FxEffect bevel() {
    pr::fx::BevelEmboss b;
    b.enabled = true;
    b.depth = 100.0f;
    b.size = 10.0f;
    b.angle = 120.0f;
    b.altitude = 30.0f;
    b.highlight_blend = 8;
    b.highlight_color = {255, 255, 255, 255};
    b.highlight_opacity = 0.75f;
    b.shadow_blend = 3;
    b.shadow_color = {0, 0, 0, 255};
    b.shadow_opacity = 0.75f;
    return b;
}

void run(benchmark::State& state, const std::vector<pr::FxEffect>& effects) {
    const auto& px = layer();
    for (auto _ : state) {
        auto out = mesk::fx::apply_effects(px, kSize, kSize, effects, 1.0f);
        benchmark::DoNotOptimize(out.data());
    }
    // Items are the layer's pixels, 4,194,304 a pass however many effects run, so rates compare
    // whole stacks, not single effects.
    state.SetItemsProcessed(state.iterations() * std::int64_t{kSize} * kSize);
}

void BM_DropShadow(benchmark::State& s) { run(s, {drop_shadow()}); }
void BM_OutsideStroke(benchmark::State& s) { run(s, {stroke()}); }
void BM_InnerBevel(benchmark::State& s) { run(s, {bevel()}); }
void BM_ShadowStrokeBevel(benchmark::State& s) { run(s, {drop_shadow(), stroke(), bevel()}); }

void BM_OutsideDistanceMap(benchmark::State& state) {
    const auto& px = layer();
    std::vector<std::uint8_t> shape(std::size_t{kSize} * kSize);
    // Takes the alpha byte of each RGBA pixel, once and untimed, so the loop measures the map
    // alone.
    for (std::size_t i = 0; i < shape.size(); ++i) shape[i] = px[i * 4 + 3];
    for (auto _ : state) {
        auto map = mesk::fx::outside_distance_map(shape, kSize, kSize);
        benchmark::DoNotOptimize(map.data());
    }
}

}  // namespace

// Wall time sets the iteration count and the rates, as the main thread's processor time would miss
// work done on other threads.
BENCHMARK(BM_DropShadow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OutsideStroke)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InnerBevel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShadowStrokeBevel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OutsideDistanceMap)->Unit(benchmark::kMillisecond)->UseRealTime();
