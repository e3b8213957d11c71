// bench-filter: filters on a 4096 x 4096 layer through the dispatcher, as the
// editor runs them (each call copies the layer once and compares the result),
// each pass on the original picture.

#include "mesk/filter/filter.hpp"
#include "mesk/filter/util.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/support/large_buffer.hpp"
#include "mesk/support/rng.hpp"

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t kSide = 4096;

// A photo-like picture: smooth gradients with some grain, opaque.
mesk::PixelBytes picture(std::uint32_t side = kSide) {
    mesk::PixelBytes px(static_cast<std::size_t>(side) * side * 4);
    mesk::rng::Rng rng(42);
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x) {
            std::uint8_t* p = px.data() + (static_cast<std::size_t>(y) * side + x) * 4;
            const std::uint32_t grain = rng.next_u32() >> 28;
            p[0] = static_cast<std::uint8_t>((x >> 4) + grain);
            p[1] = static_cast<std::uint8_t>((y >> 4) + grain);
            p[2] = static_cast<std::uint8_t>(((x + y) >> 5) + grain);
            p[3] = 255;
        }
    return px;
}

mesk::protocol::Layer& layer() {
    static mesk::protocol::Layer l = [] {
        mesk::protocol::Layer made;
        made.pixels = picture();
        made.width = kSide;
        made.height = kSide;
        return made;
    }();
    return l;
}

// The filter changes the layer in place: every pass starts again from the
// original picture (restored outside the timing), so a filter that drifts
// when repeated, such as hue/saturation towards white, is timed on the
// picture a user applies it to.
void run_filter(benchmark::State& state, const char* id, const nlohmann::json& params) {
    auto& l = layer();
    const mesk::PixelBytes original = l.pixels;
    // One untimed pass first: the first call builds the filter's tables and
    // takes its working buffers fresh, the later ones are what is timed.
    benchmark::DoNotOptimize(mesk::filter::apply_filter(l, id, params, std::nullopt));
    std::copy(original.begin(), original.end(), l.pixels.begin());
    for (auto _ : state) {
        auto r = mesk::filter::apply_filter(l, id, params, std::nullopt);
        benchmark::DoNotOptimize(r);
        state.PauseTiming();
        std::copy(original.begin(), original.end(), l.pixels.begin());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kSide) * kSide);
}

void BM_GaussianBlurSigma10(benchmark::State& s) { run_filter(s, "gaussian_blur", {{"radius", 10.0}}); }
void BM_BoxBlurRadius10(benchmark::State& s) { run_filter(s, "box_blur", {{"radius", 10}}); }
void BM_Levels(benchmark::State& s) {
    run_filter(s, "levels", {{"shadows", 8}, {"midtones", 45}, {"highlights", 92}});
}
void BM_HueSaturation(benchmark::State& s) {
    run_filter(s, "hue_saturation", {{"hue", 30}, {"saturation", 1.2}, {"lightness", 0.05}});
}
void BM_AutoTone(benchmark::State& s) { run_filter(s, "auto_tone", nlohmann::json::object()); }

// The kernel alone, without the dispatcher's copy and comparison, on a
// square picture of the first argument's side with the second argument's
// number of threads: its cost per pixel should not grow with the picture.
// Each result goes back to the large-buffer pool, as a caller done with it
// does (the first, untimed pass takes its memory fresh).
void BM_GaussianKernelSigma10(benchmark::State& state) {
    const auto side = static_cast<std::uint32_t>(state.range(0));
    const mesk::PixelBytes px = side == kSide ? layer().pixels : picture(side);
    const tbb::global_control threads(tbb::global_control::max_allowed_parallelism,
                                      static_cast<std::size_t>(state.range(1)));
    mesk::large_buffer::give_back(mesk::filter::gaussian_blur_rgba(px, side, side, 10.0f));
    for (auto _ : state) {
        auto out = mesk::filter::gaussian_blur_rgba(px, side, side, 10.0f);
        benchmark::DoNotOptimize(out.data());
        mesk::large_buffer::give_back(std::move(out));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(side) * side);
}

}  // namespace

BENCHMARK(BM_GaussianBlurSigma10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GaussianKernelSigma10)
    ->ArgsProduct({{1024, 2048, 4096, 8192}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BoxBlurRadius10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Levels)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HueSaturation)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AutoTone)->Unit(benchmark::kMillisecond)->UseRealTime();
