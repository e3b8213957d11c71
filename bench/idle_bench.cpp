// bench-idle: the real window at rest, as a person leaves it, on a private X
// server: the processor time the mesk process takes and how often its
// threads wake over a few seconds in which nothing happens. Each state is
// measured on both window surfaces: the software surface, and the OpenGL
// one (under a processor-drawn OpenGL such as llvmpipe the window takes the
// software surface unless QT_OPENGL=software asks for OpenGL, which the
// second road sets). The states: a picture open and nothing else; a
// rectangle selected (whose moving outline is the only thing that should be
// drawn); that selection in a floating transform box; a text being typed
// (the caret); the image viewer on the picture's folder; a filter held
// running by the program's test hook (MESK_TASK_HOLD), its progress in the
// status bar; a rectangle selected on a large picture (3000 x 2400, shown
// whole). Reports
// cpu_percent (of one core) and wakeups_per_s (context switches of all its
// threads), and the same of the window's own thread alone (main_cpu_percent,
// main_wakeups_per_s: the rest is the renderer's threads, the X reader and
// the workers); the label names the surface the window took.
//
// MESK_IDLE_PROGRAM=path measures another build of mesk (an earlier one, to
// set before and after side by side in one run on a busy machine);
// MESK_IDLE_SECONDS=n holds each state n seconds instead of 4 (time for a
// profiler to attach).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "harness.hpp"
#include "roads.hpp"

namespace {

namespace e2e = mesk::end_to_end;
using namespace std::chrono_literals;

// How long each state is held.
std::chrono::duration<double> idle_spell() {
    const char* seconds = std::getenv("MESK_IDLE_SECONDS");
    const double n = seconds ? std::atof(seconds) : 0.0;
    return std::chrono::duration<double>(n > 0 ? n : 4.0);
}

struct Usage {
    double cpu_seconds = 0;
    std::uint64_t switches = 0;
    // The window's own thread (the one whose id is the process's): the rest
    // are the renderer's, the X reader's and the workers'.
    double main_cpu_seconds = 0;
    std::uint64_t main_switches = 0;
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
    // Each thread's time on a processor in nanoseconds, where the kernel
    // keeps it: the clock ticks above count in hundredths of a second,
    // a quarter of a percent over the idle spell.
    double on_cpu = 0;
    bool precise = true;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        const bool main_thread = task.path().filename() == std::to_string(pid);
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("voluntary_ctxt_switches:") || line.starts_with("nonvoluntary_ctxt_switches:")) {
                const std::uint64_t n = std::stoull(line.substr(line.find(':') + 1));
                u.switches += n;
                if (main_thread) u.main_switches += n;
            }
        std::ifstream schedstat(task.path() / "schedstat");
        double nanoseconds = 0;
        if (schedstat >> nanoseconds) {
            on_cpu += nanoseconds / 1e9;
            if (main_thread) u.main_cpu_seconds = nanoseconds / 1e9;
        } else {
            precise = false;
        }
    }
    if (precise && on_cpu > 0) u.cpu_seconds = on_cpu;
    return u;
}

enum class Rest { Picture, Selection, Transform, Text, Viewer, Task, LargeSelection };

// The light dashes of an outline (or a box's edge) on the blue picture.
std::size_t light_on(const e2e::Picture& p, const e2e::Box& area) {
    return p.count(area, [](e2e::Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; });
}

void select_rectangle(e2e::Mesk& mesk, const e2e::Box& picture) {
    mesk.key("m");
    mesk.drag({picture.x + 60, picture.y + 50}, {picture.x + picture.width - 60, picture.y + picture.height - 50});
    mesk.wait_picture([&](const e2e::Picture& p) { return light_on(p, picture) > 50; }, "the selection outline");
}

// Leads the window into `rest` from the picture on the canvas.
void reach(e2e::Mesk& mesk, Rest rest, const e2e::Box& picture) {
    switch (rest) {
        case Rest::Picture: break;
        case Rest::Selection:
        case Rest::LargeSelection: select_rectangle(mesk, picture); break;
        case Rest::Transform: {
            select_rectangle(mesk, picture);
            const e2e::Picture before = mesk.capture();
            mesk.key("t", e2e::kControl | e2e::kAlt);
            // The box's handles change the pixels around the selection.
            mesk.wait_picture([&](const e2e::Picture& p) { return !e2e::same_pixels(p, before, picture); },
                              "the transform box");
            break;
        }
        case Rest::Text: {
            const e2e::Picture before = mesk.capture();
            mesk.key("t");
            mesk.click(picture.centre());
            mesk.type("Rest");
            mesk.wait_picture([&](const e2e::Picture& p) { return !e2e::same_pixels(p, before, picture); },
                              "the typed text");
            break;
        }
        case Rest::Viewer:
            mesk.key("Escape", e2e::kShift);
            // The viewer covers the canvas, whose blue goes.
            mesk.wait_picture(
                [&](const e2e::Picture& p) {
                    return p.count(picture, [](e2e::Rgb c) { return e2e::near(c, e2e::kBlue); }) <
                           static_cast<std::size_t>(picture.width) * picture.height / 2;
                },
                "the viewer");
            break;
        case Rest::Task: {
            // A filter on a large layer runs as a task (the picture is
            // large for this state).
            std::ofstream(mesk.home() / "hold") << "hold";
            e2e::run_command(mesk, "Invert / Negative");
            // The progress bar shows in the middle of the status bar from
            // half a second on.
            const e2e::Box middle{300, e2e::layout::kStatusBar.y + 4, 640, e2e::layout::kStatusBar.height - 8};
            mesk.wait_picture([&](const e2e::Picture& p) { return light_on(p, middle) > 40; }, "the work's progress");
            break;
        }
    }
}

void BM_IdleWindow(benchmark::State& state) {
    const auto rest = static_cast<Rest>(state.range(0));
    const bool gl = state.range(1) != 0;
    e2e::Display display;
    const std::pair<std::uint32_t, std::uint32_t> size = rest == Rest::Task             ? std::pair{1200u, 1000u}
                                                         : rest == Rest::LargeSelection ? std::pair{3000u, 2400u}
                                                                                        : std::pair{400u, 300u};
    e2e::Mesk::Options options = e2e::picture_run(e2e::kBlue, size.first, size.second);
    options.log = "mesk_ui::runtime=info";
    if (gl) options.environment.emplace_back("QT_OPENGL=software");
    // Work waits while this file is in the program's home.
    options.environment.emplace_back("MESK_TASK_HOLD=hold");
    if (const char* program = std::getenv("MESK_IDLE_PROGRAM")) options.program = program;
    e2e::Mesk mesk(display, "bench-idle-" + std::to_string(state.range(0)) + (gl ? "-gl" : ""), options);
    const e2e::Box picture = e2e::find_picture(mesk, e2e::kBlue);
    const bool took_gl = mesk.log().find("window surface: OpenGL") != std::string::npos;
    if (took_gl != gl) {
        state.SkipWithError(gl ? "the window did not take the OpenGL surface" : "the window took the OpenGL surface");
        return;
    }
    state.SetLabel(took_gl ? "OpenGL surface" : "software surface");
    reach(mesk, rest, picture);
    // The start-up work (first frames, thumbnails) has finished once the
    // picture shows; a second lets any late frame pass before counting.
    std::this_thread::sleep_for(1s);
    double cpu = 0, wakeups = 0, main_cpu = 0, main_wakeups = 0, seconds = 0;
    for (auto _ : state) {
        const Usage before = usage(mesk.pid());
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(idle_spell());
        const Usage after = usage(mesk.pid());
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(wall);
        cpu += after.cpu_seconds - before.cpu_seconds;
        wakeups += static_cast<double>(after.switches - before.switches);
        main_cpu += after.main_cpu_seconds - before.main_cpu_seconds;
        main_wakeups += static_cast<double>(after.main_switches - before.main_switches);
        seconds += wall;
    }
    state.counters["cpu_percent"] = 100.0 * cpu / seconds;
    state.counters["wakeups_per_s"] = wakeups / seconds;
    state.counters["main_cpu_percent"] = 100.0 * main_cpu / seconds;
    state.counters["main_wakeups_per_s"] = main_wakeups / seconds;
}
BENCHMARK(BM_IdleWindow)
    ->ArgNames({"rest", "gl"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
