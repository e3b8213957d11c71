// bench-viewer-decode: the viewer's preview of a 64-megapixel picture, an
// 8000 x 8000 PNG of 16-bit RGBA samples (smooth gradients with grain, rows
// filtered with the Paeth predictor, as cameras' and raw converters' PNGs
// mostly are): the decode on the worker pool up to the image handle the view
// shows. BM_ViewerPreview16 reports the processor time of all threads per
// picture (cpu_s) and the peak memory it added (peak_MiB);
// BM_ViewerPreviewStopped asks a decode to stop halfway and reports how much
// processor time it still took from the request to its answer (cpu_after_stop_s).
//
// The picture is written once to MESK_BENCH_KEEP (a folder) or the temporary
// folder, and kept there for later runs.
//
// On the shared 8-core build machine (busy): 18.2 s of processor time and
// 924 MiB at peak per picture while every buffer was faulted in 4 KiB at a
// time and the 16-bit samples were held whole; 5.1 s and 489 MiB since, of
// which libpng and zlib alone take 3.9 s. A decode asked to stop halfway
// answers after 0.04 s; it used to run to its end.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "mesk/support/large_buffer.hpp"
#include "mesk/support/progress.hpp"
#include "resident_memory.hpp"
#include "viewer/pictures.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kSide = 8000;
constexpr std::size_t kRowBytes = std::size_t{kSide} * 8;

void put_be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void put_chunk(std::ofstream& file, const char* type, const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> head;
    put_be32(head, static_cast<std::uint32_t>(size));
    head.insert(head.end(), type, type + 4);
    uLong crc = crc32(0, head.data() + 4, 4);
    if (size > 0) crc = crc32(crc, data, static_cast<uInt>(size));
    std::vector<std::uint8_t> tail;
    put_be32(tail, static_cast<std::uint32_t>(crc));
    file.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    file.write(reinterpret_cast<const char*>(tail.data()), 4);
}

std::uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Written here with zlib, row by row, so that the 512 MB of samples are
// never held at once.
void write_picture(const fs::path& path) {
    const fs::path part = path.string() + ".part";
    std::ofstream file(part, std::ios::binary);
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    file.write(reinterpret_cast<const char*>(kSignature), 8);
    std::vector<std::uint8_t> ihdr;
    put_be32(ihdr, kSide);
    put_be32(ihdr, kSide);
    ihdr.insert(ihdr.end(), {16, 6, 0, 0, 0});
    put_chunk(file, "IHDR", ihdr.data(), ihdr.size());

    z_stream z{};
    deflateInit(&z, 1);
    std::vector<std::uint8_t> prior(kRowBytes, 0), row(kRowBytes), line(kRowBytes + 1);
    std::vector<std::uint8_t> out(std::size_t{1} << 20);
    std::uint32_t grain = 12345;
    const auto flush = [&](int mode) {
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, mode);
            const std::size_t n = out.size() - z.avail_out;
            if (n > 0) put_chunk(file, "IDAT", out.data(), n);
        } while (z.avail_out == 0);
    };
    for (std::uint32_t y = 0; y < kSide; ++y) {
        for (std::uint32_t x = 0; x < kSide; ++x) {
            grain = grain * 1664525u + 1013904223u;
            const std::uint32_t noise = grain >> 26;
            const std::array<std::uint32_t, 4> v{(x * 8u + noise) & 0xffff, (y * 8u + noise) & 0xffff,
                                                 ((x + y) * 4u + noise) & 0xffff, 0xffff};
            for (int c = 0; c < 4; ++c) {
                row[x * 8 + c * 2] = static_cast<std::uint8_t>(v[c] >> 8);
                row[x * 8 + c * 2 + 1] = static_cast<std::uint8_t>(v[c]);
            }
        }
        line[0] = 4;
        for (std::size_t i = 0; i < kRowBytes; ++i) {
            const int a = i >= 8 ? row[i - 8] : 0, b = prior[i], c = i >= 8 ? prior[i - 8] : 0;
            line[i + 1] = static_cast<std::uint8_t>(row[i] - paeth(a, b, c));
        }
        z.next_in = line.data();
        z.avail_in = static_cast<uInt>(line.size());
        flush(Z_NO_FLUSH);
        prior.swap(row);
    }
    flush(Z_FINISH);
    deflateEnd(&z);
    put_chunk(file, "IEND", nullptr, 0);
    file.close();
    fs::rename(part, path);
}

const fs::path& picture() {
    static const fs::path path = [] {
        const char* keep = std::getenv("MESK_BENCH_KEEP");
        const fs::path folder = keep ? fs::path(keep) : fs::temp_directory_path();
        fs::create_directories(folder);
        fs::path p = folder / "mesk-bench-viewer-8000x8000-rgba16.png";
        if (!fs::exists(p)) write_picture(p);
        return p;
    }();
    return path;
}

double process_cpu_seconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

void BM_ViewerPreview16(benchmark::State& state) {  // NOLINT(readability-identifier-naming)
    const fs::path& path = picture();
    std::int64_t peak = 0;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        mesk::large_buffer::trim();
        mesk::resident_memory::start();
        const double cpu0 = process_cpu_seconds();
        state.ResumeTiming();
        const auto flag = mesk::ordra_gui::viewer::make_work_flag();
        auto shown = mesk::ordra_gui::viewer::decode_preview(path, flag);
        if (!shown || !*shown) throw std::runtime_error("the picture did not decode");
        benchmark::DoNotOptimize(shown);
        state.PauseTiming();
        cpu += process_cpu_seconds() - cpu0;
        peak = std::max(peak, mesk::resident_memory::peak_growth());
        shown.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MiB"] = static_cast<double>(peak) / (1 << 20);
    state.counters["cpu_s"] = cpu / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}
BENCHMARK(BM_ViewerPreview16)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ViewerPreviewStopped(benchmark::State& state) {  // NOLINT(readability-identifier-naming)
    const fs::path& path = picture();
    double after_stop = 0;
    for (auto _ : state) {
        const auto flag = mesk::ordra_gui::viewer::make_work_flag();
        auto answer =
            std::async(std::launch::async, [&] { return mesk::ordra_gui::viewer::decode_preview(path, flag); });
        const mesk::progress::Control& control = *flag;
        while (control.fraction() < 0.6) std::this_thread::yield();
        const double cpu0 = process_cpu_seconds();
        mesk::ordra_gui::viewer::stop_work(flag);
        const auto shown = answer.get();
        after_stop += process_cpu_seconds() - cpu0;
        if (shown) throw std::runtime_error("a stopped decode answered with its picture");
    }
    state.counters["cpu_after_stop_s"] =
        after_stop / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}
BENCHMARK(BM_ViewerPreviewStopped)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
