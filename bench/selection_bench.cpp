// bench-selection: Select > Modify > Feather, Grow and Shrink on a 4096 x 4096
// selection, a hard disc and the same disc already feathered (a wide band of
// partly selected pixels, every value present), at radii and step counts from
// small to the largest the dialog is often given.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

#include "mesk/selection/feather.hpp"
#include "mesk/selection/morphology.hpp"
#include "mesk/selection/shapes.hpp"

namespace {

constexpr std::uint32_t kSize = 4096;

mesk::selection::SelectionMask disc(bool soft) {
    auto made = mesk::selection::ellipse_mask(kSize, kSize, kSize / 2, kSize / 2, kSize / 3, kSize / 3);
    if (!made) std::abort();
    auto mask = std::move(*made);
    if (soft) mesk::selection::feather_mask(mask, kSize, kSize, 32.0f);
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
    ->ArgsProduct({{0, 1}, {4, 30, 100, 250}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_GrowShrink(benchmark::State& state) {  // NOLINT(readability-identifier-naming)
    const bool soft = state.range(0) != 0;
    const bool grow = state.range(1) != 0;
    const auto steps = static_cast<std::uint32_t>(state.range(2));
    const auto start = disc(soft);
    for (auto _ : state) {
        state.PauseTiming();
        auto mask = start;
        state.ResumeTiming();
        if (grow) mesk::selection::expand_mask(mask, kSize, kSize, steps);
        else mesk::selection::contract_mask(mask, kSize, kSize, steps);
        benchmark::DoNotOptimize(mask.data());
    }
}
BENCHMARK(BM_GrowShrink)
    ->ArgNames({"soft", "grow", "steps"})
    ->ArgsProduct({{0, 1}, {1, 0}, {5, 100}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
