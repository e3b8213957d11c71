// Needs a real display with OpenGL (run under Xvfb); skips itself otherwise.
#include "solid_primitive.hpp"

#include <mesk/ui/container.hpp>
#include <mesk/ui/offscreen.hpp>
#include <mesk/ui/runtime.hpp>
#include <mesk/ui/space.hpp>

#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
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

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// What the window shows inside the shader element and beside it, and
// whether the window drew through OpenGL.
struct Frame {
    bool opengl = false;
    std::array<int, 4> inside{}, outside{}, right{};
};

Frame shoot_window() {
    ShotApp app;
    ProgramAdapter<ShotApp> program(app);
    Runtime runtime(program, window_settings({240, 180}, false));
    Frame frame;
    frame.opengl = runtime.uses_opengl();
    runtime.show();
    auto px = [&](float x, float y) {
        const WindowScreenshot& s = *app.shot;
        std::size_t i = (static_cast<std::size_t>(y * s.scale) * s.width + static_cast<std::size_t>(x * s.scale)) * 4;
        return std::array<int, 4>{s.rgba[i], s.rgba[i + 1], s.rgba[i + 2], s.rgba[i + 3]};
    };
    // The window shows its first frame whenever a busy machine gets to it:
    // take shots until one has the program's colour, or the deadline passes.
    const auto painted = [&] {
        const auto c = px(100, 70);
        return c == std::array<int, 4>{0, 255, 0, 255} || c == std::array<int, 4>{0, 0, 255, 255};
    };
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    do {
        app.shot.reset();
        runtime.push_message(Msg(ShotApp::Message(ShotApp::Take{})));
        EXPECT_TRUE(runtime.wait_until([&] { return app.shot.has_value(); }, 30000ms));
        if (!app.shot || app.shot->width < 240u) return frame;
    } while (!painted() && std::chrono::steady_clock::now() < deadline);
    frame.inside = px(100, 70);
    frame.outside = px(10, 10);
    frame.right = px(160, 70);
    return frame;
}

// The renderer of the display's OpenGL 3.3 context, empty without one.
std::string display_renderer() {
    QOpenGLContext context;
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    context.setFormat(format);
    if (!context.create()) return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface)) return {};
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    std::string renderer = name ? name : "";
    context.doneCurrent();
    return renderer;
}

constexpr std::array<int, 4> kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBackground{28, 28, 28, 255};

TEST(OpenGl, ShaderPrimitiveDrawsThroughOpenGlInTheWindow) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "skipped: no X display (run under xvfb-run for the OpenGL test)";
    // Any OpenGL 3.3 renderer, a software one included.
    ScopedEnv software("QT_OPENGL", "software");
    const Frame frame = shoot_window();
    if (!frame.opengl) GTEST_SKIP() << "skipped: no OpenGL 3.3 context on display " << display;
    EXPECT_EQ(frame.inside, kGreen);        // inside: drawn by the GL program
    EXPECT_EQ(frame.outside, kBackground);  // outside: the window background
    EXPECT_EQ(frame.right, kBackground);
}

// OpenGL on a renderer that rasterises on the processor composes the whole
// window on every frame: the window draws in software there, and through
// OpenGL on any other renderer.
TEST(OpenGl, ASoftwareRendererLeavesTheWindowToTheRasterSurface) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "skipped: no X display (run under xvfb-run for the OpenGL test)";
    ScopedEnv unset("QT_OPENGL", nullptr);
    ensure_gui_application();
    const std::string renderer = display_renderer();
    if (renderer.empty()) GTEST_SKIP() << "skipped: no OpenGL 3.3 context on display " << display;
    const bool software = renderer.find("llvmpipe") != std::string::npos ||
                          renderer.find("softpipe") != std::string::npos ||
                          renderer.find("swrast") != std::string::npos;
    const Frame frame = shoot_window();
    EXPECT_EQ(frame.opengl, !software) << renderer;
    EXPECT_EQ(frame.inside, software ? kBlue : kGreen) << renderer;
    EXPECT_EQ(frame.outside, kBackground);
}

// A picture that counts the uploads it is asked for and the times it is
// drawn.
struct DrawCounts {
    int prepared = 0;
    int rendered = 0;
};

class CountingPrimitive final : public Primitive {
public:
    explicit CountingPrimitive(std::shared_ptr<DrawCounts> counts) : counts_(std::move(counts)) {}
    void prepare(GpuContext&, PrimitiveStorage&, const Rect&, const Viewport&) override { ++counts_->prepared; }
    void render(GpuContext&, PrimitiveStorage&, const PhysicalRect&) override { ++counts_->rendered; }
    void render_software(SoftwareTarget&, PrimitiveStorage&, const Rect&) override {}

private:
    std::shared_ptr<DrawCounts> counts_;
};

// A picture that fills the window, with a frame of four thin rectangles of
// it drawn again and again, as a moving outline asks.
struct OutlineApp {
    using Message = std::variant<std::monostate>;
    std::shared_ptr<DrawCounts> counts = std::make_shared<DrawCounts>();
    std::shared_ptr<Primitive> picture = std::make_shared<CountingPrimitive>(counts);

    struct Program {
        std::shared_ptr<Primitive> picture;
        struct State {};
        std::shared_ptr<Primitive> draw(const State&, Cursor, const Rect&) const { return picture; }
        std::pair<Status, std::optional<int>> update(State&, const Event&, const Rect&, Cursor) const {
            return {Status::Ignored, std::nullopt};
        }
    };

    Task update(Message) { return Task::none(); }
    Element view() const { return shader(Program{picture}).width(Length::fill()).height(Length::fill()); }
    Subscription subscription() const {
        return Subscription::repaint_every(
            5ms, {{40, 30, 200, 4}, {40, 126, 200, 4}, {40, 34, 4, 92}, {236, 34, 4, 92}}, "outline");
    }
};

// A frame of several rectangles draws the picture in each of them but has
// it upload what it needs once: on a renderer that draws on the processor,
// each upload after the first would wait for the drawing queued before it.
TEST(OpenGl, AFrameOfSeveralRectanglesPreparesItsPictureOnce) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "skipped: no X display (run under xvfb-run for the OpenGL test)";
    ScopedEnv software("QT_OPENGL", "software");
    OutlineApp app;
    ProgramAdapter<OutlineApp> program(app);
    Runtime runtime(program, window_settings({300, 200}, false));
    if (!runtime.uses_opengl()) GTEST_SKIP() << "skipped: no OpenGL 3.3 context on display " << display;
    runtime.show();
    ASSERT_TRUE(runtime.wait_until([&] { return app.counts->rendered > 0; }, 30000ms));
    // Start-up events may bring whole frames: the last rounds count.
    for (int round = 0; round < 3; ++round) {
        const DrawCounts before = *app.counts;
        ASSERT_TRUE(runtime.wait_until([&] { return app.counts->rendered >= before.rendered + 16; }, 30000ms));
        if (round < 2) continue;
        const int prepared = app.counts->prepared - before.prepared;
        const int rendered = app.counts->rendered - before.rendered;
        // Four rectangles a frame: one upload for every four drawings.
        EXPECT_LE(prepared * 4, rendered + 4) << prepared << " uploads for " << rendered << " drawings";
    }
}

}  // namespace
