#pragma once
// Drives the real mesk program as a person does: each test gets a private X
// server (Xvfb), starts the built program on it with a scratch home of its
// own, sends X input events (XTest) and reads back files and the window's
// pixels. Every wait is for a condition, with a deadline; none sleeps for a
// fixed time.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace mesk::end_to_end {

using namespace std::chrono_literals;

// How long a step may take on a loaded machine (the suite at four times as
// many jobs as cores beside other work) before it counts as failed. Generous:
// a passing run never waits for it.
inline constexpr std::chrono::milliseconds kPatience = 120s;

// A step the rest of a test cannot go on without failed (no X server, no
// main window, a picture or window waited for in vain): the test stops there
// with this message, instead of acting on a window that is not there.
struct Stopped : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Polls `done` until it holds or `limit` passes; true when it held.
bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit = kPatience);

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Within `tolerance` on every channel.
bool near(Rgb a, Rgb b, int tolerance = 3);

struct Point {
    int x = 0, y = 0;
};

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    Point centre() const { return {x + width / 2, y + height / 2}; }
    bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
};

// The pixels of a window, as read from the X server.
struct Picture {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;

    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    Rgb at(Point p) const { return at(p.x, p.y); }
    // The pixels of `area` (clipped to the picture) for which `test` holds.
    std::size_t count(const Box& area, const std::function<bool(Rgb)>& test) const;
    // The smallest box holding every pixel of `area` for which `test` holds.
    std::optional<Box> bounds(const Box& area, const std::function<bool(Rgb)>& test) const;
    // Writes a PNG (for a failed test's report).
    void save(const std::filesystem::path& path) const;
};

// A top-level window of the program.
struct Window {
    unsigned long id = 0;
    std::string title;
    Box frame;  // on the screen
};

// A private X server with the XTest extension, ended with this object.
// Throws Stopped when the server cannot be started.
class Display {
public:
    Display();
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // ":N", for the DISPLAY of the programs started on it.
    const std::string& name() const { return name_; }
    void* connection() const { return x_; }

private:
    pid_t server_ = -1;
    std::string name_;
    void* x_ = nullptr;
};

// Whether two pictures agree on every pixel of `area`.
bool same_pixels(const Picture& a, const Picture& b, const Box& area);

// Modifier keys held while a key is pressed.
enum Modifier : unsigned { kNone = 0, kControl = 1, kShift = 2, kAlt = 4 };

// The mesk program on a display, in a folder of its own that is also its
// HOME, XDG folders and working directory.
class Mesk {
public:
    struct Options {
        std::vector<std::string> arguments;
        // Set before the start (the settings files, fixtures).
        std::function<void(const std::filesystem::path& home)> prepare;
        // The log filter (MESK_LOG).
        std::string log = "error";
        // More of the program's environment ("NAME=value").
        std::vector<std::string> environment;
        // Another build of the program to start (a benchmark's earlier
        // build beside this one); empty: the one built with the tests.
        std::filesystem::path program;
    };

    // Starts the program and waits until its main window shows the editor;
    // throws Stopped (the program ended) when it never does.
    Mesk(Display& display, std::string_view test_name, Options options);
    ~Mesk();
    Mesk(const Mesk&) = delete;
    Mesk& operator=(const Mesk&) = delete;

    const std::filesystem::path& home() const { return home_; }
    // The program's process (for what it costs at rest).
    pid_t pid() const { return pid_; }
    bool running();
    // Waits for the process to end; its exit status, or none at the deadline.
    std::optional<int> wait_exit(std::chrono::milliseconds limit = kPatience);
    // What the program wrote to standard error so far.
    std::string log() const;

    // The main window (title "MESK ..."), and the other top-level windows
    // of the process by their title.
    const Window& main_window() const { return main_; }
    std::optional<Window> window_titled(std::string_view title);
    // Stops the test when no such window appears.
    Window wait_window_titled(std::string_view title);
    bool window_gone(unsigned long id);

    // The main window's pixels (window coordinates).
    Picture capture();
    Picture capture(const Window& window);
    // Waits until the main window's pixels satisfy `test`; stops the test
    // (with the last picture saved beside the log) at the deadline or when
    // the program ends.
    Picture wait_picture(const std::function<bool(const Picture&)>& test, std::string_view what,
                         std::chrono::milliseconds limit = kPatience);

    // Input, in main-window coordinates.
    void move(Point p);
    void click(Point p, int button = 1);
    void drag(Point from, Point to, int steps = 12);
    // The left button alone, for a drag that waits for the window between
    // its steps (the events of one burst may reach the program together).
    void press(Point p);
    void release();
    // A key by its X keysym name ("Return", "z", "Escape"), with modifiers,
    // to the window that has the keyboard focus.
    void key(std::string_view keysym, unsigned modifiers = kNone);
    // A key held down until key_up (a modifier held through a drag).
    void key_down(std::string_view keysym);
    void key_up(std::string_view keysym);
    void type(std::string_view text);
    // Gives the keyboard focus to a window (there is no window manager).
    void focus(const Window& window);
    void move_window(const Window& window, Point to);

    // The close request a window manager sends (Alt+F4, the task bar).
    void request_close(const Window& window);

    // Types `path` into an open file dialog of that title (any title when
    // empty) and accepts it.
    void answer_file_dialog(std::string_view title, const std::filesystem::path& path);

    // Saves the main window's pixels beside the log under `name`.png and
    // gives the path (for a failure message).
    std::filesystem::path keep_picture(std::string_view name);

private:
    // Ends the program and removes its folder, or keeps it after a failure.
    void end(bool failed);
    std::vector<Window> windows();
    void sync();

    Display& display_;
    std::filesystem::path home_;
    pid_t pid_ = -1;
    std::optional<int> exit_status_;
    Window main_;
};

// Writes a w x h PNG of one colour, or of the colour `at` gives each pixel.
void write_png(const std::filesystem::path& path, std::uint32_t w, std::uint32_t h, Rgb colour);
void write_png(const std::filesystem::path& path, std::uint32_t w, std::uint32_t h,
               const std::function<Rgb(std::uint32_t x, std::uint32_t y)>& at);

// The mesk program's window layout with fresh settings (1280 x 800): where
// the controls that the tests use sit. When the default layout moves, these
// are the numbers to update (see README.md).
namespace layout {
inline constexpr Point kSearchBox{860, 14};
inline constexpr Point kCloseButton{1259, 14};
inline constexpr int kTabRowY = 70;
inline constexpr int kFirstTabX = 340;
inline constexpr Box kStatusBar{0, 772, 1280, 28};
inline constexpr Box kCanvasArea{318, 88, 718, 660};
// Add / Remove Mask: the sixth of the Layers panel's bottom buttons, which
// stand in one row of 24 px steps (New Layer at 1055).
inline constexpr Point kMaskButton{1175, 755};
// The Layers panel's opacity slider: its row, and its track from left to right.
inline constexpr int kLayerOpacityY = 438;
inline constexpr int kLayerOpacityLeft = 1050;
inline constexpr int kLayerOpacityRight = 1245;
// The tool sidebar's buttons stand two in a row, one per tool group in the
// sidebar's order (Move, Vector Select, Rect Selection, Lasso, ...): the
// middle of the `index`th.
inline constexpr Point tool_button(int index) { return {17 + 35 * (index % 2), 73 + index / 2 * 291 / 10}; }
// Where the sidebar and the Tool Settings heading show which tool is picked.
inline constexpr Box kToolSidebar{0, 58, 72, 320};
inline constexpr Box kToolSettingsHeading{78, 362, 225, 22};
}  // namespace layout

}  // namespace mesk::end_to_end
