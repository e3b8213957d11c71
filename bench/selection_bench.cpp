// bench-selection: Select > Modify > Feather, Grow and Shrink on a 4096 x 4096
// selection, a hard disc and the same disc already feathered (a wide band of
// partly selected pixels, every value present), at radii and step counts from
// small to the largest the dialog is often given. And the magic wand's mask on
// a 4096 x 4096 picture of stripes, click after click: each mask freed when the
// next click replaces it (fresh pages every time), or given back to the mask
// pool as the editor does with the selections it drops.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "mesk/selection/feather.hpp"
#include "mesk/selection/magic_wand.hpp"
#include "mesk/selection/mask_pool.hpp"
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

void BM_WandMask(benchmark::State& state) {  // NOLINT(readability-identifier-naming)
    const bool pooled = state.range(0) != 0;
    std::vector<std::uint8_t> rgba(std::size_t{kSize} * kSize * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        const std::size_t x = (i / 4) % kSize, y = (i / 4) / kSize;
        rgba[i] = (x / 256 + y / 256) % 2 == 0 ? 200 : 20;
        rgba[i + 3] = 255;
    }
    mesk::selection::release_pooled_masks();
    for (auto _ : state) {
        auto mask = mesk::selection::magic_wand_mask(rgba, kSize, kSize, 100, 100, 32, true);
        if (!mask) std::abort();
        benchmark::DoNotOptimize(mask->data());
        state.PauseTiming();
        if (pooled) mesk::selection::recycle_mask(std::move(*mask));
        else mesk::selection::SelectionMask().swap(*mask);  // its pages go back to the system
        state.ResumeTiming();
    }
    mesk::selection::release_pooled_masks();
}
BENCHMARK(BM_WandMask)->ArgName("pooled")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
