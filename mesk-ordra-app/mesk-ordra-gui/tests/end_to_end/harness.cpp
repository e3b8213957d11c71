/*
 * Runs the real program on a private X server and drives it as a user would: input goes in as fake
 * XTest events, and results come back as window pixels, the program's log and its exit status. A
 * Display starts the server and holds the connection; a Mesk starts the program there in a scratch
 * home and finds its windows by process id, so the Display has to outlive it. Input methods wait
 * only for the X server, not for the program, so a test polls for the effect with wait_picture or
 * wait_for. Where a step cannot go on, Stopped is thrown with the log or the open windows as
 * evidence.
 */
#include "harness.hpp"

#include <mesk/io/codec.hpp>
#include <mesk/support/files.hpp>

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <thread>

// POSIX leaves this declaration to the program; the Mesk constructor copies the child's
// environment from it.
extern char** environ;

namespace mesk::end_to_end {

namespace {

::Display* x(void* connection) { return static_cast<::Display*>(connection); }

// The short pause between two looks at a condition.
constexpr auto kPoll = 15ms;

// Starts `argv` with `env`, in `dir`, with standard output and error to
// files there (when given); the child dies with the test process.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::optional<std::filesystem::path>& dir, int keep_fd = -1) {
    // The pointer arrays are built before the fork because allocating in the child could hang on a
    // heap lock that another thread held at that moment. They point into argv and env, so both
    // have to stay unchanged until the exec.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    std::string out, err;
    if (dir) {
        out = (*dir / "stdout.txt").string();
        err = (*dir / "stderr.txt").string();
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    // The parent gets the child's id, or -1 when the fork failed; end_server and running treat
    // anything not above zero as no process. A failed exec is not seen here: it shows up later as
    // exit status 127.
    if (pid != 0) return pid;
    // The child: only calls that are safe between fork and exec.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died between the fork and the prctl, no death signal would ever come. The
    // child then has another parent than the one noted before the fork, and leaves by itself.
    if (::getppid() != parent) ::_exit(127);
    if (dir) {
        if (::chdir(dir->c_str()) != 0) ::_exit(127);
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (o < 0 || e < 0) ::_exit(127);
        ::dup2(o, 1);
        ::dup2(e, 2);
    }
    // Reading standard input gives end of file at once, so the child cannot wait on the terminal
    // of the test run.
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) ::dup2(null, 0);
    // Without this the child would inherit the test's X connections and pipes and hold them open.
    // keep_fd is the one exception, which the X server needs for reporting its display number.
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keep_fd) ::close(fd);
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
}

// Polls for the child's end and returns its status, or nothing when the limit passes first. A
// death by signal is given as 128 plus the signal, so SIGKILL (9) reads 137. A child can be
// collected only once: a second call for the same id would wait out its whole limit.
std::optional<int> reap(pid_t pid, std::chrono::milliseconds limit) {
    std::optional<int> status;
    wait_for(
        [&] {
            int s = 0;
            if (::waitpid(pid, &s, WNOHANG) != pid) return false;
            status = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
            return true;
        },
        limit);
    return status;
}

// Prefers the UTF-8 title and falls back to the older WM_NAME; a window with neither gives an
// empty string.
std::string window_title(::Display* d, ::Window w) {
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    const Atom net_name = XInternAtom(d, "_NET_WM_NAME", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // The length is counted in 32-bit units, so 1024 reads at most 4096 bytes of title. A missing
    // property still returns Success but leaves data null, which leads to the fallback below.
    if (XGetWindowProperty(d, w, net_name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
        data) {
        title.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
        return title;
    }
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

std::optional<unsigned long> window_pid(::Display* d, ::Window w) {
    const Atom pid_atom = XInternAtom(d, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<unsigned long> pid;
    if (XGetWindowProperty(d, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        // Xlib hands out format 32 items as C longs, eight bytes each on 64-bit Linux, hence the
        // read through unsigned long and not a 32-bit type.
        if (count == 1 && format == 32) pid = *reinterpret_cast<unsigned long*>(data);
        XFree(data);
    }
    return pid;
}

// Ends an X server: asks, then kills it when it lingers.
void end_server(pid_t server) {
    // Also guards the kill below: an id of 0 or -1 would signal a whole group of processes instead
    // of one.
    if (server <= 0) return;
    ::kill(server, SIGTERM);
    if (!reap(server, 10s)) {
        ::kill(server, SIGKILL);
        ::waitpid(server, nullptr, 0);
    }
}

// X errors (a window that vanished between two calls) are expected here.
int ignore_x_errors(::Display*, XErrorEvent*) { return 0; }

// Makes a folder name from a test name: "A/B.c" in process 42 becomes "A-B-c-42". The process id
// keeps test processes that run side by side out of each other's folders.
std::string scratch_name(std::string_view test_name) {
    std::string name(test_name);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
    return name + "-" + std::to_string(::getpid());
}

// With MESK_END_TO_END_TRACE set, each step is written to standard error
// with the time since the test began (to see where a slow road waits).
void trace(std::string_view step) {
    static const bool on = std::getenv("MESK_END_TO_END_TRACE") != nullptr;
    if (!on) return;
    // The clock starts at the first step traced in this process, and later tests in the same
    // process go on counting from there.
    static const auto start = std::chrono::steady_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::fprintf(stderr, "[%6lld ms] %.*s\n", static_cast<long long>(ms.count()), static_cast<int>(step.size()),
                 step.data());
}

}  // namespace

// The condition is tested before the deadline, so it runs at least once even with a limit of zero,
// and once more after the last pause. The limit does not interrupt a condition that itself takes
// long.
bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPoll);
    }
}

// Each channel has to be within the tolerance on its own: with a tolerance of 2, a red of 28
// matches 30 but 27 does not, however well green and blue agree.
bool near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The area is clipped to the picture, so it may reach over the edges: x = -5 with a width of 10
// looks at columns 0 to 4. An area wholly outside counts 0.
std::size_t Picture::count(const Box& area, const std::function<bool(Rgb)>& test) const {
    std::size_t n = 0;
    for (int y = std::max(area.y, 0); y < std::min(area.y + area.height, height); ++y)
        for (int x = std::max(area.x, 0); x < std::min(area.x + area.width, width); ++x) n += test(at(x, y));
    return n;
}

std::optional<Box> Picture::bounds(const Box& area, const std::function<bool(Rgb)>& test) const {
    // The box starts inside out, so the first hit sets all four sides; x1 stays -1 exactly when
    // nothing matched.
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = std::max(area.y, 0); y < std::min(area.y + area.height, height); ++y)
        for (int x = std::max(area.x, 0); x < std::min(area.x + area.width, width); ++x)
            if (test(at(x, y))) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return std::nullopt;
    // Both ends are hits themselves, hence the + 1: hits from column 3 to column 7 give a width of
    // 5, and a single pixel gives a 1 x 1 box.
    return Box{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Pictures of different sizes count as different even where the area agrees, so a resized window
// is seen as a change.
bool same_pixels(const Picture& a, const Picture& b, const Box& area) {
    if (a.width != b.width || a.height != b.height) return false;
    for (int y = std::max(area.y, 0); y < std::min(area.y + area.height, a.height); ++y)
        for (int x = std::max(area.x, 0); x < std::min(area.x + area.width, a.width); ++x)
            if (!(a.at(x, y) == b.at(x, y))) return false;
    return true;
}

// Errors in encoding and writing are dropped, so a caller cannot tell from this whether the file
// exists.
void Picture::save(const std::filesystem::path& path) const {
    std::vector<std::uint8_t> rgba;
    rgba.reserve(pixels.size() * 4);
    for (const Rgb& p : pixels) rgba.insert(rgba.end(), {p.r, p.g, p.b, 255});
    if (auto png = io::encode_picture(rgba.data(), static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                                      io::ImageFormat::Png))
        (void)files::atomic_write(path, std::span<const std::uint8_t>(*png));
}

void write_png(const std::filesystem::path& path, std::uint32_t w, std::uint32_t h, Rgb colour) {
    write_png(path, w, h, [colour](std::uint32_t, std::uint32_t) { return colour; });
}

// Asks for the colours row by row from the top and writes them opaque. A failed ASSERT returns
// from this function only: the test is marked as failed, but its caller carries on.
void write_png(const std::filesystem::path& path, std::uint32_t w, std::uint32_t h,
               const std::function<Rgb(std::uint32_t x, std::uint32_t y)>& at) {
    std::vector<std::uint8_t> rgba;
    rgba.reserve(std::size_t(w) * h * 4);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const Rgb c = at(x, y);
            rgba.insert(rgba.end(), {c.r, c.g, c.b, 255});
        }
    auto png = io::encode_picture(rgba.data(), w, h, io::ImageFormat::Png);
    ASSERT_TRUE(png);
    ASSERT_TRUE(files::atomic_write(path, std::span<const std::uint8_t>(*png)));
}

// --- the X server ---------------------------------------------------------

Display::Display() {
    trace("starting the X server");
    const char* server = "/usr/bin/Xvfb";
    if (::access(server, X_OK) != 0) throw Stopped("Xvfb is missing (scripts/install-deps installs it)");
    int fds[2];
    if (::pipe(fds) != 0) throw Stopped("no pipe for the X server's display number");
    // A screen larger than the window, so file dialogs can sit beside it;
    // the server picks a free display number and writes it to the pipe.
    server_ = spawn({server, "-displayfd", std::to_string(fds[1]), "-screen", "0", "2560x1600x24", "+extension", "GLX",
                     "+render", "-noreset", "-nolisten", "tcp"},
                    {"PATH=/usr/bin:/bin"}, std::nullopt, fds[1]);
    ::close(fds[1]);
    // With this process's copy of the write end closed, a server that dies early ends the read
    // below with 0 bytes, instead of leaving the loop to run out its deadline.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    // The number may arrive in pieces, so it counts as complete only with its newline: "99\n"
    // becomes display ":99".
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        // A time-out goes round again, so the deadline is looked at about every 100 ms.
        if (::poll(&p, 1, 100) <= 0) continue;
        char buf[32];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    // The destructor does not run for a constructor that throws.
    const auto give_up = [&](const std::string& why) {
        if (x_) XCloseDisplay(x(x_));
        end_server(server_);
        throw Stopped(why);
    };
    if (number.find('\n') == std::string::npos) give_up("the X server gave no display number");
    name_ = ":" + number.substr(0, number.find('\n'));
    x_ = XOpenDisplay(name_.c_str());
    if (!x_) give_up("cannot connect to the X server " + name_);
    trace("the X server is up");
    // Xlib's default handler ends the process on an X error. This one holds for every connection
    // in the process, so failed requests show only in the return values of the calls.
    XSetErrorHandler(ignore_x_errors);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(x(x_), &event, &error, &major, &minor)) give_up("the X server lacks XTest");
}

// The connection is closed before the server ends, because Xlib exits the whole process when it
// uses a connection whose server has gone.
Display::~Display() {
    if (x_) XCloseDisplay(x(x_));
    end_server(server_);
}

// --- the program ----------------------------------------------------------

Mesk::Mesk(Display& display, std::string_view test_name, Options options) : display_(display) {
    home_ = std::filesystem::path(MESK_END_TO_END_HOME) / scratch_name(test_name);
    std::filesystem::remove_all(home_);
    for (const char* sub : {"config", "data", "cache", "runtime"}) std::filesystem::create_directories(home_ / sub);
    std::filesystem::permissions(home_ / "runtime", std::filesystem::perms::owner_all);
    // Runs after the folders exist and before the program starts, so it can put settings and
    // pictures where the program will look for them.
    if (options.prepare) options.prepare(home_);

    std::vector<std::string> env;
    // The surrounding environment, without what would lead the program to
    // another display, another home or a desktop's own file dialogs.
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        const std::string_view key = entry.substr(0, entry.find('='));
        static constexpr std::string_view kDropped[] = {
            "DISPLAY", "WAYLAND_DISPLAY", "HOME", "QT_QPA_PLATFORM", "QT_QPA_PLATFORMTHEME", "XDG_CURRENT_DESKTOP",
            "DESKTOP_SESSION", "MESK_LOG", "XAUTHORITY"};
        // The XDG_ variables go as a group; the four the program needs are set again below,
        // pointing into the scratch home.
        if (std::ranges::find(kDropped, key) != std::end(kDropped) || key.starts_with("XDG_")) continue;
        env.emplace_back(entry);
    }
    env.push_back("DISPLAY=" + display.name());
    env.push_back("HOME=" + home_.string());
    env.push_back("XDG_CONFIG_HOME=" + (home_ / "config").string());
    env.push_back("XDG_DATA_HOME=" + (home_ / "data").string());
    env.push_back("XDG_CACHE_HOME=" + (home_ / "cache").string());
    env.push_back("XDG_RUNTIME_DIR=" + (home_ / "runtime").string());
    env.push_back("MESK_LOG=" + options.log);
    env.insert(env.end(), options.environment.begin(), options.environment.end());
    std::vector<std::string> argv{options.program.empty() ? std::string(MESK_GUI_BINARY) : options.program.string()};
    argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
    // The scratch home is also the working directory and receives stderr.txt, which log() reads.
    pid_ = spawn(argv, env, home_);
    trace("the program started");

    // The destructor does not run for a constructor that throws.
    try {
        std::optional<Window> found;
        // A program that ended shows no window: stop waiting at once.
        wait_for([&] {
            // Returning true only ends the wait; found stays empty, and the code below reports the
            // exit status.
            if (!running()) return true;
            for (const Window& w : windows())
                if (w.title.starts_with("MESK")) found = w;
            return found.has_value();
        });
        if (!found) {
            const std::string how =
                exit_status_ ? "the program ended with status " + std::to_string(*exit_status_) : "the program runs on";
            throw Stopped("the main window never appeared (" + how + "); log:\n" + log());
        }
        // Has to come before wait_picture, which captures main_. The frame noted here is also what
        // move() adds to its points.
        main_ = *found;
        trace("the main window is mapped");
        // The editor is drawn once the title bar's mark shows in the accent colour.
        wait_picture(
            [](const Picture& p) { return p.count({0, 0, 28, 28}, [](Rgb c) { return c.b > 170 && c.r < 120; }) > 10; },
            "the editor's first frame");
    } catch (...) {
        // Ended as a failure, so that the folder with the log outlives the exception.
        end(true);
        throw;
    }
    trace("the editor is drawn");
    // Fake keys go to whichever window has the input focus, so it is set before the test sends its
    // first one.
    focus(main_);
}

// While a Stopped unwinds the test it is not yet counted as a failure.
Mesk::~Mesk() { end(::testing::Test::HasFailure() || std::uncaught_exceptions() > 0); }

void Mesk::end(bool failed) {
    // Once the child has been collected the system may give its id to another process, so it must
    // not be signalled any more.
    if (pid_ > 0 && !exit_status_) {
        ::kill(pid_, SIGKILL);
        reap(pid_, 10s);
    }
    // A failed test keeps its folder (log, pictures) for a look.
    if (!failed) {
        // The error_code form does not throw on a file system error, which matters because the
        // destructor comes through here.
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
    } else {
        std::fprintf(stderr, "the program's folder is kept: %s\n", home_.c_str());
    }
}

// Also collects the program once it has ended. waitpid hands out the status a single time, so it
// is kept in exit_status_ and later calls answer from there; a crash by SIGSEGV (11) is kept as
// 139.
bool Mesk::running() {
    if (exit_status_) return false;
    if (pid_ <= 0) return false;
    int s = 0;
    if (::waitpid(pid_, &s, WNOHANG) == pid_) {
        exit_status_ = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
        return false;
    }
    return true;
}

// Gives nothing when the program still runs at the limit. After the end, further calls return the
// same status at once.
std::optional<int> Mesk::wait_exit(std::chrono::milliseconds limit) {
    wait_for([&] { return !running(); }, limit);
    return exit_status_;
}

std::string Mesk::log() const { return files::read_text_file(home_ / "stderr.txt", 16 << 20).value_or(""); }

// Lists the program's visible windows in stacking order, lowest first. Only direct children of the
// root are looked at, so their positions are screen coordinates.
std::vector<Window> Mesk::windows() {
    std::vector<Window> out;
    ::Display* d = x(display_.connection());
    if (!d) return out;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return out;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a{};
        // A window may vanish after the query; its attributes then cannot be read and it is passed
        // over.
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
        const auto pid = window_pid(d, children[i]);
        if (!pid || *pid != static_cast<unsigned long>(pid_)) continue;
        out.push_back({children[i], window_title(d, children[i]), Box{a.x, a.y, a.width, a.height}});
    }
    if (children) XFree(children);
    return out;
}

std::optional<Window> Mesk::window_titled(std::string_view title) {
    for (Window& w : windows())
        if (w.title == title) return w;
    return std::nullopt;
}

Window Mesk::wait_window_titled(std::string_view title) {
    std::optional<Window> found;
    if (!wait_for([&] { return (found = window_titled(title)).has_value(); })) {
        std::string titles;
        for (const Window& w : windows()) titles += " \"" + w.title + "\"";
        throw Stopped("no window \"" + std::string(title) + "\" appeared; windows:" + titles);
    }
    return *found;
}

// A hidden window counts as gone too, since windows() lists only those on view.
bool Mesk::window_gone(unsigned long id) {
    return std::ranges::none_of(windows(), [&](const Window& w) { return w.id == id; });
}

Picture Mesk::capture() { return capture(main_); }

// Gives an empty picture when the window cannot be read, so callers check for pixels before they
// look at any.
Picture Mesk::capture(const Window& window) {
    Picture pic;
    ::Display* d = x(display_.connection());
    XWindowAttributes a{};
    if (!d || !window.id || !XGetWindowAttributes(d, window.id, &a)) return pic;
    // X refuses this request for a window that is not viewable or lies partly off the screen, and
    // the result is then null.
    XImage* image = XGetImage(d, window.id, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                              AllPlanes, ZPixmap);
    if (!image) return pic;
    pic.width = a.width;
    pic.height = a.height;
    pic.pixels.resize(static_cast<std::size_t>(a.width) * a.height);
    const auto channel = [](unsigned long value, unsigned long mask) {
        // A zero mask has no lowest bit to find, so it is answered before the count of trailing
        // zeros, which is undefined for 0.
        if (!mask) return std::uint8_t{0};
        const int shift = __builtin_ctzl(mask);
        // Scales a channel of any depth to 0..255. With mask 0xFF0000 the value 0x1E3CDC gives 30
        // * 255 / 255 = 30; a full five-bit channel gives 31 * 255 / 31 = 255.
        return static_cast<std::uint8_t>(((value & mask) >> shift) * 255 / (mask >> shift));
    };
    for (int yy = 0; yy < a.height; ++yy)
        for (int xx = 0; xx < a.width; ++xx) {
            const unsigned long v = XGetPixel(image, xx, yy);
            pic.pixels[static_cast<std::size_t>(yy) * a.width + xx] =
                Rgb{channel(v, image->red_mask), channel(v, image->green_mask), channel(v, image->blue_mask)};
        }
    XDestroyImage(image);
    return pic;
}

// Returns the very picture that passed the test, so a caller can measure in it without another
// capture that might show something else.
Picture Mesk::wait_picture(const std::function<bool(const Picture&)>& test, std::string_view what,
                           std::chrono::milliseconds limit) {
    Picture last;
    bool held = false;
    // An ended program shows nothing more: stop waiting at once. A window
    // that cannot be read (gone meanwhile) gives no picture to test.
    wait_for(
        [&] {
            if (!running()) return true;
            Picture now = capture();
            if (now.pixels.empty()) return false;
            // Kept even when the test fails, so the error can save the last readable state of the
            // window.
            last = std::move(now);
            return held = test(last);
        },
        limit);
    if (held) {
        trace(what);
        return last;
    }
    std::string name(what);
    std::ranges::replace_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '-');
    const auto kept = home_ / ("failed-" + name + ".png");
    last.save(kept);
    throw Stopped("waited in vain for " + std::string(what) + (running() ? "" : " (the program has ended)") +
                  "; the window is kept in " + kept.string() + "\nlog:\n" + log());
}

// Waits until the X server has handled all requests so far; the program may not have reacted to
// them yet.
void Mesk::sync() { XSync(x(display_.connection()), False); }

// Takes points relative to the main window, also while a dialog is open: with the frame at (10,
// 20), point (5, 5) lands at (15, 25) on the screen.
void Mesk::move(Point p) {
    ::Display* d = x(display_.connection());
    XTestFakeMotionEvent(d, DefaultScreen(d), main_.frame.x + p.x, main_.frame.y + p.y, CurrentTime);
    sync();
}

void Mesk::click(Point p, int button) {
    ::Display* d = x(display_.connection());
    move(p);
    XTestFakeButtonEvent(d, static_cast<unsigned>(button), True, CurrentTime);
    XTestFakeButtonEvent(d, static_cast<unsigned>(button), False, CurrentTime);
    sync();
}

void Mesk::drag(Point from, Point to, int steps) {
    ::Display* d = x(display_.connection());
    move(from);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    sync();
    // The last step lands exactly on the target, whatever the rounding before it: from 0 to 100 in
    // 8 steps gives 12, 25, 37 and so on up to 100.
    for (int i = 1; i <= steps; ++i)
        move({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    sync();
}

// Leaves the left button down until release(), so that a test can move or look at the window in
// between.
void Mesk::press(Point p) {
    move(p);
    XTestFakeButtonEvent(x(display_.connection()), 1, True, CurrentTime);
    sync();
}

void Mesk::release() {
    XTestFakeButtonEvent(x(display_.connection()), 1, False, CurrentTime);
    sync();
}

void Mesk::key(std::string_view keysym, unsigned modifiers) {
    ::Display* d = x(display_.connection());
    const KeySym sym = XStringToKeysym(std::string(keysym).c_str());
    const KeyCode code = XKeysymToKeycode(d, sym);
    // An unknown name or a symbol missing from the keyboard is recorded as a failure without
    // ending the test, and nothing is sent.
    if (!code) {
        ADD_FAILURE() << "no key for " << keysym;
        return;
    }
    // Modifiers go down before the key and come up after it in reverse order. Shift is not added
    // by itself: "A" and "a" press the same key, so a capital needs kShift.
    std::vector<KeyCode> held;
    if (modifiers & kControl) held.push_back(XKeysymToKeycode(d, XK_Control_L));
    if (modifiers & kShift) held.push_back(XKeysymToKeycode(d, XK_Shift_L));
    if (modifiers & kAlt) held.push_back(XKeysymToKeycode(d, XK_Alt_L));
    for (KeyCode m : held) XTestFakeKeyEvent(d, m, True, CurrentTime);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    for (auto m = held.rbegin(); m != held.rend(); ++m) XTestFakeKeyEvent(d, *m, False, CurrentTime);
    sync();
}

void Mesk::key_down(std::string_view keysym) {
    ::Display* d = x(display_.connection());
    const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(std::string(keysym).c_str()));
    if (!code) {
        ADD_FAILURE() << "no key for " << keysym;
        return;
    }
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    sync();
}

void Mesk::key_up(std::string_view keysym) {
    ::Display* d = x(display_.connection());
    const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(std::string(keysym).c_str()));
    // Silent, because the key_down() for the same name has already recorded the failure.
    if (!code) return;
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    sync();
}

void Mesk::type(std::string_view text) {
    ::Display* d = x(display_.connection());
    const KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
    for (char c : text) {
        // Printable ASCII characters are their own keysyms.
        const KeySym sym = static_cast<unsigned char>(c);
        const KeyCode code = XKeysymToKeycode(d, sym);
        if (!code) {
            ADD_FAILURE() << "no key types '" << c << "'";
            return;
        }
        // The key needs Shift when its plain symbol is another one: on a US layout the key for 'D'
        // gives 'd' by itself, while '1' is typed as it is.
        const bool shifted = XkbKeycodeToKeysym(d, code, 0, 0) != sym;
        if (shifted) XTestFakeKeyEvent(d, shift, True, CurrentTime);
        XTestFakeKeyEvent(d, code, True, CurrentTime);
        XTestFakeKeyEvent(d, code, False, CurrentTime);
        if (shifted) XTestFakeKeyEvent(d, shift, False, CurrentTime);
    }
    sync();
}

void Mesk::focus(const Window& window) {
    // Should the window vanish, the focus falls back to whatever window the pointer is over.
    XSetInputFocus(x(display_.connection()), window.id, RevertToPointerRoot, CurrentTime);
    sync();
}

// The frame inside the given Window is not updated and goes on telling the old position.
void Mesk::move_window(const Window& window, Point to) {
    XMoveWindow(x(display_.connection()), window.id, to.x, to.y);
    sync();
}

// Sends the message a window manager sends for its close button, so the program closes in its own
// way and may ask first, unlike the kill in end().
void Mesk::request_close(const Window& window) {
    ::Display* d = x(display_.connection());
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window.id;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window.id, False, NoEventMask, &e);
    sync();
}

// Types the path into the dialog and waits for it to close. A dialog that never appears throws,
// while one that stays open is recorded as a failure and the test goes on. The path has to consist
// of characters that type() finds on the keyboard.
void Mesk::answer_file_dialog(std::string_view title, const std::filesystem::path& path) {
    Window dialog;
    if (title.empty()) {
        // A dialog without a title of its own: the one window besides the main one.
        if (!wait_for([&] {
                for (const Window& w : windows())
                    if (w.id != main_.id) dialog = w;
                return dialog.id != 0;
            }))
            throw Stopped("no file dialog appeared");
    } else {
        dialog = wait_window_titled(title);
    }
    // Beside the main window, so the editor stays in sight.
    move_window(dialog, {main_.frame.x + main_.frame.width + 10, 0});
    focus(dialog);
    // The dialog is ready for typing once it draws its controls.
    wait_for([&] {
        const Picture p = capture(dialog);
        // Drawn means that more than 100 pixels differ from the top left one; a blank window has
        // none.
        return p.width > 0 && p.count({0, 0, p.width, p.height}, [&](Rgb c) { return !(c == p.pixels.front()); }) > 100;
    });
    // Select whatever name the dialog proposes, then type over it.
    key("a", kControl);
    type(path.string());
    key("Return");
    if (!wait_for([&] { return window_gone(dialog.id); }))
        ADD_FAILURE() << "the file dialog \"" << title << "\" stayed open after " << path;
    focus(main_);
}

// The file lies in the scratch home, which end() removes after a test that passed.
std::filesystem::path Mesk::keep_picture(std::string_view name) {
    const auto path = home_ / (std::string(name) + ".png");
    capture().save(path);
    return path;
}

}  // namespace mesk::end_to_end
