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
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "mesk/engine_api/engine.hpp"
#include "mesk/support/large_buffer.hpp"
#include "mesk/support/writable_pages.hpp"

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

// Processor time of the calling thread (the window's, in the editor), in ns.
std::int64_t thread_ns() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

// What the strokes of a benchmark cost, step by step: the start, the 50
// moves, the recomposite, the end and the recording. Page faults are the
// whole process's; time is the calling thread's.
struct StrokeCost {
    static constexpr std::array<const char*, 5> kSteps = {"begin", "moves", "render", "end", "record"};
    std::array<std::int64_t, kSteps.size()> faults{};
    std::array<std::int64_t, kSteps.size()> ns{};

    void report(benchmark::State& state) const {
        std::int64_t all = 0;
        for (std::size_t k = 0; k < kSteps.size(); ++k) {
            all += faults[k];
            state.counters[std::string("faults_") + kSteps[k]] =
                benchmark::Counter(static_cast<double>(faults[k]), benchmark::Counter::kAvgIterations);
            state.counters[std::string("us_") + kSteps[k]] =
                benchmark::Counter(static_cast<double>(ns[k]) / 1000.0, benchmark::Counter::kAvgIterations);
        }
        state.counters["faults"] = benchmark::Counter(static_cast<double>(all), benchmark::Counter::kAvgIterations);
    }
};

// A short stroke of a 64 px soft brush with one recomposite, on a layer just
// added (`first`: its buffers are made by this stroke) or on one already
// painted (steady); what each step cost is added to `cost`.
void stroke(Engine& e, std::uint64_t id, StrokeCost* cost = nullptr) {
    std::int64_t f0 = faults(), t0 = thread_ns();
    const auto step = [&](std::size_t k) {
        const std::int64_t f = faults(), t = thread_ns();
        if (cost) {
            cost->faults[k] += f - f0;
            cost->ns[k] += t - t0;
        }
        f0 = f;
        t0 = t;
    };
    e.begin_stroke(id, 1000.0f, 1000.0f);
    step(0);
    for (int i = 0; i < 50; ++i) e.stroke_to(id, 1000.0f + 4.0f * static_cast<float>(i), 1000.0f, 1.0f);
    step(1);
    benchmark::DoNotOptimize(e.render_composite_region());
    step(2);
    e.end_stroke_async(id);
    step(3);
    e.apply_all_finished_strokes();
    step(4);
}

// Pages of `bytes` the system holds in memory (made, not swapped out).
std::size_t resident_pages(const mesk::PixelBytes& bytes) {
    const long page = ::sysconf(_SC_PAGESIZE);
    if (bytes.empty() || page <= 0) return 0;
    const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data()) & ~static_cast<std::uintptr_t>(page - 1);
    const std::size_t length = reinterpret_cast<std::uintptr_t>(bytes.data()) + bytes.size() - begin;
    std::vector<unsigned char> in((length + static_cast<std::size_t>(page) - 1) / static_cast<std::size_t>(page));
    if (::mincore(reinterpret_cast<void*>(begin), length, in.data()) != 0) return 0;
    return static_cast<std::size_t>(std::count_if(in.begin(), in.end(), [](unsigned char v) { return (v & 1) != 0; }));
}

// The pointer resting at (x, y) over the canvas with the brush, as the
// window reports it.
void rest_pointer(Engine& e, float x, float y) {
    e.ready_strokes_at(x, y);
    e.ready_strokes_at(x + 1.0f, y);
}

void setup_brush(Engine& e) {
    e.brush.brush_type = 3;  // Soft Round
    e.brush.size = 64.0f;
    e.brush.hardness = 0.0f;
    e.set_brush_color(0xFF3060C0u);
}

// A layer made in a session that has painted before (the engine's own stroke
// buffers exist), shown, then its first stroke. The second argument,
// "readied": 1, the layer is readied for strokes when it is made, as the
// window does; 2, and the pointer then rests where the stroke starts (untimed
// here: BM_ReadyStrokes times the readying, and what it leaves to the
// background is done before the stroke). "layer_pages": the pages of the
// new layer that exist after the stroke.
void BM_FirstStroke(benchmark::State& state) {
    Engine e = make_engine(1);
    setup_brush(e);
    e.pre_tile_all_layers();
    e.render_composite_region();
    stroke(e, e.add_layer("earlier"));
    StrokeCost cost;
    std::size_t layer_pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        while (e.document.layers.size() > 1) e.document.layers.pop_back();
        e.document.active_layer = 0;
        e.document.clear_history();
        const auto id = e.add_layer("paint");
        e.render_composite_region();
        if (state.range(1) != 0) {
            e.ready_strokes();
            if (state.range(1) == 2) rest_pointer(e, 1000.0f, 1000.0f);
            // What the window's readying leaves to the background is done by
            // the time a hand reaches for the pen.
            mesk::pixel_pages::wait_ready_in_background();
        }
        cool(state);
        state.ResumeTiming();
        stroke(e, id, &cost);
        state.PauseTiming();
        layer_pages += resident_pages(e.document.layers.back().pixels);
        state.ResumeTiming();
    }
    cost.report(state);
    state.counters["layer_pages"] =
        benchmark::Counter(static_cast<double>(layer_pages), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FirstStroke)
    ->ArgNames({"cold", "readied"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 2})
    ->Args({1, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The memory a new layer holds: the pages of its pixels that exist after it
// is made and chosen ("chosen"), after the pointer rested over it with the
// brush ("rested"), after one dot there ("dot"), and after the pointer rested
// at 64 places all over the canvas ("wandered"), in MiB, against its full
// size ("full").
void BM_NewLayerMemory(benchmark::State& state) {  // NOLINT(readability-identifier-naming)
    Engine e = make_engine(1);
    setup_brush(e);
    e.pre_tile_all_layers();
    e.render_composite_region();
    stroke(e, e.add_layer("earlier"));
    std::array<double, 4> pages{};
    const auto note = [&](std::size_t k) {
        mesk::pixel_pages::wait_ready_in_background();
        pages[k] += static_cast<double>(resident_pages(e.document.layers.back().pixels));
    };
    for (auto _ : state) {
        while (e.document.layers.size() > 1) e.document.layers.pop_back();
        e.document.active_layer = 0;
        e.document.clear_history();
        const auto id = e.add_layer("paint");
        e.render_composite_region();
        e.ready_strokes();
        note(0);
        rest_pointer(e, 1000.0f, 1000.0f);
        note(1);
        e.begin_stroke(id, 1000.0f, 1000.0f);
        e.stroke_to(id, 1000.0f, 1000.0f, 1.0f);
        e.end_stroke_async(id);
        e.apply_all_finished_strokes();
        note(2);
        for (int k = 0; k < 64; ++k)
            rest_pointer(e, static_cast<float>(k % 8) * 512.0f + 256.0f, static_cast<float>(k / 8) * 512.0f + 256.0f);
        note(3);
    }
    const double mib = static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1 << 20);
    const char* names[] = {"chosen", "rested", "dot", "wandered"};
    for (std::size_t k = 0; k < pages.size(); ++k)
        state.counters[names[k]] = benchmark::Counter(pages[k] * mib, benchmark::Counter::kAvgIterations);
    state.counters["full"] = static_cast<double>(kSize) * kSize * 4 / (1 << 20);
}
BENCHMARK(BM_NewLayerMemory)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    StrokeCost cost;
    for (auto _ : state) {
        state.PauseTiming();
        const std::uint64_t id = ids[next];
        if (!steady) {
            next = 1 - next;
            e.set_active_layer(id);
            e.render_composite_region();  // the window shows the choice at once
        }
        e.document.clear_history();
        if (state.range(1) == 1) {
            e.ready_strokes();
            mesk::pixel_pages::wait_ready_in_background();
        }
        cool(state);
        state.ResumeTiming();
        stroke(e, id, &cost);
    }
    cost.report(state);
}
BENCHMARK(BM_FirstStrokeOnChosenLayer)
    ->ArgNames({"cold", "readied"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({0, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Readying a layer just made for its first stroke: the caller's part, and
// with "background" 1 also the part it leaves to the background.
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
        if (state.range(1) == 0) state.PauseTiming();
        mesk::pixel_pages::wait_ready_in_background();
        if (state.range(1) == 0) state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadyStrokes)
    ->ArgNames({"cold", "background"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SteadyStroke(benchmark::State& state) {
    Engine e = make_engine(1);
    setup_brush(e);
    e.pre_tile_all_layers();
    e.render_composite_region();
    const auto id = e.add_layer("paint");
    for (int warm = 0; warm < 3; ++warm) stroke(e, id);
    StrokeCost cost;
    for (auto _ : state) {
        stroke(e, id, &cost);
        state.PauseTiming();
        e.document.clear_history();
        state.ResumeTiming();
    }
    cost.report(state);
}
// The floor under a first stroke: writing one byte to each page of the
// rows a stroke's tiles reach (192 rows, two pages a row) of an empty
// 4096 x 4096 layer, pages the system has to make. Argument 0: each write
// faults its page; 1: the pages are asked for first, row by row, in one call
// each (MADV_POPULATE_WRITE), then written. What the writes still cost after
// that is the first touch of a new page, which no earlier call takes away.
void BM_FreshLayerPages(benchmark::State& state) {  // NOLINT(readability-identifier-naming)
    const std::size_t row = std::size_t{kSize} * 4;
    for (auto _ : state) {
        state.PauseTiming();
        mesk::PixelBytes layer = mesk::large_buffer::make(row * kSize, 0);
        state.ResumeTiming();
        std::uint8_t* first = layer.data() + 896 * row + 960 * 4;
        if (state.range(0) != 0) {
#ifdef MADV_POPULATE_WRITE
            const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
            for (std::size_t r = 0; r < 192; ++r) {
                const auto from = reinterpret_cast<std::uintptr_t>(first + r * row) & ~(page - 1);
                const auto to = (reinterpret_cast<std::uintptr_t>(first + r * row + 1280) + page - 1) & ~(page - 1);
                ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
            }
#else
            state.SkipWithError("no MADV_POPULATE_WRITE on this system");
            break;
#endif
        }
        for (std::size_t r = 0; r < 192; ++r)
            for (std::size_t x = 0; x < 1280; x += 64) first[r * row + x] = 1;
        state.PauseTiming();
        mesk::large_buffer::give_back(std::move(layer));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FreshLayerPages)->ArgName("asked_first")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_SteadyStroke)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
