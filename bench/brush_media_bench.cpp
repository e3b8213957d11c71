// bench-brush-media: a 500-point Oil stroke of a 48 px brush through the
// wet-paint model (smear, pickup, wetness and height maps), at full opacity
// and held to half opacity, the same stroke of a Blender dragging the paint
// of an opaque striped picture, and a 500-point
// spray stroke (radius 40, 2 px particles, density 300) across a 2048 x 2048
// layer, each painted with render_stroke.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "mesk/brush_engine/brush_style.hpp"
#include "mesk/brush_engine/stroke.hpp"

namespace {

using namespace mesk::brush_engine;

constexpr std::uint32_t kSize = 2048;
constexpr int kPoints = 500;

std::vector<PressurePoint> wavy_stroke() {
    std::vector<PressurePoint> pts;
    for (int i = 0; i < kPoints; ++i) {
        const float t = static_cast<float>(i) / kPoints;
        pts.push_back({100.0f + t * 1800.0f, 1024.0f + 400.0f * std::sin(t * 12.0f), 0.6f + 0.4f * std::sin(t * 7.0f)});
    }
    return pts;
}

// The Oil stroke; with an opacity below 1 it is held to it against the
// stroke's starting pixels, as the window's strokes are.
void oil_stroke(benchmark::State& state, float opacity) {
    const auto pts = wavy_stroke();
    std::vector<std::uint8_t> px(static_cast<std::size_t>(kSize) * kSize * 4, 0);
    Bytes height(static_cast<std::size_t>(kSize) * kSize, 0);
    const Bytes before(static_cast<std::size_t>(kSize) * kSize * 4, 0);
    Bytes coverage(static_cast<std::size_t>(kSize) * kSize, 0);
    for (auto _ : state) {
        std::optional<Bytes> wet;
        std::optional<WetBrushState> wet_state;
        StrokeRequest q;
        q.style = static_cast<std::uint32_t>(BrushStyle::Oil);
        q.size = 48;
        q.hardness = 0.6f;
        q.color = 0xFF3060C0u;
        q.smudge_rate = 0.7f;
        q.wetness_deposit = 0.5f;
        q.pigment_mix = 0.4f;
        q.streak_preservation = 0.5f;
        q.paint_thickness = 0.3f;
        q.heightmap = &height;
        q.wetness_map = &wet;
        q.wet_state = &wet_state;
        q.opacity = opacity;
        if (opacity < 1.0f) q.stroke = {&coverage, &before};
        render_stroke(Canvas{px, kSize, kSize, nullptr}, pts, q);
        benchmark::DoNotOptimize(px.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_OilStroke(benchmark::State& state) {  // NOLINT(readability-identifier-naming)
    oil_stroke(state, 1.0f);
}
BENCHMARK(BM_OilStroke)->Unit(benchmark::kMillisecond);

void BM_OilStrokeAtHalfOpacity(benchmark::State& state) {  // NOLINT(readability-identifier-naming)
    oil_stroke(state, 0.5f);
}
BENCHMARK(BM_OilStrokeAtHalfOpacity)->Unit(benchmark::kMillisecond);

// A Blender, which carries the paint it takes up, across opaque stripes of
// red and blue 64 px wide, held to its opacity as the window's strokes are.
void BM_BlenderStroke(benchmark::State& state) {  // NOLINT(readability-identifier-naming)
    const auto pts = wavy_stroke();
    Bytes striped(static_cast<std::size_t>(kSize) * kSize * 4);
    for (std::size_t i = 0; i < static_cast<std::size_t>(kSize) * kSize; ++i) {
        const bool red = (i % kSize) / 64 % 2 == 0;
        striped[i * 4] = red ? 230 : 20, striped[i * 4 + 1] = 30, striped[i * 4 + 2] = red ? 20 : 230;
        striped[i * 4 + 3] = 255;
    }
    std::vector<std::uint8_t> px(striped.begin(), striped.end());
    Bytes coverage(static_cast<std::size_t>(kSize) * kSize, 0);
    for (auto _ : state) {
        std::optional<Bytes> wet;
        std::optional<WetBrushState> wet_state;
        StrokeRequest q;
        q.style = static_cast<std::uint32_t>(BrushStyle::Blender);
        q.size = 48;
        q.hardness = 0.3f;
        q.opacity = 0.65f;
        q.wetness_map = &wet;
        q.wet_state = &wet_state;
        q.stroke = {&coverage, &striped};
        render_stroke(Canvas{px, kSize, kSize, nullptr}, pts, q);
        benchmark::DoNotOptimize(px.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_BlenderStroke)->Unit(benchmark::kMillisecond);

void BM_SprayStroke(benchmark::State& state) {
    const auto pts = wavy_stroke();
    std::vector<std::uint8_t> px(static_cast<std::size_t>(kSize) * kSize * 4, 0);
    for (auto _ : state) {
        StrokeRequest q;
        q.style = static_cast<std::uint32_t>(BrushStyle::Spray);
        q.size = 40;
        q.hardness = 0.5f;
        q.color = 0xFF20A040u;
        q.opacity = 0.8f;
        q.spray_particle_size = 2.0f;
        q.spray_density = 300;
        render_stroke(Canvas{px, kSize, kSize, nullptr}, pts, q);
        benchmark::DoNotOptimize(px.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_SprayStroke)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
