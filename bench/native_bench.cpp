// bench-native: saving and loading a 4096 x 4096 native document of 10 layers.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "mesk/native/native_document.hpp"
#include "mesk/support/rng.hpp"

namespace {

// Times writing one large layered document to disk and reading it back. Both benchmarks share a
// document built in memory on first use, and each makes its own file in the temporary folder and
// removes it after its loop. Throughput is counted in raw pixel bytes, 671,088,640 a pass,
// whatever size the file has.
constexpr std::uint32_t kSize = 4096;
constexpr int kLayers = 10;

// Painted-looking content: smooth gradients with grain, partly transparent,
// so compression does real work without being pathological either way.
mesk::native::NativeDocument make_document() {
    mesk::native::NativeDocument doc;
    doc.name = "bench";
    doc.canvas_width = kSize;
    doc.canvas_height = kSize;
    // The fixed seed gives every run the same grain, so timings compare like with like.
    mesk::rng::Rng rng(42);
    for (int i = 0; i < kLayers; ++i) {
        mesk::protocol::Layer l;
        l.id = static_cast<std::uint64_t>(i + 1);
        l.name = "Layer " + std::to_string(i + 1);
        l.width = kSize;
        l.height = kSize;
        l.pixels.resize(std::size_t{kSize} * kSize * 4);
        std::uint8_t* px = l.pixels.data();
        for (std::uint32_t y = 0; y < kSize; ++y) {
            for (std::uint32_t x = 0; x < kSize; ++x, px += 4) {
                const std::uint32_t grain = rng.next_u32() & 3;
                // The cast wraps past 255: on layer 9 at x = 4095 with grain 3, 255 + 180 + 3 =
                // 438 is stored as 182.
                px[0] = static_cast<std::uint8_t>((x >> 4) + i * 20 + grain);
                px[1] = static_cast<std::uint8_t>((y >> 4) + grain);
                px[2] = static_cast<std::uint8_t>(((x + y) >> 5) + i);
                // Alpha goes by 512 px squares: on layer 0 the square at (0, 0) is clear, (1, 0)
                // and (2, 0) are opaque. Clear squares keep their colour bytes.
                px[3] = (x / 512 + y / 512 + i) % 3 == 0 ? 0 : 255;
            }
        }
        doc.layers.push_back(std::move(l));
    }
    return doc;
}

const mesk::native::NativeDocument& document() {
    // Callers fetch this before their timed loops, so building it is never measured.
    static const auto doc = make_document();
    return doc;
}

std::filesystem::path bench_path() {
    // The process id keeps simultaneous runs off each other's file.
    return std::filesystem::temp_directory_path() / ("mesk-bench-native-" + std::to_string(::getpid()) + ".mesk");
}

void BM_SaveNative(benchmark::State& state) {
    const auto& doc = document();
    const auto path = bench_path();
    for (auto _ : state) {
        auto r = mesk::native::save_native_document(doc, std::nullopt, path);
        if (!r) state.SkipWithError(r.error().c_str());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{kSize} * kSize * 4 * kLayers);
    std::filesystem::remove(path);
}
BENCHMARK(BM_SaveNative)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadNative(benchmark::State& state) {
    const auto path = bench_path();
    if (auto r = mesk::native::save_native_document(document(), std::nullopt, path); !r) {
        state.SkipWithError(r.error().c_str());
        return;
    }
    for (auto _ : state) {
        auto d = mesk::native::load_native_document(path);
        if (!d) state.SkipWithError(d.error().c_str());
        // The loaded document is also freed within each timed pass.
        benchmark::DoNotOptimize(d);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{kSize} * kSize * 4 * kLayers);
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadNative)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
