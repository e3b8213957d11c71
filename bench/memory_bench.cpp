// bench-memory: the resident memory of whole documents against their pixel
// bytes, through the engine's own roads.
//
// BM_DocumentMemory/<layers drawn>: a 4096 x 4096 document of ten layers,
// every layer drawn over the whole canvas (1) or left empty (0), saved as a
// native document once; each pass opens it in a fresh engine (the reader,
// the tiles and the first composite), paints a short stroke on every layer
// and undoes every stroke. Counters: the peak growth of resident memory over
// each phase, as a multiple of the layers' pixel bytes (671 MB) and in MiB,
// and the page faults of opening and of painting (a pass's average).
//
// BM_TenDocuments: ten such drawn documents opened side by side in one process
// whose memory budget is 7 GiB (what the account gives an 8 GiB machine), as
// the window opens them (it shows the engine's composite, no copy): how many
// opened, how many were refused with a message, and what the process held at
// the end. MESK_MEMORY_LIMIT sets another budget.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "mesk/engine_api/engine.hpp"
#include "mesk/support/large_buffer.hpp"
#include "mesk/support/memory.hpp"
#include "resident_memory.hpp"
#include "scratch_home.hpp"  // the engines seed their shapes folder in a scratch home

namespace {

namespace fs = std::filesystem;
using mesk::engine_api::Engine;

constexpr std::uint32_t kSide = 4096;
constexpr int kLayers = 10;
constexpr double kPixelBytes = double{kSide} * kSide * 4 * kLayers;

// The documents' folder, removed again when the run ends (each holds
// several hundred megabytes).
struct ScratchFolder {
    fs::path path = fs::temp_directory_path() / ("mesk-bench-memory-" + std::to_string(::getpid()));
    ScratchFolder() { fs::create_directories(path); }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
};

const fs::path& folder() {
    static const ScratchFolder dir;
    return dir.path;
}

// The ten-layer document, saved once per kind.
const fs::path& document_file(bool drawn) {
    static std::optional<fs::path> files[2];
    auto& file = files[drawn ? 1 : 0];
    if (file) return *file;
    auto made = Engine::create("Bench", kSide, kSide, true);
    if (!made) std::abort();
    Engine e = std::move(*made);
    for (int i = 1; i < kLayers; ++i) e.add_layer("Layer " + std::to_string(i));
    if (drawn) {
        for (int i = 0; i < kLayers; ++i) {
            auto& px = e.document.layers[static_cast<std::size_t>(i)].pixels;
            for (std::size_t p = 0; p < px.size(); p += 4) {
                const std::size_t x = (p / 4) % kSide, y = (p / 4) / kSide;
                px[p] = static_cast<std::uint8_t>(x + static_cast<std::size_t>(i) * 25);
                px[p + 1] = static_cast<std::uint8_t>(y);
                px[p + 2] = static_cast<std::uint8_t>((x ^ y) >> 4);
                px[p + 3] = static_cast<std::uint8_t>(64 + i * 16);
            }
        }
    }
    file = folder() / (drawn ? "drawn.mesk" : "empty.mesk");
    if (!e.save_native(*file)) std::abort();
    return *file;
}

// Page faults of the process so far: the first touch of fresh memory, a
// figure the machine's load does not change.
std::int64_t faults() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt + u.ru_majflt;
}

// A short stroke of a 64 px round brush on the layer.
void stroke(Engine& e, std::uint64_t layer, float y) {
    e.begin_stroke(layer, 200.0f, y);
    for (int i = 1; i <= 60; ++i) e.stroke_to(layer, 200.0f + 10.0f * static_cast<float>(i), y, 1.0f);
    e.end_stroke_async(layer);
    e.apply_all_finished_strokes();
    (void)e.render_composite_region();
}

void BM_DocumentMemory(benchmark::State& state) {
    const fs::path& path = document_file(state.range(0) != 0);
    std::int64_t open_peak = 0, paint_peak = 0, undo_peak = 0, open_faults = 0, paint_faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        mesk::large_buffer::trim();
        state.ResumeTiming();
        std::optional<Engine> e;
        {
            auto made = Engine::create("Bench", 1, 1, true);
            if (!made) std::abort();
            e.emplace(std::move(*made));
        }
        mesk::resident_memory::start();
        const std::int64_t before_open = faults();
        if (!e->open_native(path)) std::abort();
        e->pre_tile_all_layers();
        (void)e->render_composite_region();
        open_faults += faults() - before_open;
        open_peak = std::max(open_peak, mesk::resident_memory::peak_growth());
        const std::int64_t before_paint = faults();

        e->brush.brush_type = 0;
        e->brush.size = 64.0f;
        e->set_brush_color(0xFF3060C0u);
        for (int i = 0; i < kLayers; ++i) {
            const auto id = e->document.layers[static_cast<std::size_t>(i)].id;
            stroke(*e, id, 300.0f + 300.0f * static_cast<float>(i));
        }
        paint_faults += faults() - before_paint;
        paint_peak = std::max(paint_peak, mesk::resident_memory::peak_growth());
        while (e->undo()) {
        }
        (void)e->render_composite_region();
        undo_peak = std::max(undo_peak, mesk::resident_memory::peak_growth());
        e.reset();
    }
    const auto x = [](std::int64_t bytes) { return static_cast<double>(bytes) / kPixelBytes; };
    state.counters["open_x_pixels"] = x(open_peak);
    state.counters["painted_x_pixels"] = x(paint_peak);
    state.counters["undone_x_pixels"] = x(undo_peak);
    state.counters["peak_MiB"] = static_cast<double>(undo_peak) / (1 << 20);
    state.counters["open_faults"] =
        benchmark::Counter(static_cast<double>(open_faults), benchmark::Counter::kAvgIterations);
    state.counters["paint_faults"] =
        benchmark::Counter(static_cast<double>(paint_faults), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DocumentMemory)->Arg(1)->Arg(0)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_TenDocuments(benchmark::State& state) {
    const fs::path& path = document_file(true);
    auto& account = mesk::memory::Account::process();
    const std::uint64_t before = account.limit();
    if (!std::getenv("MESK_MEMORY_LIMIT")) account.set_limit(7ULL << 30);
    int opened = 0, refused = 0;
    std::uint64_t held = 0;
    for (auto _ : state) {
        std::vector<Engine> documents;
        opened = refused = 0;
        for (int d = 0; d < 10; ++d) {
            auto made = Engine::create("Bench", 1, 1, true);
            if (!made) std::abort();
            if (auto r = made->open_file(path); !r) {
                if (refused++ == 0) std::fprintf(stderr, "document %d refused: %s\n", d + 1, r.error().c_str());
                continue;
            }
            (void)made->render_composite_region();
            documents.push_back(std::move(*made));
            ++opened;
        }
        held = mesk::memory::resident_bytes();
    }
    account.set_limit(before);
    state.counters["opened"] = opened;
    state.counters["refused"] = refused;
    state.counters["held_GiB"] = static_cast<double>(held) / (1ULL << 30);
    state.counters["limit_GiB"] = static_cast<double>(std::getenv("MESK_MEMORY_LIMIT") ? before : 7ULL << 30) /
                                  (1ULL << 30);
}
BENCHMARK(BM_TenDocuments)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
