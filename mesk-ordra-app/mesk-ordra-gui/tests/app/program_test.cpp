// Runs the mesk program itself (offscreen platform, scratch home).
#include "test_support.hpp"

#include "startup/startup_options.hpp"
#include <mesk/support/files.hpp>

#include <cstdlib>
#include <sys/wait.h>

using namespace mesk::ordra_gui;

namespace {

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
    // The picture is centred: its pixel (7, 5) lands at window (590 + 7, 370 + 5).
    EXPECT_EQ(at(597, 375), (std::array<int, 4>{7, 5, 200, 255}));
    EXPECT_EQ(at(689, 429), (std::array<int, 4>{99, 59, 200, 255}));
    // Outside the canvas: the window background.
    EXPECT_EQ(at(5, 5), (std::array<int, 4>{28, 28, 28, 255}));
}

TEST(Program, TransparentStartDocumentShowsTheCheckerboard) {
    auto dir = test::scratch_dir("program-empty");
    ProgramRun run = run_mesk("--screenshot empty.png", dir);
    ASSERT_EQ(run.code, 0) << run.err;
    auto image = mesk::io::decode_picture_guessed(*mesk::files::read_file(dir / "empty.png", 64 << 20));
    ASSERT_TRUE(image);
    auto grey = [&](std::uint32_t x, std::uint32_t y) { return image->pixels[(std::size_t(y) * image->width + x) * 4]; };
    // The 800 x 600 canvas spans 240..1040 across and 100..700 down; squares
    // of 20 pixels anchored at the window corner.
    EXPECT_EQ(grey(245, 105), 128);  // column 12 + row 5: odd, dark
    EXPECT_EQ(grey(265, 105), 179);
    EXPECT_EQ(grey(100, 50), 28);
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
// must match the software path's.
TEST(Program, OpenGlAndSoftwareScreenshotsAgree) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display (the test runner provides one)";
    auto dir = test::scratch_dir("program-gl");
    test::write_png(dir / "picture.png", 300, 200);
    ProgramRun gl = run_mesk_with("env -u QT_QPA_PLATFORM MESK_LOG=mesk_ui::runtime=info", "picture.png --screenshot gl.png", dir);
    ASSERT_EQ(gl.code, 0) << gl.err;
    if (gl.err.find("window surface: OpenGL") == std::string::npos) GTEST_SKIP() << "no OpenGL context on this display";
    ProgramRun soft = run_mesk("picture.png --screenshot soft.png", dir);
    ASSERT_EQ(soft.code, 0) << soft.err;
    auto a = load_png(dir / "gl.png");
    auto b = load_png(dir / "soft.png");
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->width, b->width);
    ASSERT_EQ(a->height, b->height);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a->pixels.size(); ++i)
        if (std::abs(int(a->pixels[i]) - int(b->pixels[i])) > 2) ++differing;
    EXPECT_EQ(differing, 0u);
}

}  // namespace
