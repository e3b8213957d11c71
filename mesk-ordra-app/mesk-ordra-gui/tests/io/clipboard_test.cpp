// The application's clipboard: the toolkit's clipboard first, then the
// clipboard programs of Linux desktops, behind a fake and a real runner.
#include "eventually.hpp"
#include "io/clipboard.hpp"

#include <mesk/io/codec.hpp>
#include <mesk/support/log.hpp>
#include <mesk/ui/clipboard.hpp>
#include <mesk/ui/runtime.hpp>
#include <mesk/ui/space.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Checks how pictures and text travel between the application and the clipboard. An image read
// asks the toolkit's clipboard first; only when that reports an error does a runner start xclip or
// wl-paste, whose output is decoded into RGBA pixels. Most tests replace both ends with fakes, so
// the exact command lines and limits can be compared. The later ones start real processes, run the
// read as a task in a headless runtime, and share the display's clipboard under a file lock.
extern char** environ;

using namespace mesk::ordra_gui;
namespace cb = mesk::ordra_gui::io::clipboard;
using mesk::ordra_gui::io::ProcessRunner;
using mesk::ordra_gui::io::RunLimits;
using mesk::ordra_gui::io::SystemProcessRunner;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A clipboard whose image read gives what the test says.
class FakeFacility final : public mesk::ui::Clipboard {
public:
    // The default is an error, so a test that leaves this alone goes straight to the fallback
    // programs; the error text is what the log check looks for.
    std::expected<mesk::ui::ClipboardImage, std::string> image = std::unexpected(std::string("no image here"));
    std::string text;
    std::string read() override { return text; }
    void write(std::string t) override { text = std::move(t); }
    std::expected<mesk::ui::ClipboardImage, std::string> read_image() override { return image; }
    std::expected<void, std::string> write_image(std::span<const std::uint8_t>, std::uint32_t,
                                                 std::uint32_t) override {
        return std::unexpected(std::string("busy"));
    }
};

// Answers each command line from a table and records what was run; a
// command not in the table counts as missing.
class FakeRunner final : public ProcessRunner {
public:
    std::map<std::vector<std::string>, Bytes> answers;
    std::vector<std::vector<std::string>> ran;
    std::vector<RunLimits> limits;
    // The call is recorded before the lookup, so a missing command also shows up in ran. Both
    // lists grow together: limits[i] belongs to ran[i].
    std::optional<Bytes> run(const std::vector<std::string>& argv, const RunLimits& l) override {
        ran.push_back(argv);
        limits.push_back(l);
        const auto it = answers.find(argv);
        if (it == answers.end()) return std::nullopt;
        return it->second;
    }
};

// The fake looks up the whole argument list, so a changed, added or reordered argument counts as a
// missing program.
const std::vector<std::string> kXclip = {"xclip", "-selection", "clipboard", "-target", "image/png", "-o"};
const std::vector<std::string> kListTypes = {"wl-paste", "--list-types"};

Bytes text_bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// A 3 x 2 picture, encoded.
Bytes encoded(mesk::io::ImageFormat format) {
    Bytes px(3 * 2 * 4);
    // Each pixel is 10, 50, 90, 255: three distinct colour values, so swapped channels would show,
    // and full opacity, so formats without alpha can hold it too.
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = (i % 4 == 3) ? 255 : std::uint8_t(40 * (i % 4) + 10);
    return *mesk::io::encode_picture(px.data(), 3, 2, format);
}

// Tests on the one X clipboard of the display take turns, also across test
// programs running side by side.
class DisplayClipboardLock {
public:
    // DISPLAY must be set, since a std::string cannot be built from a null pointer; the test that
    // uses the lock skips itself first when it is not. flock waits until the present holder lets
    // go. O_CLOEXEC matters because the lock belongs to the open file, so a spawned xclip that
    // inherited the descriptor would keep it held after the close. If the file cannot be opened,
    // the test goes on without a lock.
    DisplayClipboardLock() {
        const std::string path = "/tmp/mesk-x11-clipboard-" + std::string(std::getenv("DISPLAY")) + ".lock";
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~DisplayClipboardLock() {
        // Closing the only descriptor releases the lock. The file itself stays, so the next
        // program locks the same one.
        if (fd_ >= 0) ::close(fd_);
    }

private:
    int fd_ = -1;
};

// Receives what a task hands back, and on which thread.
struct Receiver {
    // The outer optional tells whether a message has arrived, the inner one whether it carried a
    // picture. A read that found nothing is therefore different from one still under way.
    std::optional<std::optional<RgbaPicture>> received;
    std::thread::id made_on;
    mesk::ui::Task update(mesk::ui::Msg m) {
        received = std::move(m).take<std::optional<RgbaPicture>>();
        return mesk::ui::Task::none();
    }
    mesk::ui::Element view() const { return mesk::ui::Space(mesk::ui::Length::fixed(1), mesk::ui::Length::fixed(1)); }
    mesk::ui::Subscription subscription() const { return {}; }
};

}  // namespace

TEST(ClipboardFacilityImage, RgbaTakenRgbTriplesWidenedAnythingElseNone) {
    FakeFacility facility;
    FakeRunner runner;
    facility.image = mesk::ui::ClipboardImage{Bytes(2 * 2 * 4, 7), 2, 2};
    auto rgba = cb::get_image(facility, runner, false);
    ASSERT_TRUE(rgba);
    EXPECT_EQ(rgba->pixels, Bytes(16, 7));
    EXPECT_EQ(std::pair(rgba->width, rgba->height), std::pair(2u, 2u));

    // Six bytes for 2 x 1 pixels are three per pixel, which is read as RGB; an alpha of 255 goes
    // in after each triple.
    facility.image = mesk::ui::ClipboardImage{{1, 2, 3, 4, 5, 6}, 2, 1};
    auto rgb = cb::get_image(facility, runner, false);
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->pixels, (Bytes{1, 2, 3, 255, 4, 5, 6, 255}));

    // Seven bytes match neither the 8 of RGBA nor the 6 of RGB, and the second picture has no
    // pixels at all. The third would need about 2^66 bytes as RGBA, more than 64 bits can count,
    // and must be refused whatever its size calculation does.
    for (auto image : {mesk::ui::ClipboardImage{Bytes(7), 2, 1}, mesk::ui::ClipboardImage{{}, 0, 0},
                       mesk::ui::ClipboardImage{Bytes(12), 0xFFFFFFFF, 0xFFFFFFFF}}) {
        facility.image = image;
        EXPECT_FALSE(cb::get_image(facility, runner, false));
    }
    // The clipboard answered, so no program was asked.
    EXPECT_TRUE(runner.ran.empty());
}

TEST(ClipboardFallback, X11AsksXclipForPng) {
    mesk::log::Capture capture;
    FakeFacility facility;
    FakeRunner runner;
    runner.answers[kXclip] = encoded(mesk::io::ImageFormat::Png);
    const auto picture = cb::get_image(facility, runner, false);
    ASSERT_TRUE(picture);
    EXPECT_EQ(std::pair(picture->width, picture->height), std::pair(3u, 2u));
    // PNG is lossless, so the first red byte comes back exactly as encoded() set it.
    EXPECT_EQ(picture->pixels[0], 10);
    EXPECT_EQ(runner.ran, (std::vector<std::vector<std::string>>{kXclip}));
    EXPECT_EQ(runner.limits[0].max_output, cb::kImageLimits.max_output);
    // The reason given by the toolkit's clipboard must reach the log, otherwise the switch to
    // another program would leave no trace of why.
    bool logged = false;
    for (const auto& r : capture.records())
        logged = logged || (r.target == "mesk_ordra_gui::io::clipboard" && r.level == mesk::log::Level::Info &&
                            r.message.find("no image here") != std::string::npos);
    EXPECT_TRUE(logged);
}

TEST(ClipboardFallback, WaylandTakesTheFirstTypeOfItsOwnList) {
    struct Case {
        const char* what;
        std::string offered;
        std::optional<std::string> asked;
    } cases[] = {
        {"only JPEG offered", "text/plain\nimage/jpeg\r\n", "image/jpeg"},
        {"PNG preferred whatever the order", "image/webp\nimage/bmp\n  image/png  \n", "image/png"},
        {"BMP before TIFF", "image/tiff\nimage/bmp", "image/bmp"},
        {"no image type", "text/plain\nimage/gif\n", std::nullopt},
        {"a type with more on its line is not taken", "image/png; x=1\nimage/png --foo\n", std::nullopt},
        {"empty list", "", std::nullopt},
    };
    for (const Case& c : cases) {
        FakeFacility facility;
        FakeRunner runner;
        runner.answers[kListTypes] = text_bytes(c.offered);
        // These three types are answered whether or not the list offers them, so only the recorded
        // commands show whether the choice followed the list.
        for (const char* type : {"image/png", "image/bmp", "image/jpeg"}) {
            const auto format = std::string(type) == "image/jpeg" ? mesk::io::ImageFormat::Jpeg
                                : std::string(type) == "image/bmp" ? mesk::io::ImageFormat::Bmp
                                                                   : mesk::io::ImageFormat::Png;
            runner.answers[{"wl-paste", "--type", type}] = encoded(format);
        }
        const auto picture = cb::get_image(facility, runner, true);
        EXPECT_EQ(picture.has_value(), c.asked.has_value()) << c.what;
        // The list is asked for first, and a second command follows only if a usable type was
        // found; with none, the list must be the only program run.
        std::vector<std::vector<std::string>> expected{kListTypes};
        if (c.asked) expected.push_back({"wl-paste", "--type", *c.asked});
        EXPECT_EQ(runner.ran, expected) << c.what;
        // JPEG does not keep pixel values exactly, so the check that serves all formats is the
        // width.
        if (picture) EXPECT_EQ(picture->width, 3u) << c.what;
        EXPECT_EQ(runner.limits[0].max_output, cb::kTypeListLimits.max_output);
    }
}

TEST(ClipboardFallback, MissingProgramsEmptyOrBrokenOutputGiveNone) {
    FakeFacility facility;
    FakeRunner missing;
    EXPECT_FALSE(cb::get_image(facility, missing, false));
    EXPECT_FALSE(cb::get_image(facility, missing, true));
    // One run is xclip from the first call, the other the type list from the second.
    EXPECT_EQ(missing.ran.size(), 2u);  // no wl-paste --type after a failed type list

    FakeRunner empty;
    // An entry with no bytes stands for a program that ran well but printed nothing, unlike the
    // runner above, where the program itself is missing.
    empty.answers[kXclip] = {};
    EXPECT_FALSE(cb::get_image(facility, empty, false));
    FakeRunner broken;
    // The eight signature bytes are right, so looking at the signature alone would accept this;
    // the decoding has to fail on what follows.
    broken.answers[kXclip] = text_bytes("\x89PNG\r\n\x1a\n but not really");
    EXPECT_FALSE(cb::get_image(facility, broken, false));
    // A well-formed PNG header claiming a 2^30 x 2^30 picture is refused
    // before the decoder is asked (libpng would set up a 4 GiB row first).
    Bytes huge = encoded(mesk::io::ImageFormat::Png);
    // PNG stores width and height with the high byte first, at offsets 16 and 20. Setting those
    // bytes to 0x40 turns 3 x 2 into 0x40000003 x 0x40000002.
    huge[16] = 0x40, huge[20] = 0x40;
    // The checksum is made to fit the altered header, so that a CRC mismatch cannot be the reason
    // for the refusal.
    std::uint32_t crc = 0xFFFFFFFF;  // the IHDR chunk's CRC over its type and data (bytes 12..28)
    for (std::size_t i = 12; i < 29; ++i) {
        crc ^= huge[i];
        // One step for each bit, lowest first: 0u - (crc & 1) is all ones when the low bit is set
        // and zero otherwise, so the polynomial is mixed in only in the first case.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    crc = ~crc;
    // The CRC follows the header data at bytes 29 to 32, high byte first: k = 0 shifts by 24, k =
    // 3 by 0.
    for (int k = 0; k < 4; ++k) huge[29 + k] = std::uint8_t(crc >> (24 - 8 * k));
    FakeRunner hostile;
    hostile.answers[kXclip] = huge;
    mesk::log::Capture capture;
    EXPECT_FALSE(cb::get_image(facility, hostile, false));
    // Every failure gives the same empty result, so the log message is what shows that the size
    // check caused this one.
    EXPECT_TRUE(capture.contains("too large to decode"));
}

TEST(ClipboardSession, WaylandByDisplayOrSessionType) {
    EXPECT_TRUE(cb::wayland_session("wayland-0", nullptr));
    EXPECT_TRUE(cb::wayland_session("", "x11"));  // set, even empty
    EXPECT_TRUE(cb::wayland_session(nullptr, "wayland"));
    EXPECT_FALSE(cb::wayland_session(nullptr, "x11"));
    // The session type is compared with its case.
    EXPECT_FALSE(cb::wayland_session(nullptr, "Wayland"));
    EXPECT_FALSE(cb::wayland_session(nullptr, nullptr));
}

TEST(ClipboardTextAndImages, RoundTripThroughTheMemoryClipboard) {
    mesk::ui::MemoryClipboard memory;
    mesk::log::Capture capture;
    EXPECT_FALSE(cb::get_text(memory));
    EXPECT_TRUE(capture.records().empty());  // no fallback for text
    ASSERT_TRUE(cb::set_text(memory, "héllo"));
    EXPECT_EQ(cb::get_text(memory), "héllo");

    // The alpha values 4 and 8 are not opaque, so the round trip also shows that alpha is neither
    // replaced nor multiplied into the colours.
    const Bytes px{1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(cb::set_image(memory, px, 2, 1));
    FakeRunner runner;
    const auto back = cb::get_image(memory, runner, false);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels, px);
    EXPECT_TRUE(runner.ran.empty());
    // The length is checked against width x height x 4: 3 x 1 needs 12 bytes and px has 8. The
    // same bytes were accepted above as 2 x 1.
    EXPECT_EQ(cb::set_image(memory, px, 3, 1).error(), "Clipboard set: an image of 3x1 needs 12 bytes, not 8");
    FakeFacility busy;
    EXPECT_EQ(cb::set_image(busy, px, 2, 1).error(), "Clipboard set: busy");
}

TEST(SystemProcessRunner, FixedArgumentsLimitsAndFailures) {
    SystemProcessRunner runner;
    const RunLimits limits{std::chrono::milliseconds(5000), 1024};
    // Arguments reach the program as they are: no shell reads them.
    EXPECT_EQ(runner.run({"printf", "%s", "a b;$(echo c)|d"}, limits), text_bytes("a b;$(echo c)|d"));
    // A program that cannot be found, one that exits with a failure status and an empty argument
    // list all give no value.
    EXPECT_FALSE(runner.run({"mesk-no-such-program-here"}, limits));
    EXPECT_FALSE(runner.run({"false"}, limits));
    EXPECT_FALSE(runner.run({}, limits));
    EXPECT_FALSE(runner.run({"head", "-c", "5000", "/dev/zero"}, limits));  // more than allowed
    // The limit is inclusive: exactly 1024 bytes pass. Going over it gives no value, not the first
    // 1024 bytes.
    EXPECT_EQ(runner.run({"head", "-c", "1024", "/dev/zero"}, limits), Bytes(1024, 0));
    // A program past its time is stopped, not waited for (ten minutes).
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(runner.run({"sleep", "600"}, RunLimits{std::chrono::milliseconds(200), 1024}));
    // The bound is far above the 200 ms limit so that a busy machine does not fail the test, yet
    // only half of the 600 seconds a full wait would take.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(300));
}

TEST(ClipboardImageTask, ReadsOnTheMainThreadAndFallsBackOnAWorker) {
    using namespace std::chrono_literals;
    Receiver receiver;
    mesk::ui::ProgramAdapter<Receiver> program(receiver);
    mesk::ui::WindowSettings settings;
    settings.headless = true;
    mesk::ui::Runtime runtime(program, settings);
    const auto main_thread = std::this_thread::get_id();
    // Notes the thread that builds the message, which is how the test tells a direct read from one
    // that went through a worker.
    auto to_message = [&](std::optional<RgbaPicture> p) {
        receiver.made_on = std::this_thread::get_id();
        return mesk::ui::Msg(std::move(p));
    };

    ASSERT_TRUE(runtime.clipboard().write_image(Bytes(2 * 2 * 4, 5), 2, 2));
    runtime.run_task(cb::get_image_task(to_message));
    ASSERT_TRUE(runtime.wait_until([&] { return receiver.received.has_value(); }, 30000ms));
    ASSERT_TRUE(*receiver.received);
    EXPECT_EQ((*receiver.received)->pixels, Bytes(16, 5));
    EXPECT_EQ(receiver.made_on, main_thread);

    // Without an image the desktop's program is asked on a worker; on a
    // Wayland display that does not exist it gives nothing.
    ::setenv("WAYLAND_DISPLAY", "mesk-no-such-display", 1);
    // The text takes the place of the picture written before, so the next image read has to fall
    // back.
    runtime.clipboard().write("text only");
    // Without this the wait below would end at once on the first read's message.
    receiver.received.reset();
    runtime.run_task(cb::get_image_task(to_message));
    ASSERT_TRUE(runtime.wait_until([&] { return receiver.received.has_value(); }, 30000ms));
    ::unsetenv("WAYLAND_DISPLAY");
    // A message still arrives when nothing was found: the outer optional is filled and the inner
    // one is empty.
    EXPECT_FALSE(*receiver.received);
    EXPECT_NE(receiver.made_on, main_thread);
}

// Needs an X display and xclip (scripts/run-tests provides both).
TEST(ClipboardOnTheDisplay, APngPutWithXclipComesBack) {
    // The DISPLAY test comes first and also covers the lock below, which reads the variable
    // without checking it.
    if (!std::getenv("DISPLAY") || std::system("command -v xclip > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs an X display and xclip";
    // The process id keeps test programs running side by side out of each other's directory.
    const auto dir = std::filesystem::path(::testing::TempDir()) / ("mesk-xclip-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "picture.png";
    const Bytes png = encoded(mesk::io::ImageFormat::Png);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // xclip opens the file.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    const DisplayClipboardLock lock;

    // xclip serves the selection in the foreground until it is stopped.
    std::vector<std::string> args = {"xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i", file.string()};
    // posix_spawnp wants writable char pointers ended by a null. They point into the strings of
    // args, which must stay alive and unchanged until the call has been made.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t server = 0;
    ASSERT_EQ(::posix_spawnp(&server, "xclip", nullptr, nullptr, argv.data(), environ), 0);

    mesk::ui::MemoryClipboard empty;  // no image of its own: the fallback runs
    SystemProcessRunner runner;
    std::optional<RgbaPicture> picture;
    // xclip needs a moment after its start to take over the selection, so early reads may find
    // nothing and are repeated. The last result stays in picture.
    mesk::eventually([&] { return (picture = cb::get_image(empty, runner, false)).has_value(); },
                     mesk::kTestPatience, std::chrono::milliseconds(20));
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    std::filesystem::remove_all(dir);
    // This comes only after xclip has been stopped and reaped and the directory removed, because a
    // failed ASSERT leaves the test at once and would skip that cleanup.
    ASSERT_TRUE(picture);
    EXPECT_EQ(std::pair(picture->width, picture->height), std::pair(3u, 2u));
    EXPECT_EQ(picture->pixels, (*mesk::io::decode_picture(png, mesk::io::ImageFormat::Png)).pixels);
}
