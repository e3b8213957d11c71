// Canvas tool hot paths: drawing the floating transform box (every pointer
// move of a transform preview), with its layer's styles when it has some,
// and tracing a selection into the Stroke
// command's path.
#include "selection/outline.hpp"
#include "transform/transform_box.hpp"

#include <benchmark/benchmark.h>
#include <mesk/engine_api/floating_effects.hpp>
#include <mesk/protocol/layer_style.hpp>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using mesk::ordra_gui::TransformBox;

// A rotated 2048 x 2048 box of mixed opaque and translucent pixels over a
// 4096 x 4096 canvas.
void BM_TransformBoxRenderInto(benchmark::State& state) {
    constexpr std::uint32_t kSource = 2048, kCanvas = 4096;
    TransformBox box;
    box.source_width = box.source_height = kSource;
    box.pixels.resize(std::size_t(kSource) * kSource * 4);
    std::mt19937 rng(1);
    for (std::size_t i = 0; i < box.pixels.size(); i += 4) {
        const std::uint32_t v = rng();
        box.pixels[i] = std::uint8_t(v), box.pixels[i + 1] = std::uint8_t(v >> 8), box.pixels[i + 2] = std::uint8_t(v >> 16);
        box.pixels[i + 3] = (v >> 24) < 192 ? 255 : std::uint8_t(v >> 24);
    }
    box.x = 1000, box.y = 900, box.width = 2200, box.height = 2100;
    box.angle = 0.35f;
    std::vector<std::uint8_t> canvas(std::size_t(kCanvas) * kCanvas * 4, 128);
    std::size_t covered = 0;
    for (auto _ : state) {
        const auto rect = TransformBox::render_into(canvas, kCanvas, kCanvas, box);
        benchmark::DoNotOptimize(rect);
        covered = std::size_t(rect->x1 - rect->x0) * (rect->y1 - rect->y0);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * covered));
}
BENCHMARK(BM_TransformBoxRenderInto)->Unit(benchmark::kMillisecond)->UseRealTime();

// The styles drawn on a floating box at every pointer move when its layer has
// some: a 1024 x 1024 block on a 2048 x 2048 canvas with a drop shadow (and
// with an outer glow and a stroke as well).
void BM_StyledBoxPreview(benchmark::State& state) {
    namespace st = mesk::protocol::style;
    constexpr std::uint32_t kCanvas = 2048;
    std::vector<std::uint8_t> floating(std::size_t(kCanvas) * kCanvas * 4, 0);
    for (std::uint32_t y = 512; y < 1536; ++y)
        for (std::uint32_t x = 512; x < 1536; ++x) {
            std::uint8_t* p = &floating[(std::size_t(y) * kCanvas + x) * 4];
            p[0] = 200, p[1] = 40, p[2] = 40, p[3] = 255;
        }
    mesk::protocol::Layer layer;
    layer.styles.push_back(st::DropShadow{true, 0.75f, 120.0f, 5.0f, 0.0f, 5.0f, {0, 0, 0, 255}, "Multiply"});
    if (state.range(0) != 0) {
        layer.styles.push_back(st::OuterGlow{true, 0.75f, 0.0f, 5.0f, {255, 255, 190, 255}, "Screen"});
        layer.styles.push_back(st::Stroke{true, 3.0f, "Outside", 1.0f, {255, 0, 0, 255}, "Normal"});
    }
    for (auto _ : state) {
        auto styled = mesk::engine_api::draw_layer_effects(layer, floating, kCanvas, kCanvas, {});
        benchmark::DoNotOptimize(styled);
    }
}
BENCHMARK(BM_StyledBoxPreview)->ArgName("three_styles")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 4000 x 4000 selection in thousands of pieces: blobs of every size with
// holes, and scattered single pixels, so that the walk keeps jumping.
std::vector<std::uint8_t> fragmented_mask(std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> mask(std::size_t(w) * h, 0);
    std::mt19937 rng(2);
    for (int blob = 0; blob < 6000; ++blob) {
        const int cx = int(rng() % w), cy = int(rng() % h), r = 2 + int(rng() % 40);
        for (int y = std::max(cy - r, 0); y <= std::min(cy + r, int(h) - 1); ++y)
            for (int x = std::max(cx - r, 0); x <= std::min(cx + r, int(w) - 1); ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) mask[std::size_t(y) * w + x] = 255;
    }
    for (std::size_t i = 0; i < mask.size(); ++i) {
        const std::uint32_t v = rng() % 1000;
        if (v < 8) mask[i] = 0;           // holes
        else if (v < 12) mask[i] = 200;   // specks
    }
    return mask;
}

void BM_MaskOutlinePaths(benchmark::State& state) {
    constexpr std::uint32_t kSide = 4000;
    const std::vector<std::uint8_t> mask = fragmented_mask(kSide, kSide);
    std::size_t points = 0;
    for (auto _ : state) {
        const auto path = mesk::ordra_gui::selection::mask_outline_paths(mask, kSide, kSide);
        points = path.size();
        benchmark::DoNotOptimize(path.data());
    }
    state.counters["points"] = double(points);
}
BENCHMARK(BM_MaskOutlinePaths)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
