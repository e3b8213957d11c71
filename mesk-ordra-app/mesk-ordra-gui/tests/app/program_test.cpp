// Runs the mesk program itself (offscreen platform, scratch home).
#include "test_support.hpp"

#include "startup/startup_options.hpp"
#include <mesk/support/files.hpp>

#include <chrono>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

extern char** environ;

using namespace mesk::ordra_gui;

namespace {

// How long the program may take to show its window or to end: starting it is
// the slowest step of the suite on a loaded machine.
constexpr std::chrono::milliseconds kProgramPatience{120'000};

// The program under test, built beside the tests.
const char* mesk_binary() { return MESK_GUI_BINARY; }

struct ProgramRun {
    int code = -1;
    std::string out;
    std::string err;
};

// `prefix` goes before the program (environment changes).
ProgramRun run_mesk_with(const std::string& prefix, const std::string& args, const std::filesystem::path& dir) {
    const char* binary = mesk_binary();
    ProgramRun r;
    const std::string cmd = "cd '" + dir.string() + "' && " + prefix + " '" + binary + "' " + args + " > out.txt 2> err.txt";
    int status = std::system(cmd.c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    auto text = [&](const char* name) { return mesk::files::read_text_file(dir / name, 1 << 20).value_or(""); };
    r.out = text("out.txt");
    r.err = text("err.txt");
    return r;
}

ProgramRun run_mesk(const std::string& args, const std::filesystem::path& dir) { return run_mesk_with("", args, dir); }

TEST(Program, HelpAndCommandLineErrors) {
    auto dir = test::scratch_dir("program");
    ProgramRun help = run_mesk("--help picture.png", dir);
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out, std::string(usage_text()) + "\n");
    EXPECT_EQ(help.err, "");

    ProgramRun bad = run_mesk("--nope", dir);
    EXPECT_EQ(bad.code, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err, "unknown argument: --nope\n\n" + std::string(usage_text()) + "\n");
}

TEST(Program, WithoutADisplayItFailsWithItsOwnMessage) {
    auto dir = test::scratch_dir("program-no-display");
    ProgramRun run = run_mesk_with("env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb", "", dir);
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_NE(run.err.find("failed to run MESK Ordra GUI: "), std::string::npos) << run.err;
}

// The top-level windows of process `pid` on the X display (Qt sets _NET_WM_PID).
std::vector<xcb_window_t> windows_of(xcb_connection_t* c, pid_t pid) {
    std::vector<xcb_window_t> out;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    auto* pid_atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, 11, "_NET_WM_PID"), nullptr);
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr);
    if (pid_atom && tree) {
        const xcb_window_t* kids = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            auto* prop = xcb_get_property_reply(
                c, xcb_get_property(c, 0, kids[i], pid_atom->atom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
            if (prop && xcb_get_property_value_length(prop) == 4 &&
                *static_cast<const std::uint32_t*>(xcb_get_property_value(prop)) == static_cast<std::uint32_t>(pid))
                out.push_back(kids[i]);
            std::free(prop);
        }
    }
    std::free(pid_atom);
    std::free(tree);
    return out;
}

TEST(Program, EndsWhenItsWindowIsDestroyedFromOutside) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display (the test runner provides one)";
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    auto dir = test::scratch_dir("program-destroyed");
    // The real window on the display, not the offscreen platform of the tests.
    const std::string command = "cd '" + dir.string() + "' && exec env -u QT_QPA_PLATFORM '" + mesk_binary() + "'";
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    std::vector<xcb_window_t> windows;
    mesk::eventually([&] { return !(windows = windows_of(c, pid)).empty(); }, kProgramPatience,
                     std::chrono::milliseconds(20));
    if (windows.empty()) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        xcb_disconnect(c);
        FAIL() << "the window never appeared";
    }
    for (xcb_window_t w : windows) xcb_destroy_window(c, w);
    xcb_flush(c);
    int status = 0;
    pid_t done = 0;
    mesk::eventually([&] { return (done = ::waitpid(pid, &status, WNOHANG)) != 0; }, kProgramPatience,
                     std::chrono::milliseconds(20));
    if (done == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    xcb_disconnect(c);
    EXPECT_EQ(done, pid) << "still running long after its window was destroyed";
    EXPECT_TRUE(WIFEXITED(status));
}

TEST(Program, AFileSizeLimitFailsTheSaveNotTheProgram) {
    // A picture of noise: its screenshot needs far more than the limit allows.
    auto dir = test::scratch_dir("program-fsize");
    std::vector<std::uint8_t> px(std::size_t{600} * 400 * 4);
    std::uint32_t seed = 7;
    for (auto& b : px) b = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
    auto png = mesk::io::encode_picture(px.data(), 600, 400, mesk::io::ImageFormat::Png);
    ASSERT_TRUE(png);
    ASSERT_TRUE(mesk::files::atomic_write(dir / "noise.png", std::span<const std::uint8_t>(*png)));
    std::filesystem::create_directories(dir / "shots");
    ProgramRun run = run_mesk_with("ulimit -f 128; MESK_LOG=error", "noise.png --screenshot shots/window.png", dir);
    // The program ends on its own, not by SIGXFSZ, and says the picture failed.
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir / "shots"));  // no temporary file left
}

TEST(Program, ScreenshotShowsThePictureOnTheCheckerboard) {
    auto dir = test::scratch_dir("program-shot");
    test::write_png(dir / "picture.png", 100, 60);
    ProgramRun run = run_mesk("picture.png --screenshot shots/window.png", dir);
    ASSERT_EQ(run.code, 0) << run.err;
    auto file = mesk::files::read_file(dir / "shots" / "window.png", 64 << 20);
    ASSERT_TRUE(file) << run.err;
    auto image = mesk::io::decode_picture_guessed(*file);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 1280u);
    ASSERT_EQ(image->height, 800u);
    auto at = [&](std::uint32_t x, std::uint32_t y) {
        const std::uint8_t* p = &image->pixels[(std::size_t(y) * image->width + x) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    // The picture sits in the Canvas pane, inside the dock area (right of the
    // sidebar, below the title bar and toolbar): find its first pixel.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> origin;
    for (std::uint32_t y = 0; y < image->height && !origin; ++y)
        for (std::uint32_t x = 0; x < image->width && !origin; ++x)
            if (at(x, y) == std::array<int, 4>{0, 0, 200, 255}) origin = {{x, y}};
    ASSERT_TRUE(origin);
    const auto [x0, y0] = *origin;
    EXPECT_GT(x0, 74u);
    EXPECT_GT(y0, 58u);
    EXPECT_EQ(at(x0 + 7, y0 + 5), (std::array<int, 4>{7, 5, 200, 255}));
    EXPECT_EQ(at(x0 + 99, y0 + 59), (std::array<int, 4>{99, 59, 200, 255}));
    // Beside the picture: the window background.
    EXPECT_EQ(at(x0 - 20, y0 + 20), (std::array<int, 4>{28, 28, 28, 255}));
}

TEST(Program, TransparentStartDocumentShowsTheCheckerboard) {
    auto dir = test::scratch_dir("program-empty");
    ProgramRun run = run_mesk("--screenshot empty.png", dir);
    ASSERT_EQ(run.code, 0) << run.err;
    auto image = mesk::io::decode_picture_guessed(*mesk::files::read_file(dir / "empty.png", 64 << 20));
    ASSERT_TRUE(image);
    auto grey = [&](std::uint32_t x, std::uint32_t y) { return image->pixels[(std::size_t(y) * image->width + x) * 4]; };
    // The middle of the window shows the 800 x 600 canvas's checkerboard:
    // squares of 20 pixels in two greys.
    const int g = grey(700, 400);
    ASSERT_TRUE(g == 128 || g == 179) << g;
    int changes = 0;
    for (std::uint32_t x = 701; x <= 740; ++x) changes += grey(x, 400) != grey(x - 1, 400);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(grey(700, 420) == 128 ? 179 : 128, g);
}

// The Preferences dialog by name: a card over the middle of the window
// whose selected tab, theme and Close button are on the accent colour,
// where a plain screenshot shows only the canvas.
TEST(Program, ScreenshotOfThePreferencesDialog) {
    auto dir = test::scratch_dir("program-preferences");
    ProgramRun plain = run_mesk("--screenshot plain.png", dir);
    ProgramRun dialog = run_mesk("--screenshot-dialog Preferences dialog.png", dir);
    ASSERT_EQ(plain.code, 0) << plain.err;
    ASSERT_EQ(dialog.code, 0) << dialog.err;
    auto accent_pixels = [&](const char* name) {
        auto image = mesk::io::decode_picture_guessed(*mesk::files::read_file(dir / name, 64 << 20));
        EXPECT_TRUE(image);
        if (!image) return 0;
        EXPECT_EQ(image->width, 1280u);
        int n = 0;
        for (std::uint32_t y = 140; y < 660; ++y)
            for (std::uint32_t x = 360; x < 920; ++x) {
                const std::uint8_t* p = &image->pixels[(std::size_t(y) * image->width + x) * 4];
                n += std::abs(p[0] - 74) <= 2 && std::abs(p[1] - 158) <= 2 && p[2] >= 253;
            }
        return n;
    };
    EXPECT_EQ(accent_pixels("plain.png"), 0);
    EXPECT_GT(accent_pixels("dialog.png"), 3000);
}

}  // namespace

namespace {

std::optional<mesk::io::RgbaImage> load_png(const std::filesystem::path& path) {
    auto file = mesk::files::read_file(path, 64 << 20);
    if (!file) return std::nullopt;
    auto image = mesk::io::decode_picture_guessed(*file);
    if (!image) return std::nullopt;
    return std::move(*image);
}

// Under a display with OpenGL the canvas is drawn by the GPU; the picture
// must match the software path's. (QT_OPENGL=software lets a renderer that
// rasterises on the processor draw through OpenGL too.)
TEST(Program, OpenGlAndSoftwareScreenshotsAgree) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display (the test runner provides one)";
    auto dir = test::scratch_dir("program-gl");
    test::write_png(dir / "picture.png", 300, 200);
    ProgramRun gl = run_mesk_with("env -u QT_QPA_PLATFORM QT_OPENGL=software MESK_LOG=mesk_ui::runtime=info",
                                  "picture.png --screenshot gl.png", dir);
    ASSERT_EQ(gl.code, 0) << gl.err;
    if (gl.err.find("window surface: OpenGL") == std::string::npos) GTEST_SKIP() << "no OpenGL context on this display";
    ProgramRun soft = run_mesk("picture.png --screenshot soft.png", dir);
    ASSERT_EQ(soft.code, 0) << soft.err;
    auto a = load_png(dir / "gl.png");
    auto b = load_png(dir / "soft.png");
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->width, b->width);
    ASSERT_EQ(a->height, b->height);
    // The canvas, drawn by the GPU path in one and in software in the other,
    // must agree: compare the picture and a margin of canvas background
    // around it. (The two paint engines antialias text differently, so the
    // bars around are not compared.) The canvas sits on whole pixels, so
    // the picture's edges must agree too.
    auto px = [](const auto& img, std::uint32_t x, std::uint32_t y) { return &img->pixels[(std::size_t(y) * img->width + x) * 4]; };
    std::optional<std::pair<std::uint32_t, std::uint32_t>> origin;
    for (std::uint32_t y = 0; y < b->height && !origin; ++y)
        for (std::uint32_t x = 0; x < b->width && !origin; ++x)
            if (px(b, x, y)[0] == 0 && px(b, x, y)[1] == 0 && px(b, x, y)[2] == 200 && px(b, x, y)[3] == 255) origin = {{x, y}};
    ASSERT_TRUE(origin);
    std::size_t differing = 0;
    for (std::uint32_t y = origin->second - 10; y < origin->second + 210; ++y)
        for (std::uint32_t x = origin->first - 10; x < origin->first + 310; ++x)
            for (int c = 0; c < 4; ++c)
                if (std::abs(int(px(a, x, y)[c]) - int(px(b, x, y)[c])) > 2) ++differing;
    EXPECT_EQ(differing, 0u);
}

}  // namespace
