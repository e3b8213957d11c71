// bench-idle: the real window at rest, as a person leaves it, on a private X
// server: the processor time the mesk process takes and how often its
// threads wake over a few seconds in which nothing happens, with a picture
// open and no selection, and with a rectangle selected (whose moving outline
// is the only thing that should be drawn). Reports cpu_percent (of one core)
// and wakeups_per_s (context switches of all its threads).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "harness.hpp"
#include "roads.hpp"

namespace {

namespace e2e = mesk::end_to_end;
using namespace std::chrono_literals;

constexpr auto kIdle = 4s;

struct Usage {
    double cpu_seconds = 0;
    std::uint64_t switches = 0;
};

Usage usage(pid_t pid) {
    Usage u;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The fields after the command name, which may hold spaces, in brackets.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; fields >> field; ++i)
        if (i == 14 || i == 15) ticks += std::stod(field);
    u.cpu_seconds = ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("voluntary_ctxt_switches:") || line.starts_with("nonvoluntary_ctxt_switches:"))
                u.switches += std::stoull(line.substr(line.find(':') + 1));
    }
    return u;
}

void BM_IdleWindow(benchmark::State& state) {
    const bool selection = state.range(0) != 0;
    e2e::Display display;
    e2e::Mesk mesk(display, selection ? "bench-idle-selection" : "bench-idle", e2e::picture_run(e2e::kBlue, 400, 300));
    const e2e::Box picture = e2e::find_picture(mesk, e2e::kBlue);
    if (selection) {
        mesk.key("m");
        mesk.drag({picture.x + 60, picture.y + 50}, {picture.x + picture.width - 60, picture.y + picture.height - 50});
        // The outline's light dashes on the blue picture.
        mesk.wait_picture(
            [&](const e2e::Picture& p) {
                return p.count(picture, [](e2e::Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }) > 50;
            },
            "the selection outline");
    }
    // The start-up work (first frames, thumbnails) has finished once the
    // picture shows; a second lets any late frame pass before counting.
    std::this_thread::sleep_for(1s);
    double cpu = 0, wakeups = 0, seconds = 0;
    for (auto _ : state) {
        const Usage before = usage(mesk.pid());
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(kIdle);
        const Usage after = usage(mesk.pid());
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(wall);
        cpu += after.cpu_seconds - before.cpu_seconds;
        wakeups += static_cast<double>(after.switches - before.switches);
        seconds += wall;
    }
    state.counters["cpu_percent"] = 100.0 * cpu / seconds;
    state.counters["wakeups_per_s"] = wakeups / seconds;
}
BENCHMARK(BM_IdleWindow)->ArgName("selection")->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
