// bench-document: the engine's large allocations on 4096 x 4096 canvases:
// creating a document, adding a layer, cutting every layer into tiles, and
// the first stroke on a new layer beside a steady one.
//
// The argument "cold" empties the large-buffer pool before each pass, so the
// buffers come fresh from the system (faulted in on the pool's threads);
// without it they come from the pool, as they do once an editing session has
// freed a document or a layer of that size. Set-up and tear-down run outside
// the timing.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <optional>

#include "mesk/engine_api/engine.hpp"
#include "mesk/support/large_buffer.hpp"

namespace {

using mesk::engine_api::Engine;

constexpr std::uint32_t kSize = 4096;

Engine make_engine(int layers) {
    auto made = Engine::create("Bench", kSize, kSize, false);
    if (!made) std::abort();
    Engine e = std::move(*made);
    for (int i = 1; i < layers; ++i) e.add_layer("layer");
    e.document.clear_history();
    return e;
}

void cool(const benchmark::State& state) {
    if (state.range(0) == 0) return;
    mesk::large_buffer::trim();
}

void BM_CreateDocument(benchmark::State& state) {
    std::optional<Engine> e;
    for (auto _ : state) {
        state.PauseTiming();
        e.reset();
        cool(state);
        state.ResumeTiming();
        auto made = Engine::create("Bench", kSize, kSize, false);
        if (!made) std::abort();
        e.emplace(std::move(*made));
    }
}
BENCHMARK(BM_CreateDocument)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AddLayer(benchmark::State& state) {
    Engine e = make_engine(2);
    for (auto _ : state) {
        state.PauseTiming();
        // Back to two layers, the removed ones' buffers to the pool.
        while (e.document.layers.size() > 2) e.document.layers.pop_back();
        e.document.active_layer = 1;
        e.document.clear_history();
        cool(state);
        state.ResumeTiming();
        benchmark::DoNotOptimize(e.add_layer("added"));
    }
}
BENCHMARK(BM_AddLayer)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Four layers cut into tiles, with the canvas-sized caches a first stroke
// needs, as after opening a document.
void BM_PreTileLayers(benchmark::State& state) {
    std::optional<Engine> e;
    for (auto _ : state) {
        state.PauseTiming();
        e.reset();
        e.emplace(make_engine(4));
        cool(state);
        state.ResumeTiming();
        e->pre_tile_all_layers();
    }
}
BENCHMARK(BM_PreTileLayers)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Page faults of the whole process so far (every thread): the first touch of
// fresh memory, which a machine's load does not change.
std::int64_t faults() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt + u.ru_majflt;
}

// A short stroke of a 64 px soft brush with one recomposite, on a layer just
// added (`first`: its buffers are made by this stroke) or on one already
// painted (steady). The page faults it took are added to `faulted`.
void stroke(Engine& e, std::uint64_t id, std::int64_t* faulted = nullptr) {
    const std::int64_t before = faults();
    e.begin_stroke(id, 1000.0f, 1000.0f);
    for (int i = 0; i < 50; ++i) e.stroke_to(id, 1000.0f + 4.0f * static_cast<float>(i), 1000.0f, 1.0f);
    benchmark::DoNotOptimize(e.render_composite_region());
    e.end_stroke_async(id);
    e.apply_all_finished_strokes();
    if (faulted) *faulted += faults() - before;
}

void report_faults(benchmark::State& state, std::int64_t faulted) {
    state.counters["faults"] = benchmark::Counter(static_cast<double>(faulted), benchmark::Counter::kAvgIterations);
}

void setup_brush(Engine& e) {
    e.brush.brush_type = 3;  // Soft Round
    e.brush.size = 64.0f;
    e.brush.hardness = 0.0f;
    e.set_brush_color(0xFF3060C0u);
}

// A layer made in a session that has painted before (the engine's own stroke
// buffers exist), shown, then its first stroke. The second argument,
// "readied": the layer is readied for strokes when it is made, as the window
// does (untimed here: BM_ReadyStrokes times it).
void BM_FirstStroke(benchmark::State& state) {
    Engine e = make_engine(1);
    setup_brush(e);
    e.pre_tile_all_layers();
    e.render_composite_region();
    stroke(e, e.add_layer("earlier"));
    std::int64_t faulted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        while (e.document.layers.size() > 1) e.document.layers.pop_back();
        e.document.active_layer = 0;
        e.document.clear_history();
        const auto id = e.add_layer("paint");
        e.render_composite_region();
        if (state.range(1) != 0) e.ready_strokes();
        cool(state);
        state.ResumeTiming();
        stroke(e, id, &faulted);
    }
    report_faults(state, faulted);
}
BENCHMARK(BM_FirstStroke)
    ->ArgNames({"cold", "readied"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The first stroke on a painted layer chosen again after painting on
// another, which leaves what lies below the chosen one to composite anew.
// The choice is shown before the stroke, as the window shows it at once.
// "readied": the layer is readied for strokes when it is chosen, as the
// window does (untimed here); 2: the same layer stays chosen, the steady
// stroke to compare with.
void BM_FirstStrokeOnChosenLayer(benchmark::State& state) {
    Engine e = make_engine(1);
    setup_brush(e);
    e.pre_tile_all_layers();
    e.render_composite_region();
    const std::uint64_t ids[] = {e.add_layer("lower"), e.add_layer("upper")};
    for (const auto id : ids) stroke(e, id);
    const bool steady = state.range(1) == 2;
    if (steady) {
        e.set_active_layer(ids[0]);
        stroke(e, ids[0]);
    }
    std::size_t next = 0;
    std::int64_t faulted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::uint64_t id = ids[next];
        if (!steady) {
            next = 1 - next;
            e.set_active_layer(id);
            e.render_composite_region();  // the window shows the choice at once
        }
        e.document.clear_history();
        if (state.range(1) == 1) e.ready_strokes();
        cool(state);
        state.ResumeTiming();
        stroke(e, id, &faulted);
    }
    report_faults(state, faulted);
}
BENCHMARK(BM_FirstStrokeOnChosenLayer)
    ->ArgNames({"cold", "readied"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({0, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Readying a layer just made for its first stroke.
void BM_ReadyStrokes(benchmark::State& state) {  // NOLINT(readability-identifier-naming)
    Engine e = make_engine(1);
    setup_brush(e);
    e.pre_tile_all_layers();
    e.render_composite_region();
    for (auto _ : state) {
        state.PauseTiming();
        while (e.document.layers.size() > 1) e.document.layers.pop_back();
        e.document.active_layer = 0;
        e.add_layer("paint");
        e.document.clear_history();
        cool(state);
        state.ResumeTiming();
        e.ready_strokes();
    }
}
BENCHMARK(BM_ReadyStrokes)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SteadyStroke(benchmark::State& state) {
    Engine e = make_engine(1);
    setup_brush(e);
    e.pre_tile_all_layers();
    e.render_composite_region();
    const auto id = e.add_layer("paint");
    for (int warm = 0; warm < 3; ++warm) stroke(e, id);
    std::int64_t faulted = 0;
    for (auto _ : state) {
        stroke(e, id, &faulted);
        state.PauseTiming();
        e.document.clear_history();
        state.ResumeTiming();
    }
    report_faults(state, faulted);
}
BENCHMARK(BM_SteadyStroke)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
