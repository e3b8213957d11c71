// bench-composite: full composite of a 4096 x 4096 document of ten layers
// (normal, multiply, screen, an isolated group with a mask, a curves
// adjustment) and the tiled recomposite of one 256 x 256 dirty rectangle of
// the same document, each beside its bandwidth bound. The second argument is
// the number of threads the pool may use.
//
// Every full-composite benchmark reports the same bytes per pass: the bytes
// the composite cannot avoid moving (each layer buffer and mask read once,
// the canvas written once), so their bytes_per_second compare directly and
// BM_FullComposite's time over BM_FullCompositeBound's is the composite's
// distance from memory speed.
//
// BM_FullComposite gives each canvas back to the large-buffer pool, as the
// editor does, so every pass reuses the same memory; BM_FullCompositeFresh
// drops each result, so every pass pays for a fresh canvas.

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "mesk/composite/compositor.hpp"
#include "mesk/composite/tiled.hpp"
#include "mesk/support/large_buffer.hpp"
#include "mesk/support/parallel.hpp"
#include "mesk/support/rng.hpp"
#include "mesk/tile/tiled_layer.hpp"

namespace {

using mesk::blend::BlendMode;
using mesk::protocol::Layer;

// A layer painted with soft noise inside [x0, x1) x [y0, y1), transparent elsewhere.
Layer painted(std::uint32_t size, std::uint64_t id, std::uint64_t seed, std::uint32_t x0, std::uint32_t y0,
              std::uint32_t x1, std::uint32_t y1, std::uint8_t alpha) {
    Layer l;
    l.id = id;
    l.name = "layer";
    l.width = size;
    l.height = size;
    l.pixels.assign(std::size_t{size} * size * 4, 0);
    mesk::rng::Rng rng(seed);
    for (std::uint32_t y = y0; y < y1; ++y) {
        std::uint8_t* row = l.pixels.data() + std::size_t{y} * size * 4;
        for (std::uint32_t x = x0; x < x1; ++x) {
            const std::uint32_t v = rng.next_u32();
            row[x * 4 + 0] = static_cast<std::uint8_t>(v);
            row[x * 4 + 1] = static_cast<std::uint8_t>(v >> 8);
            row[x * 4 + 2] = static_cast<std::uint8_t>(v >> 16);
            row[x * 4 + 3] = alpha;
        }
    }
    return l;
}

struct Document {
    std::uint32_t size = 0;
    std::vector<Layer> layers;
    std::vector<std::optional<mesk::tile::TiledLayer>> tiles;
};

Document make_document(std::uint32_t size) {
    Document doc;
    doc.size = size;
    const std::uint32_t q = size / 4;
    auto& ls = doc.layers;
    ls.push_back(painted(size, 1, 1, 0, 0, size, size, 255));  // opaque background
    ls.push_back(painted(size, 2, 2, q, q, size - q, size - q, 200));
    ls.back().blend_mode = BlendMode::Normal;
    ls.push_back(painted(size, 3, 3, 0, 0, size, size / 2, 255));
    ls.back().blend_mode = BlendMode::Multiply;
    ls.push_back(painted(size, 4, 4, 0, size / 2, size, size, 180));
    ls.back().blend_mode = BlendMode::Screen;
    // An isolated group with a mask over its left half.
    for (std::uint64_t i = 0; i < 3; ++i) {
        ls.push_back(painted(size, 10 + i, 10 + i, i * q, 0, i * q + 2 * q, size, 230));
        ls.back().parent_id = 100;
        ls.back().blend_mode = i == 1 ? BlendMode::Overlay : BlendMode::Normal;
    }
    Layer group;
    group.id = 100;
    group.name = "group";
    group.layer_type = mesk::protocol::LayerType::Group;
    group.blend_mode = BlendMode::Normal;
    group.mask = mesk::PixelBytes(std::size_t{size / 2} * size, 160);
    group.mask_bounds = mesk::protocol::MaskBounds{0, 0, static_cast<std::int32_t>(size), static_cast<std::int32_t>(size / 2)};
    group.mask_default_color = 255;
    ls.push_back(std::move(group));
    Layer curves;
    curves.id = 200;
    curves.name = "curves";
    std::vector<std::uint8_t> lut(256);
    for (int i = 0; i < 256; ++i) lut[i] = static_cast<std::uint8_t>(i * i / 255);
    curves.adjustment = mesk::protocol::Adjustment{mesk::protocol::adjustment::Curves{lut, lut, lut}};
    ls.push_back(std::move(curves));
    ls.push_back(painted(size, 300, 300, q, q, q + 512, q + 512, 255));  // a small painted patch on top

    for (const Layer& l : ls) {
        if (l.layer_type == mesk::protocol::LayerType::Group || l.adjustment) doc.tiles.emplace_back();
        else doc.tiles.emplace_back(mesk::tile::TiledLayer::from_pixels(l.pixels, l.width, l.height));
    }
    return doc;
}

const Document& document(std::uint32_t size) {
    static std::vector<std::pair<std::uint32_t, Document>> cache;
    for (const auto& [s, d] : cache)
        if (s == size) return d;
    cache.emplace_back(size, make_document(size));
    return cache.back().second;
}

tbb::global_control threads(const benchmark::State& state) {
    return tbb::global_control(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(state.range(1)));
}

// What a full pass must read (each layer's pixels and each mask, once) and
// the bytes it must move with the canvas written once.
struct Traffic {
    std::vector<std::span<const std::uint8_t>> inputs;
    std::size_t canvas = 0;
    std::int64_t bytes() const {
        std::size_t n = canvas;
        for (const auto& in : inputs) n += in.size();
        return static_cast<std::int64_t>(n);
    }
};

Traffic traffic_of(const Document& doc) {
    Traffic t;
    for (const Layer& l : doc.layers) {
        if (!l.pixels.empty()) t.inputs.emplace_back(l.pixels);
        if (l.mask) t.inputs.emplace_back(*l.mask);
    }
    t.canvas = std::size_t{doc.size} * doc.size * 4;
    return t;
}

void BM_FullComposite(benchmark::State& state) {
    const Document& doc = document(static_cast<std::uint32_t>(state.range(0)));
    const auto limit = threads(state);
    // The first, untimed pass takes its memory fresh; the editor keeps it from then on.
    mesk::large_buffer::give_back(mesk::composite::composite_layers_parallel(doc.layers, doc.size, doc.size));
    for (auto _ : state) {
        auto canvas = mesk::composite::composite_layers_parallel(doc.layers, doc.size, doc.size);
        benchmark::DoNotOptimize(canvas.data());
        mesk::large_buffer::give_back(std::move(canvas));
    }
    state.SetBytesProcessed(state.iterations() * traffic_of(doc).bytes());
}
BENCHMARK(BM_FullComposite)->ArgsProduct({{4096}, {1, 2, 4, 8}})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FullCompositeFresh(benchmark::State& state) {
    const Document& doc = document(static_cast<std::uint32_t>(state.range(0)));
    const auto limit = threads(state);
    mesk::large_buffer::trim();
    for (auto _ : state) {
        auto canvas = mesk::composite::composite_layers_parallel(doc.layers, doc.size, doc.size);
        benchmark::DoNotOptimize(canvas.data());
    }
    state.SetBytesProcessed(state.iterations() * traffic_of(doc).bytes());
}
BENCHMARK(BM_FullCompositeFresh)->ArgsProduct({{4096}, {1, 8}})->Unit(benchmark::kMillisecond)->UseRealTime();

// The bound: the composite's own inputs read and one canvas written, with no
// work per pixel. Each 32 KiB piece of the canvas is built in the cache from
// the same piece of every layer buffer (and the matching share of every
// mask, which is smaller than the canvas), in 16-byte words, and written
// once: every input is read in long runs, once, and the loop asks less of
// the processor than memory does at any number of threads.
void BM_FullCompositeBound(benchmark::State& state) {
    using Words = std::uint64_t __attribute__((vector_size(16)));
    const Document& doc = document(static_cast<std::uint32_t>(state.range(0)));
    const auto limit = threads(state);
    const Traffic traffic = traffic_of(doc);
    const std::size_t bytes = traffic.canvas;
    std::vector<std::uint8_t> canvas(bytes);
    constexpr std::size_t kPiece = std::size_t{32} << 10;
    constexpr std::size_t kWords = kPiece / sizeof(Words);
    const std::size_t pieces = bytes / kPiece;
    for (auto _ : state) {
        mesk::parallel::parallel_for(0, pieces, [&](std::size_t b, std::size_t e) {
            Words acc[kWords] = {};
            for (std::size_t piece = b; piece < e; ++piece) {
                for (const auto& in : traffic.inputs) {
                    if (in.size() == bytes) {  // a canvas-sized buffer: the same piece
                        const std::uint8_t* src = in.data() + piece * kPiece;
                        for (std::size_t w = 0; w < kWords; ++w) {
                            Words v;
                            std::memcpy(&v, src + w * sizeof(Words), sizeof v);
                            acc[w] ^= v;
                        }
                        continue;
                    }
                    // A smaller input (a mask): its proportional slice.
                    const std::size_t from = in.size() / pieces * piece;
                    const std::size_t n = piece + 1 == pieces ? in.size() - from : in.size() / pieces;
                    const std::uint8_t* src = in.data() + from;
                    for (std::size_t w = 0; w < n / sizeof(Words); ++w) {
                        Words v;
                        std::memcpy(&v, src + w * sizeof(Words), sizeof v);
                        acc[w % kWords] ^= v;
                    }
                }
                std::memcpy(canvas.data() + piece * kPiece, acc, kPiece);
            }
        });
        benchmark::DoNotOptimize(canvas.data());
    }
    state.SetBytesProcessed(state.iterations() * traffic.bytes());
}
BENCHMARK(BM_FullCompositeBound)->ArgsProduct({{4096}, {1, 2, 4, 8}})->Unit(benchmark::kMillisecond)->UseRealTime();

// A plain copy at memory speed that moves the same bytes as the composite:
// half of them read from the layer buffers, half written to the canvas, in
// parallel pieces. Its streams are two, the bound's one per input, which
// the processor's prefetching may follow less well.
void BM_StreamCopy(benchmark::State& state) {
    const Document& doc = document(static_cast<std::uint32_t>(state.range(0)));
    const auto limit = threads(state);
    const Traffic traffic = traffic_of(doc);
    const std::size_t bytes = traffic.canvas;
    std::vector<std::uint8_t> canvas(bytes);
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    const auto copied = static_cast<std::size_t>(traffic.bytes() / 2);
    for (auto _ : state) {
        for (std::size_t done = 0, k = 0; done < copied; ++k) {
            const std::size_t n = std::min(bytes, copied - done) / kPiece * kPiece;
            if (n == 0) break;
            const std::uint8_t* src = doc.layers[k % 2].pixels.data();
            mesk::parallel::parallel_for(0, n / kPiece, [&](std::size_t b, std::size_t e) {
                std::memcpy(canvas.data() + b * kPiece, src + b * kPiece, (e - b) * kPiece);
            });
            done += n;
        }
        benchmark::DoNotOptimize(canvas.data());
    }
    state.SetBytesProcessed(state.iterations() * traffic.bytes());
}
BENCHMARK(BM_StreamCopy)->ArgsProduct({{4096}, {1, 2, 4, 8}})->Unit(benchmark::kMillisecond)->UseRealTime();

// The dirty rectangle is recomposited over a cleared backdrop each pass, as
// the engine does for a stroke tick. The canvas size is varied to show that
// the cost follows the rectangle, not the canvas.
void BM_DirtyRect256(benchmark::State& state) {
    const Document& doc = document(static_cast<std::uint32_t>(state.range(0)));
    const auto limit = threads(state);
    std::vector<std::uint8_t> canvas(std::size_t{doc.size} * doc.size * 4, 0);
    const std::uint32_t x0 = doc.size / 4 + 100, y0 = doc.size / 4 + 60;
    for (auto _ : state) {
        for (std::uint32_t y = y0; y < y0 + 256; ++y)
            std::memset(canvas.data() + (std::size_t{y} * doc.size + x0) * 4, 0, 256 * 4);
        mesk::composite::composite_tiled(doc.layers, doc.tiles, doc.size, doc.size, x0, y0, x0 + 256, y0 + 256,
                                         canvas);
        benchmark::DoNotOptimize(canvas.data());
    }
    state.SetItemsProcessed(state.iterations() * 256 * 256);
}
BENCHMARK(BM_DirtyRect256)->ArgsProduct({{1024, 4096}, {1, 2, 4, 8}})->Unit(benchmark::kMicrosecond)->UseRealTime();

// Its bound: the rectangle of ten layers read from their own rows where their
// tile maps mark a tile (rows of 256 pixels that may straddle two tiles) and
// one canvas rectangle written.
void BM_DirtyRect256Bound(benchmark::State& state) {
    const Document& doc = document(static_cast<std::uint32_t>(state.range(0)));
    struct Source {
        const mesk::tile::TiledLayer* tiles;
        const std::uint8_t* pixels;
    };
    std::vector<Source> tiled;
    for (std::size_t i = 0; i < doc.tiles.size(); ++i)
        if (doc.tiles[i]) tiled.push_back({&*doc.tiles[i], doc.layers[i].pixels.data()});
    while (tiled.size() < 10) tiled.push_back(tiled.front());
    std::vector<std::uint8_t> canvas(std::size_t{doc.size} * doc.size * 4, 0);
    const std::uint32_t x0 = doc.size / 4 + 100, y0 = doc.size / 4 + 60;
    for (auto _ : state) {
        for (std::uint32_t y = y0; y < y0 + 256; ++y) {
            std::uint8_t* out = canvas.data() + (std::size_t{y} * doc.size + x0) * 4;
            std::uint64_t row[128] = {};
            for (const auto& t : tiled) {
                for (std::uint32_t x = x0; x < x0 + 256;) {
                    const std::uint32_t end = std::min(x0 + 256, (x / 256 + 1) * 256);
                    if (t.tiles->has_tile(x / 256, y / 256)) {
                        const auto* src =
                            reinterpret_cast<const std::uint64_t*>(t.pixels + (std::size_t{y} * doc.size + x) * 4);
                        for (std::uint32_t k = 0; k < (end - x) / 2; ++k) row[(x - x0) / 2 + k] ^= src[k];
                    }
                    x = end;
                }
            }
            std::memcpy(out, row, sizeof row);
        }
        benchmark::DoNotOptimize(canvas.data());
    }
    state.SetBytesProcessed(state.iterations() * 256 * 256 * 4 * 11);
}
BENCHMARK(BM_DirtyRect256Bound)->Arg(1024)->Arg(4096)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
