// bench-brush: a 2000-point stroke of a 64 px soft round brush across a
// 4096 x 4096 layer above an opaque background, with the dirty-rectangle
// recomposite a 16 ms canvas tick does after every few points (the argument:
// points per tick), then the stroke's end and its history record. A second
// benchmark paints the same stroke without any recomposite.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "mesk/engine_api/engine.hpp"

namespace {

using mesk::engine_api::Engine;

constexpr std::uint32_t kSize = 4096;
constexpr int kPoints = 2000;

Engine make_canvas() {
    auto made = Engine::create("Bench", kSize, kSize, false);  // opaque white background
    if (!made) std::abort();
    Engine e = std::move(*made);
    e.add_layer("paint");
    e.brush.brush_type = 3;  // Soft Round
    e.brush.size = 64.0f;
    e.brush.hardness = 0.0f;
    e.set_brush_color(0xFF3060C0u);
    e.pre_tile_all_layers();
    e.render_composite_region();
    return e;
}

// A wavy stroke across the canvas, 2 px between points, pressure rising and falling.
struct Point {
    float x, y, p;
};
std::vector<Point> stroke_path() {
    std::vector<Point> pts;
    pts.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const float t = static_cast<float>(i) / kPoints;
        pts.push_back({48.0f + 2.0f * static_cast<float>(i), 2048.0f + 300.0f * std::sin(t * 12.0f),
                       0.5f + 0.5f * std::sin(t * 3.14159f)});
    }
    return pts;
}

void run_stroke(Engine& e, const std::vector<Point>& pts, int per_tick, std::int64_t& ticks) {
    const auto id = e.document.layers[1].id;
    e.begin_stroke(id, pts[0].x, pts[0].y);
    for (int i = 0; i < kPoints; ++i) {
        e.stroke_to(id, pts[i].x, pts[i].y, pts[i].p);
        if (per_tick > 0 && (i + 1) % per_tick == 0) {
            benchmark::DoNotOptimize(e.render_composite_region());
            ++ticks;
        }
    }
    e.end_stroke_async(id);
    e.apply_all_finished_strokes();
    if (per_tick > 0) {
        benchmark::DoNotOptimize(e.render_composite_region());
        ++ticks;
    }
    e.document.clear_history();
}

void BM_StrokeWithTicks(benchmark::State& state) {
    Engine e = make_canvas();
    const auto pts = stroke_path();
    const int per_tick = static_cast<int>(state.range(0));
    std::int64_t ticks = 0;
    for (auto _ : state) run_stroke(e, pts, per_tick, ticks);
    state.counters["ticks_per_stroke"] = static_cast<double>(ticks) / static_cast<double>(state.iterations());
    state.counters["points_per_s"] =
        benchmark::Counter(static_cast<double>(kPoints), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_StrokeWithTicks)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StrokePaintOnly(benchmark::State& state) {
    Engine e = make_canvas();
    const auto pts = stroke_path();
    std::int64_t ticks = 0;
    for (auto _ : state) run_stroke(e, pts, 0, ticks);
    state.counters["points_per_s"] =
        benchmark::Counter(static_cast<double>(kPoints), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_StrokePaintOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
