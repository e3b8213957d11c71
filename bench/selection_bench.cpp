// bench-selection: Select > Modify > Feather on a 2048 x 2048 selection, a
// hard disc and the same disc already feathered (a wide band of partly
// selected pixels), at the radii the dialog offers.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

#include "mesk/selection/feather.hpp"
#include "mesk/selection/shapes.hpp"

namespace {

constexpr std::uint32_t kSize = 2048;

mesk::selection::SelectionMask disc(bool soft) {
    auto made = mesk::selection::ellipse_mask(kSize, kSize, kSize / 2, kSize / 2, kSize / 3, kSize / 3);
    if (!made) std::abort();
    auto mask = std::move(*made);
    if (soft) mesk::selection::feather_mask(mask, kSize, kSize, 16.0f);
    return mask;
}

void BM_Feather(benchmark::State& state) {
    const bool soft = state.range(0) != 0;
    const auto radius = static_cast<float>(state.range(1));
    const auto start = disc(soft);
    for (auto _ : state) {
        state.PauseTiming();
        auto mask = start;
        state.ResumeTiming();
        mesk::selection::feather_mask(mask, kSize, kSize, radius);
        benchmark::DoNotOptimize(mask.data());
    }
}
BENCHMARK(BM_Feather)
    ->ArgNames({"soft", "radius"})
    ->ArgsProduct({{0, 1}, {4, 32, 100, 4096}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
