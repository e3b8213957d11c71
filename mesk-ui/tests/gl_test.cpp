// Needs a real display with OpenGL (run under Xvfb); skips itself otherwise.
#include "solid_primitive.hpp"

#include <mesk/ui/container.hpp>
#include <mesk/ui/runtime.hpp>
#include <mesk/ui/space.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <variant>

using namespace mesk::ui;
using namespace std::chrono_literals;

namespace {

WindowSettings window_settings(Size size, bool headless) {
    WindowSettings s;
    s.size = size;
    s.headless = headless;
    return s;
}

struct ShotApp {
    struct Take {};
    struct Shot { WindowScreenshot image; };
    using Message = std::variant<Take, Shot>;
    std::optional<WindowScreenshot> shot;

    Task update(Message m) {
        if (std::holds_alternative<Take>(m)) return window_ops::screenshot([](WindowScreenshot s) { return Message(Shot{std::move(s)}); });
        shot = std::get<Shot>(std::move(m)).image;
        return Task::none();
    }
    Element view() const {
        return container(shader(test::SolidProgram{}).width(Length::fixed(100)).height(Length::fixed(60))).padding(Padding(40, 50));
    }
    Subscription subscription() const { return {}; }
};

TEST(OpenGl, ShaderPrimitiveDrawsThroughOpenGlInTheWindow) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "skipped: no X display (run under xvfb-run for the OpenGL test)";
    ShotApp app;
    ProgramAdapter<ShotApp> program(app);
    Runtime runtime(program, window_settings({240, 180}, false));
    if (!runtime.uses_opengl()) GTEST_SKIP() << "skipped: no OpenGL 3.3 context on display " << display;
    runtime.show();
    auto px = [&](float x, float y) {
        const WindowScreenshot& s = *app.shot;
        std::size_t i = (static_cast<std::size_t>(y * s.scale) * s.width + static_cast<std::size_t>(x * s.scale)) * 4;
        return std::array<int, 4>{s.rgba[i], s.rgba[i + 1], s.rgba[i + 2], s.rgba[i + 3]};
    };
    // The window shows its first frame whenever a busy machine gets to it:
    // take shots until one has the program's colour, or the deadline passes.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    do {
        app.shot.reset();
        runtime.push_message(Msg(ShotApp::Message(ShotApp::Take{})));
        ASSERT_TRUE(runtime.wait_until([&] { return app.shot.has_value(); }, 30000ms));
        ASSERT_GE(app.shot->width, 240u);
    } while (px(100, 70) != std::array<int, 4>{0, 255, 0, 255} && std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(px(100, 70), (std::array<int, 4>{0, 255, 0, 255}));  // inside: drawn by the GL program
    EXPECT_EQ(px(10, 10), (std::array<int, 4>{28, 28, 28, 255}));  // outside: the window background
    EXPECT_EQ(px(160, 70), (std::array<int, 4>{28, 28, 28, 255}));
}

}  // namespace
