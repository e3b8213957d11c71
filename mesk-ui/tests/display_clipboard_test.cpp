// The system clipboard on a real X display (run under xvfb-run): images go
// to and come from other programs. Skips itself without a display or xclip.
#include <mesk/ui/clipboard.hpp>
#include <mesk/ui/runtime.hpp>
#include <mesk/ui/space.hpp>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace mesk::ui;
using namespace std::chrono_literals;

namespace {

struct IdleApp {
    struct Nothing {};
    using Message = std::variant<Nothing>;
    Task update(Message) { return Task::none(); }
    Element view() const { return Space(Length::fixed(10), Length::fixed(10)); }
    Subscription subscription() const { return {}; }
};

WindowSettings small_window() {
    WindowSettings s;
    s.size = {80, 60};
    return s;
}

bool usable_display() {
    const char* display = std::getenv("DISPLAY");
    return display && *display && std::system("command -v xclip > /dev/null 2>&1") == 0;
}

// Tests on the one X clipboard of the display take turns, also across test
// programs running side by side.
class DisplayClipboardLock {
public:
    DisplayClipboardLock() {
        const std::string path = "/tmp/mesk-x11-clipboard-" + std::string(std::getenv("DISPLAY")) + ".lock";
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~DisplayClipboardLock() {
        if (fd_ >= 0) ::close(fd_);
    }

private:
    int fd_ = -1;
};

// Runs a task that uses the clipboard and returns what it gave.
template <class F>
auto with_clipboard(Runtime& runtime, F f) {
    std::optional<decltype(f(std::declval<Clipboard&>()))> out;
    runtime.run_task(Task::clipboard([&](Clipboard& c) {
        out = f(c);
        return Task::none();
    }));
    return std::move(*out);
}

}  // namespace

TEST(DisplayClipboard, APngPutWithXclipIsReadAsAnImage) {
    if (!usable_display()) GTEST_SKIP() << "needs an X display and xclip";
    const DisplayClipboardLock lock;
    IdleApp app;
    ProgramAdapter<IdleApp> program(app);
    Runtime runtime(program, small_window());
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "not on X11: " << QGuiApplication::platformName().toStdString();
    runtime.show();

    QImage source(3, 2, QImage::Format_RGBA8888);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) source.setPixelColor(x, y, QColor(x * 80, y * 100, 30, 255));
    const auto file = std::filesystem::temp_directory_path() / ("mesk-ui-clip-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(source.save(QString::fromStdString(file.string()), "PNG"));

    std::vector<std::string> args = {"xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i", file.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t server = 0;
    ASSERT_EQ(::posix_spawnp(&server, "xclip", nullptr, nullptr, argv.data(), environ), 0);
    std::expected<ClipboardImage, std::string> image = std::unexpected(std::string("not read"));
    // xclip takes the selection once it runs, however late a busy machine starts it.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!image && std::chrono::steady_clock::now() < deadline) {
        runtime.wait_until([] { return false; }, 20ms);
        image = with_clipboard(runtime, [](Clipboard& c) { return c.read_image(); });
    }
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    std::filesystem::remove(file);
    ASSERT_TRUE(image) << image.error();
    ASSERT_EQ(std::pair(image->width, image->height), std::pair(3u, 2u));
    EXPECT_EQ(image->bytes[4 * 4 + 0], 80);   // pixel (1, 1)
    EXPECT_EQ(image->bytes[4 * 4 + 1], 100);
    EXPECT_EQ(image->bytes[4 * 4 + 3], 255);
}

TEST(DisplayClipboard, AnImageSetHereIsOfferedToOtherPrograms) {
    if (!usable_display()) GTEST_SKIP() << "needs an X display and xclip";
    const DisplayClipboardLock lock;
    IdleApp app;
    ProgramAdapter<IdleApp> program(app);
    Runtime runtime(program, small_window());
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "not on X11";
    runtime.show();
    // The window's first events give the X connection a fresh time; taking
    // the selection with an older one than its last owner's is refused.
    runtime.wait_until([] { return false; }, 200ms);

    std::vector<std::uint8_t> px(4 * 2 * 4);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = (i % 4 == 3) ? 255 : std::uint8_t(i * 7);
    ASSERT_TRUE(with_clipboard(runtime, [&](Clipboard& c) { return c.write_image(px, 4, 2); }));
    const auto back = with_clipboard(runtime, [](Clipboard& c) { return c.read_image(); });
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->bytes, px);

    // xclip asks this process for PNG while the event loop serves the request.
    auto fetched = std::async(std::launch::async, [] {
        std::string out;
        if (FILE* p = ::popen("xclip -selection clipboard -t image/png -o", "r")) {
            char buf[4096];
            for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
            ::pclose(p);
        }
        return out;
    });
    ASSERT_TRUE(runtime.wait_until([&] { return fetched.wait_for(0ms) == std::future_status::ready; }, 30000ms));
    const std::string png = fetched.get();
    QImage decoded = QImage::fromData(reinterpret_cast<const uchar*>(png.data()), int(png.size()), "PNG")
                         .convertToFormat(QImage::Format_RGBA8888);
    ASSERT_EQ(decoded.size(), QSize(4, 2));
    for (int y = 0; y < 2; ++y)
        EXPECT_EQ(std::memcmp(decoded.constScanLine(y), px.data() + y * 16, 16), 0) << "row " << y;
}
