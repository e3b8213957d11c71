// bench-brush: a 2000-point stroke of a 64 px soft round brush across a
// 4096 x 4096 layer above an opaque background, with the dirty-rectangle
// recomposite a 16 ms canvas tick does after every few points (the argument:
// points per tick), then the stroke's end and its history record. A second
// benchmark paints the same stroke without any recomposite; it reports dabs
// per second and the bytes each dab touches (layer read and written, before
// pixels read, coverage read and written over the dab's square), beside
// BM_DabBound, which moves those bytes with no work per pixel.
//
// BM_MixingStrokePaintOnly: the same stroke, painted only, with the "Color
// Thumb" preset over a picture of stripes: with its smudge and pickup at 0
// (argument 0, the dabs as they lay before they mixed) and as the preset
// has them (argument 1, each dab mixing the colour under it).
//
// BM_SmallStroke: a whole stroke of ten dabs (start, dabs, end, history
// record, one canvas refresh) on a layer of 1024 x 1024 and of 8192 x 8192
// pixels: its cost should follow the stroke, not the layer.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "mesk/brush_engine/preset_catalogues.hpp"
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

// Strokes before the timed ones: the first strokes on a new engine build its
// caches and take fresh memory (bench-document's BM_FirstStroke times that);
// these benchmarks time the strokes after them.
constexpr int kWarmUpStrokes = 2;

void BM_StrokeWithTicks(benchmark::State& state) {
    Engine e = make_canvas();
    const auto pts = stroke_path();
    const int per_tick = static_cast<int>(state.range(0));
    std::int64_t ticks = 0;
    for (int i = 0; i < kWarmUpStrokes; ++i) run_stroke(e, pts, per_tick, ticks);
    ticks = 0;
    for (auto _ : state) run_stroke(e, pts, per_tick, ticks);
    state.counters["ticks_per_stroke"] = static_cast<double>(ticks) / static_cast<double>(state.iterations());
    state.counters["points_per_s"] =
        benchmark::Counter(static_cast<double>(kPoints), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_StrokeWithTicks)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

// Bytes a dab of this stroke touches: its square of pixels times 4 read and
// 4 written (layer), 4 read (before pixels), 1 read and 1 written (coverage).
constexpr double kBytesPerPixel = 14.0;
double dab_bytes(const std::vector<Point>& pts) {
    double total = 0;
    for (const Point& p : pts) {
        const double side = std::ceil(64.0 * p.p) + 1.0;
        total += side * side * kBytesPerPixel;
    }
    return total / static_cast<double>(pts.size());
}

void BM_StrokePaintOnly(benchmark::State& state) {
    Engine e = make_canvas();
    const auto pts = stroke_path();
    std::int64_t ticks = 0;
    for (int i = 0; i < kWarmUpStrokes; ++i) run_stroke(e, pts, 0, ticks);
    for (auto _ : state) run_stroke(e, pts, 0, ticks);
    state.counters["points_per_s"] =
        benchmark::Counter(static_cast<double>(kPoints), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["dabs_per_s"] =
        benchmark::Counter(static_cast<double>(kPoints), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes_per_dab"] = dab_bytes(pts);
}
BENCHMARK(BM_StrokePaintOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The dab loop's bound: the same squares, their bytes read and written with
// no work per pixel, on one thread as the dabs are.
void BM_DabBound(benchmark::State& state) {
    const auto pts = stroke_path();
    std::vector<std::uint8_t> layer(std::size_t{kSize} * kSize * 4, 1), before(layer.size(), 2),
        coverage(std::size_t{kSize} * kSize, 0);
    for (auto _ : state) {
        for (const Point& p : pts) {
            const auto side = static_cast<std::uint32_t>(std::ceil(64.0f * p.p)) + 1;
            const auto x0 = static_cast<std::uint32_t>(p.x) - side / 2, y0 = static_cast<std::uint32_t>(p.y) - side / 2;
            for (std::uint32_t y = y0; y < y0 + side; ++y) {
                const std::size_t at = std::size_t{y} * kSize + x0;
                std::uint8_t* l = layer.data() + at * 4;
                const std::uint8_t* b = before.data() + at * 4;
                std::uint8_t* c = coverage.data() + at;
                for (std::uint32_t x = 0; x < side; ++x) {
                    c[x] = static_cast<std::uint8_t>(c[x] + 1);
                    for (int k = 0; k < 4; ++k) l[x * 4 + k] = static_cast<std::uint8_t>(l[x * 4 + k] ^ b[x * 4 + k]);
                }
            }
        }
        benchmark::DoNotOptimize(layer.data());
        benchmark::DoNotOptimize(coverage.data());
    }
    state.counters["dabs_per_s"] =
        benchmark::Counter(static_cast<double>(kPoints), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes_per_dab"] = dab_bytes(pts);
}
BENCHMARK(BM_DabBound)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MixingStrokePaintOnly(benchmark::State& state) {  // NOLINT(readability-identifier-naming)
    Engine e = make_canvas();
    auto& px = e.document.layers[1].pixels;
    for (std::size_t i = 0; i < px.size(); i += 4) {
        const bool red = (i / 4 % kSize) / 128 % 2 == 0;
        px[i] = red ? 220 : 30, px[i + 1] = 40, px[i + 2] = red ? 30 : 220, px[i + 3] = 255;
    }
    for (const auto& preset : mesk::brush_engine::builtin_paint_presets())
        if (preset.id == "mixer_color_thumb") {
            static_cast<mesk::brush_engine::BrushParams&>(e.brush) = preset.tip;
            e.brush.brush_type = mesk::brush_engine::brush_type_for_style(preset.style);
        }
    e.brush.size = 64.0f;
    if (state.range(0) == 0) e.brush.smudge_rate = e.brush.pickup_rate = 0.0f;
    const auto pts = stroke_path();
    std::int64_t ticks = 0;
    for (int i = 0; i < kWarmUpStrokes; ++i) run_stroke(e, pts, 0, ticks);
    for (auto _ : state) run_stroke(e, pts, 0, ticks);
    state.counters["points_per_s"] =
        benchmark::Counter(static_cast<double>(kPoints), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MixingStrokePaintOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SmallStroke(benchmark::State& state) {
    const auto size = static_cast<std::uint32_t>(state.range(0));
    auto made = Engine::create("Bench", size, size, false);
    if (!made) std::abort();
    Engine e = std::move(*made);
    const auto id = e.add_layer("paint");
    e.brush.brush_type = 3;
    e.brush.size = 24.0f;
    e.set_brush_color(0xFF3060C0u);
    e.pre_tile_all_layers();
    e.render_composite_region();
    const float cx = static_cast<float>(size / 2);
    const auto small_stroke = [&] {
        e.begin_stroke(id, cx, cx);
        for (int i = 0; i < 10; ++i) e.stroke_to(id, cx + 3.0f * static_cast<float>(i), cx, 1.0f);
        e.end_stroke_async(id);
        e.apply_all_finished_strokes();
        benchmark::DoNotOptimize(e.render_composite_region());
        e.document.clear_history();
    };
    // The first stroke on a layer composites what lies below it once; the
    // strokes after it reuse that.
    small_stroke();
    for (auto _ : state) small_stroke();
}
BENCHMARK(BM_SmallStroke)->Arg(1024)->Arg(8192)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
