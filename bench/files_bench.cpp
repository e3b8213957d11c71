// bench-files: one 4096 x 4096 document of ten layers saved and opened as a
// native file, a PSD file and a KRA archive, and one of its layers encoded
// and decoded as PNG. Each reports the bytes per second of the pixels it
// handles (ten layers, or the one layer), the file's size, its peak
// memory (the most resident memory it added over what the process held when
// it started, with the large-buffer pool emptied first) and the processor
// time of all its threads. BM_PsdSaveBound is the encode-and-write bound of
// the PSD save.
//
// MESK_BENCH_KEEP=folder keeps the written files there (to compare with
// other programs on the same files) instead of a temporary folder, with the
// ten layers' pixels back to back in bench.raw (what `pigz` is given by
// bench/peers/files_vs_peers.sh).

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "mesk/composite/compositor.hpp"
#include "mesk/io/codec.hpp"
#include "mesk/kra/kra_export.hpp"
#include "mesk/kra/kra_import.hpp"
#include "mesk/native/native_document.hpp"
#include "mesk/psd/psd_import.hpp"
#include "mesk/psd_saver/export.hpp"
#include "mesk/psd_saver/pack_bits.hpp"
#include "mesk/support/files.hpp"
#include "mesk/support/large_buffer.hpp"
#include "mesk/support/parallel.hpp"
#include "mesk/support/rng.hpp"
#include "resident_memory.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kSize = 4096;
constexpr int kLayers = 10;
constexpr std::int64_t kLayerBytes = std::int64_t{kSize} * kSize * 4;

// Painted-looking content: smooth gradients with grain, partly transparent,
// so compression does real work without being pathological either way.
mesk::native::NativeDocument make_document() {
    mesk::native::NativeDocument doc;
    doc.name = "bench";
    doc.canvas_width = kSize;
    doc.canvas_height = kSize;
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
                px[0] = static_cast<std::uint8_t>((x >> 4) + i * 20 + grain);
                px[1] = static_cast<std::uint8_t>((y >> 4) + grain);
                px[2] = static_cast<std::uint8_t>(((x + y) >> 5) + i);
                px[3] = (x / 512 + y / 512 + i) % 3 == 0 ? 0 : 255;
            }
        }
        doc.layers.push_back(std::move(l));
    }
    return doc;
}

const mesk::native::NativeDocument& document() {
    static const auto doc = make_document();
    return doc;
}

const mesk::PixelBytes& composite() {
    static const auto c = mesk::composite::composite_layers_parallel(document().layers, kSize, kSize);
    return c;
}

fs::path folder() {
    struct Folder {
        fs::path dir;
        bool keep = false;
        Folder() {
            const char* k = std::getenv("MESK_BENCH_KEEP");
            keep = k != nullptr;
            dir = keep ? fs::path(k) : fs::temp_directory_path() / ("mesk-bench-files-" + std::to_string(::getpid()));
            fs::create_directories(dir);
        }
        ~Folder() {
            std::error_code ec;
            if (!keep) fs::remove_all(dir, ec);
        }
    };
    static const Folder f;
    return f.dir;
}

// Processor time of the whole process (every thread), in seconds.
double process_cpu_seconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

// Runs `op` once per iteration and records the peak memory it added and the
// processor time all its threads took (cpu_s per pass: on a shared, busy
// machine a steadier figure than the wall time).
void measure(benchmark::State& state, std::int64_t bytes, const std::function<void()>& op) {
    std::int64_t peak = 0;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // As in a fresh editor: no buffer kept from the set-up or an earlier
        // pass, so the peak counts every buffer the operation makes.
        mesk::large_buffer::trim();
        mesk::resident_memory::start();  // the high-water mark starts again from now
        const double cpu0 = process_cpu_seconds();
        state.ResumeTiming();
        op();
        state.PauseTiming();
        cpu += process_cpu_seconds() - cpu0;
        peak = std::max(peak, mesk::resident_memory::peak_growth());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["peak_MiB"] = static_cast<double>(peak) / (1 << 20);
    state.counters["cpu_s"] = cpu / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

void file_size(benchmark::State& state, const fs::path& path) {
    std::error_code ec;
    state.counters["file_MiB"] = static_cast<double>(fs::file_size(path, ec)) / (1 << 20);
}

void BM_NativeSave(benchmark::State& state) {
    const auto& doc = document();
    const auto path = folder() / "bench.mesk";
    if (std::getenv("MESK_BENCH_KEEP")) {
        std::ofstream raw(folder() / "bench.raw", std::ios::binary);
        for (const auto& l : doc.layers)
            raw.write(reinterpret_cast<const char*>(l.pixels.data()), static_cast<std::streamsize>(l.pixels.size()));
    }
    measure(state, kLayerBytes * kLayers, [&] {
        if (auto r = mesk::native::save_native_document(doc, std::nullopt, path); !r) std::abort();
    });
    file_size(state, path);
}

void BM_NativeOpen(benchmark::State& state) {
    const auto path = folder() / "bench.mesk";
    if (!fs::exists(path) && !mesk::native::save_native_document(document(), std::nullopt, path)) std::abort();
    measure(state, kLayerBytes * kLayers, [&] {
        auto d = mesk::native::load_native_document(path);
        if (!d) std::abort();
        benchmark::DoNotOptimize(d);
    });
}

void BM_PsdSave(benchmark::State& state) {
    const auto& doc = document();
    const auto path = folder() / "bench.psd";
    const auto& merged = composite();
    measure(state, kLayerBytes * kLayers, [&] {
        if (auto r = mesk::psd_saver::export_psd(doc.layers, kSize, kSize, merged, mesk::document::ColorMode::Rgb, path);
            !r)
            std::abort();
    });
    file_size(state, path);
}

// The bound of a PSD save: the same work that cannot be left out, and no
// more. Every plane of the ten layers and of the composite is packed once,
// side by side on the pool, straight from the RGBA pixels, and then as many
// bytes as the PSD file holds are written once by the atomic road every
// save takes. BM_PsdSave's time over this one is what the writer adds.
void BM_PsdSaveBound(benchmark::State& state) {
    const auto& doc = document();
    std::vector<const std::uint8_t*> sources;
    for (const auto& l : doc.layers) sources.push_back(l.pixels.data());
    sources.push_back(composite().data());
    const auto psd = folder() / "bench.psd";
    if (!fs::exists(psd) &&
        !mesk::psd_saver::export_psd(doc.layers, kSize, kSize, composite(), mesk::document::ColorMode::Rgb, psd))
        std::abort();
    const auto file_bytes = static_cast<std::size_t>(fs::file_size(psd));
    const mesk::PixelBytes file(file_bytes, 0x5A);
    const auto path = folder() / "bound.psd";
    measure(state, kLayerBytes * kLayers, [&] {
        std::vector<mesk::psd_saver::RlePlane> planes(sources.size() * 4);
        mesk::parallel::parallel_for_each(0, planes.size(), [&](std::size_t p) {
            const std::uint8_t* px = sources[p / 4] + p % 4;
            planes[p] = mesk::psd_saver::encode_rle_rows(kSize, kSize, [&](std::uint32_t y, std::uint8_t* row) {
                const std::uint8_t* src = px + std::size_t{y} * kSize * 4;
                for (std::uint32_t x = 0; x < kSize; ++x) row[x] = src[std::size_t{x} * 4];
            });
        });
        benchmark::DoNotOptimize(planes.data());
        planes.clear();
        if (!mesk::files::atomic_write(path, file)) std::abort();
    });
}

void BM_PsdOpen(benchmark::State& state) {
    const auto path = folder() / "bench.psd";
    if (!fs::exists(path) &&
        !mesk::psd_saver::export_psd(document().layers, kSize, kSize, composite(), mesk::document::ColorMode::Rgb, path))
        std::abort();
    measure(state, kLayerBytes * kLayers, [&] {
        auto d = mesk::psd::import_psd_file(path);
        if (!d) std::abort();
        benchmark::DoNotOptimize(d);
    });
}

// The document as a PSD file whose channels are ZIP-compressed with
// prediction, as other programs write them (our export writes PackBits), its
// merged image one ZIP stream of the composite's planes.
void put_be(std::vector<std::uint8_t>& out, std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::vector<std::uint8_t> zlib_of(const std::vector<std::uint8_t>& raw) {
    uLongf len = compressBound(raw.size());
    std::vector<std::uint8_t> z(len);
    if (compress2(z.data(), &len, raw.data(), raw.size(), 6) != Z_OK) std::abort();
    z.resize(len);
    return z;
}

void write_zip_psd(const fs::path& path) {
    const auto& doc = document();
    constexpr std::size_t kPlane = std::size_t{kSize} * kSize;
    // Channels -1 (alpha), 0, 1, 2 of each layer, each row stored as differences.
    std::vector<std::vector<std::uint8_t>> streams(doc.layers.size() * 4);
    mesk::parallel::parallel_for_each(0, streams.size(), [&](std::size_t i) {
        const auto& px = doc.layers[i / 4].pixels;
        const std::size_t lane = (i % 4 + 3) % 4;
        std::vector<std::uint8_t> plane(kPlane);
        for (std::size_t y = 0; y < kSize; ++y) {
            std::uint8_t before = 0;
            for (std::size_t x = 0; x < kSize; ++x) {
                const std::uint8_t v = px[(y * kSize + x) * 4 + lane];
                plane[y * kSize + x] = static_cast<std::uint8_t>(v - (x == 0 ? 0 : before));
                before = v;
            }
        }
        streams[i] = zlib_of(plane);
    });
    std::vector<std::uint8_t> info;
    put_be(info, doc.layers.size(), 2);
    for (std::size_t l = 0; l < doc.layers.size(); ++l) {
        put_be(info, 0, 4), put_be(info, 0, 4), put_be(info, kSize, 4), put_be(info, kSize, 4);
        put_be(info, 4, 2);
        for (int c = 0; c < 4; ++c) put_be(info, static_cast<std::uint16_t>(c - 1), 2), put_be(info, 2 + streams[l * 4 + c].size(), 4);
        for (char ch : std::string("8BIMnorm")) info.push_back(static_cast<std::uint8_t>(ch));
        info.insert(info.end(), {255, 0, 0, 0});
        const std::string name = doc.layers[l].name;
        const std::size_t padded = (name.size() + 1 + 3) / 4 * 4;
        put_be(info, 8 + padded, 4), put_be(info, 0, 4), put_be(info, 0, 4);
        info.push_back(static_cast<std::uint8_t>(name.size()));
        info.insert(info.end(), name.begin(), name.end());
        info.insert(info.end(), padded - name.size() - 1, 0);
    }
    for (const auto& z : streams) put_be(info, 3, 2), info.insert(info.end(), z.begin(), z.end());
    if (info.size() % 2) info.push_back(0);
    std::vector<std::uint8_t> planes;
    for (int lane : {0, 1, 2, 3})
        for (std::size_t i = 0; i < kPlane; ++i) planes.push_back(composite()[i * 4 + static_cast<std::size_t>(lane)]);
    std::ofstream out(path, std::ios::binary);
    std::vector<std::uint8_t> head;
    for (char ch : std::string("8BPS")) head.push_back(static_cast<std::uint8_t>(ch));
    put_be(head, 1, 2), put_be(head, 0, 6), put_be(head, 4, 2), put_be(head, kSize, 4), put_be(head, kSize, 4);
    put_be(head, 8, 2), put_be(head, 3, 2), put_be(head, 0, 4), put_be(head, 0, 4);
    put_be(head, 4 + info.size() + 4, 4), put_be(head, info.size(), 4);
    const auto merged = zlib_of(planes);
    const auto write = [&](const std::vector<std::uint8_t>& b) {
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    };
    write(head), write(info);
    std::vector<std::uint8_t> tail;
    put_be(tail, 0, 4), put_be(tail, 2, 2);
    write(tail), write(merged);
    if (!out) std::abort();
}

void BM_PsdOpenZip(benchmark::State& state) {
    const auto path = folder() / "bench-zip.psd";
    if (!fs::exists(path)) write_zip_psd(path);
    measure(state, kLayerBytes * kLayers, [&] {
        auto d = mesk::psd::import_psd_file(path);
        if (!d) std::abort();
        benchmark::DoNotOptimize(d);
    });
    file_size(state, path);
    // Outside the timing: the layers come back as they were written, bottom first.
    const auto check = mesk::psd::import_psd_file(path);
    for (int i = 0; i < kLayers; ++i)
        if (!check || check->layers[static_cast<std::size_t>(i)].pixels != document().layers[static_cast<std::size_t>(i)].pixels)
            std::abort();
}

void BM_KraSave(benchmark::State& state) {
    const auto& doc = document();
    const auto path = folder() / "bench.kra";
    const auto& merged = composite();
    measure(state, kLayerBytes * kLayers, [&] {
        if (auto r = mesk::kra::kra_export::export_kra(doc.layers, kSize, kSize, merged, path); !r) std::abort();
    });
    file_size(state, path);
}

void BM_KraOpen(benchmark::State& state) {
    const auto path = folder() / "bench.kra";
    if (!fs::exists(path) && !mesk::kra::kra_export::export_kra(document().layers, kSize, kSize, composite(), path)) std::abort();
    measure(state, kLayerBytes * kLayers, [&] {
        auto d = mesk::kra::kra_import::open_kra(path);
        if (!d) std::abort();
        benchmark::DoNotOptimize(d);
    });
}

void BM_PngEncode(benchmark::State& state) {
    const auto& merged = composite();
    std::vector<std::uint8_t> png;
    measure(state, kLayerBytes, [&] {
        auto r = mesk::io::encode_picture(merged.data(), kSize, kSize, mesk::io::ImageFormat::Png);
        if (!r) std::abort();
        png = std::move(*r);
    });
    state.counters["file_MiB"] = static_cast<double>(png.size()) / (1 << 20);
    std::ofstream(folder() / "bench.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                   static_cast<std::streamsize>(png.size()));
}

void BM_PngDecode(benchmark::State& state) {
    static const auto png = *mesk::io::encode_picture(composite().data(), kSize, kSize, mesk::io::ImageFormat::Png);
    measure(state, kLayerBytes, [&] {
        auto r = mesk::io::decode_picture(png, mesk::io::ImageFormat::Png);
        if (!r) std::abort();
        benchmark::DoNotOptimize(r);
    });
}

BENCHMARK(BM_NativeSave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NativeOpen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PsdSave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PsdSaveBound)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PsdOpen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PsdOpenZip)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KraSave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KraOpen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PngEncode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PngDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
