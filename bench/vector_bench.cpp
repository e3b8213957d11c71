// bench-vector: drawing a vector layer's shapes into its 2048 x 2048 pixels,
// as the engine does each time a shape is added, moved or restyled.
//
// Three families, each a fixed set of 48 shapes spread over the layer:
// - fills: box kinds filled and outlined (the scanline fill and the stroke
//   band around the outline),
// - strokes: the same kinds outlined only, with a wide soft stroke,
// - paths: lines and long free paths (many short segments, open and closed).
// The layer is cleared outside the timing before each pass.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "mesk/protocol/layer.hpp"
#include "mesk/protocol/vector_shape.hpp"
#include "mesk/vector/rasterize.hpp"

namespace {

namespace shape = mesk::protocol::shape;
using mesk::protocol::Layer;
using mesk::protocol::PointF;
using mesk::protocol::VectorShape;

constexpr std::uint32_t kSize = 2048;
constexpr int kShapes = 48;

// Corners of the i-th shape: boxes of 160 to 560 pixels on a grid, some of
// them turned.
struct Place {
    float x1, y1, x2, y2, angle;
};
Place place(int i) {
    const float col = static_cast<float>(i % 8), row = static_cast<float>(i / 8);
    const float x = 40.0f + col * 250.0f, y = 40.0f + row * 330.0f;
    const float w = 160.0f + static_cast<float>((i * 37) % 400), h = 160.0f + static_cast<float>((i * 53) % 400);
    return {x, y, x + w, y + h, (i % 3 == 0) ? 0.4f * static_cast<float>(i % 5) : 0.0f};
}

template <typename S>
S box(int i, bool fill, float stroke, float hardness) {
    const Place p = place(i);
    S s{};
    s.x1 = p.x1;
    s.y1 = p.y1;
    s.x2 = p.x2;
    s.y2 = p.y2;
    s.angle = p.angle;
    s.stroke = stroke;
    s.color = {20, 40, static_cast<std::uint8_t>(i * 5), 230};
    s.fill_color = {static_cast<std::uint8_t>(i * 5), 120, 200, 200};
    s.fill = fill;
    s.hardness = hardness;
    return s;
}

std::vector<VectorShape> box_shapes(bool fill, float stroke, float hardness) {
    std::vector<VectorShape> out;
    for (int i = 0; i < kShapes; ++i) {
        switch (i % 8) {
            case 0: {
                auto r = box<shape::Rect>(i, fill, stroke, hardness);
                r.radius = (i % 16 == 0) ? 24.0f : 0.0f;
                out.emplace_back(r);
                break;
            }
            case 1: out.emplace_back(box<shape::Circle>(i, fill, stroke, hardness)); break;
            case 2: out.emplace_back(box<shape::Star>(i, fill, stroke, hardness)); break;
            case 3: out.emplace_back(box<shape::Polygon>(i, fill, stroke, hardness)); break;
            case 4: out.emplace_back(box<shape::Heart>(i, fill, stroke, hardness)); break;
            case 5: out.emplace_back(box<shape::Gear>(i, fill, stroke, hardness)); break;
            case 6: out.emplace_back(box<shape::Bubble>(i, fill, stroke, hardness)); break;
            default: out.emplace_back(box<shape::Arrow4>(i, fill, stroke, hardness)); break;
        }
    }
    return out;
}

std::vector<VectorShape> path_shapes() {
    std::vector<VectorShape> out;
    for (int i = 0; i < kShapes; ++i) {
        const Place p = place(i);
        if (i % 2 == 0) {
            shape::Line l{};
            l.x1 = p.x1;
            l.y1 = p.y1;
            l.x2 = p.x2;
            l.y2 = p.y2;
            l.stroke = 6.0f + static_cast<float>(i % 5) * 4.0f;
            l.color = {200, 30, 30, 255};
            l.hardness = 0.5f;
            out.emplace_back(l);
            continue;
        }
        // A wavy free path of 400 points across the shape's box.
        shape::FreePath f{};
        for (int k = 0; k < 400; ++k) {
            const float t = static_cast<float>(k) / 399.0f;
            f.pts.push_back({p.x1 + (p.x2 - p.x1) * t,
                             (p.y1 + p.y2) / 2.0f + (p.y2 - p.y1) / 2.0f * std::sin(t * 12.0f)});
        }
        f.closed = i % 4 == 1;
        f.fill = f.closed;
        f.stroke = 5.0f;
        f.color = {30, 30, 200, 255};
        f.fill_color = {30, 200, 30, 160};
        out.emplace_back(std::move(f));
    }
    return out;
}

void run(benchmark::State& state, std::vector<VectorShape> shapes) {
    Layer layer;
    layer.layer_type = mesk::protocol::LayerType::Vector;
    layer.width = kSize;
    layer.height = kSize;
    layer.pixels.assign(std::size_t{kSize} * kSize * 4, 0);
    layer.data = mesk::protocol::layer_data::Vector{std::move(shapes)};
    mesk::vector::rasterize_vector_shapes(layer);  // warm: pages faulted in, caches filled
    for (auto _ : state) {
        state.PauseTiming();
        std::memset(layer.pixels.data(), 0, layer.pixels.size());
        state.ResumeTiming();
        mesk::vector::rasterize_vector_shapes(layer);
        benchmark::DoNotOptimize(layer.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kShapes);
}

void BM_RasterizeFilledShapes(benchmark::State& state) { run(state, box_shapes(true, 4.0f, 1.0f)); }
BENCHMARK(BM_RasterizeFilledShapes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RasterizeOutlinedShapes(benchmark::State& state) { run(state, box_shapes(false, 24.0f, 0.3f)); }
BENCHMARK(BM_RasterizeOutlinedShapes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RasterizeLinesAndPaths(benchmark::State& state) { run(state, path_shapes()); }
BENCHMARK(BM_RasterizeLinesAndPaths)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
