// The OpenGL window surface (QT_OPENGL=software lets the processor's
// OpenGL draw the window on the test's X server): what a frame sends to the
// X server while the window rests with a selection.
#include "roads.hpp"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace mesk::end_to_end {
namespace {

// The rectangles the X server reports drawn into a window (the DAMAGE
// extension, through libXdamage, whose headers the build does not need).
class DamageWatch {
public:
    DamageWatch(const std::string& display, unsigned long window) {
        x_ = XOpenDisplay(display.c_str());
        // Kept loaded: the display's close runs its hooks.
        void* lib = dlopen("libXdamage.so.1", RTLD_NOW);
        if (!x_ || !lib) return;
        using Query = Bool (*)(::Display*, int*, int*);
        using Create = XID (*)(::Display*, Drawable, int);
        auto query = reinterpret_cast<Query>(dlsym(lib, "XDamageQueryExtension"));
        auto version = reinterpret_cast<Query>(dlsym(lib, "XDamageQueryVersion"));
        auto create = reinterpret_cast<Create>(dlsym(lib, "XDamageCreate"));
        int errors = 0, major = 1, minor = 1;
        if (!query || !version || !create || !query(x_, &event_base_, &errors) || !version(x_, &major, &minor)) return;
        constexpr int kRawRectangles = 0;
        create(x_, window, kRawRectangles);
        XSync(x_, False);
        ready_ = true;
    }
    ~DamageWatch() {
        if (x_) XCloseDisplay(x_);
    }
    DamageWatch(const DamageWatch&) = delete;
    DamageWatch& operator=(const DamageWatch&) = delete;

    bool ready() const { return ready_; }

    // The rectangles drawn since the last call, in window coordinates.
    std::vector<Box> drawn() {
        std::vector<Box> out;
        while (XPending(x_)) {
            XEvent e;
            XNextEvent(x_, &e);
            if (e.type != event_base_) continue;
            const auto& n = reinterpret_cast<const Notify&>(e);
            out.push_back({n.area.x, n.area.y, n.area.width, n.area.height});
        }
        return out;
    }

private:
    // XDamageNotifyEvent.
    struct Notify {
        int type;
        unsigned long serial;
        Bool send_event;
        ::Display* display;
        Drawable drawable;
        XID damage;
        int level;
        Bool more;
        Time timestamp;
        XRectangle area;
        XRectangle geometry;
    };

    ::Display* x_ = nullptr;
    int event_base_ = 0;
    bool ready_ = false;
};

std::string describe(const Box& b) {
    std::ostringstream s;
    s << b.width << " x " << b.height << " at (" << b.x << ", " << b.y << ")";
    return s.str();
}

// The marching ants of a selection redraw a few times a second; on the
// OpenGL surface of a renderer that draws on the processor each of their
// frames must send the X server only the outline's thin band, never the
// whole window (composing and sending the whole window four times a second
// kept a core a tenth busy at rest).
TEST(EndToEndGlSurface, TheOutlineOfARestingSelectionSendsOnlyItsBand) {
    Display display;
    Mesk::Options options = picture_run(kBlue);
    options.log = "mesk_ui::runtime=info";
    options.environment.emplace_back("QT_OPENGL=software");
    Mesk mesk(display, test_name(), options);
    if (mesk.log().find("window surface: OpenGL") == std::string::npos)
        GTEST_SKIP() << "no OpenGL 3.3 context on the test's X server";
    const Box picture = find_picture(mesk, kBlue);
    // A graphics card's OpenGL swaps whole frames in step with the screen.
    if (mesk.log().find("the OpenGL window sends whole frames") != std::string::npos)
        GTEST_SKIP() << "the OpenGL renderer here presents whole frames";

    const auto light = [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; };
    mesk.key("m");
    mesk.drag({picture.x + 60, picture.y + 50}, {picture.x + picture.width - 60, picture.y + picture.height - 50});
    const Picture outlined =
        mesk.wait_picture([&](const Picture& p) { return p.count(picture, light) > 50; }, "the selection outline");
    const std::optional<Box> outline = outlined.bounds(picture, light);
    ASSERT_TRUE(outline);

    // Near the outline's edges, and thin: the outline is drawn again in
    // cells of eight picture pixels (the picture shows at 100 %), two of
    // which an edge may straddle, and a pixel around.
    constexpr int kSlack = 2 * 8 + 2;
    const auto in_band = [&](const Box& r) {
        const bool near_outline = r.x >= outline->x - kSlack && r.y >= outline->y - kSlack &&
                                  r.x + r.width <= outline->x + outline->width + kSlack &&
                                  r.y + r.height <= outline->y + outline->height + kSlack;
        return near_outline && std::min(r.width, r.height) <= kSlack;
    };
    DamageWatch watch(display.name(), mesk.main_window().id);
    ASSERT_TRUE(watch.ready()) << "the X server reports no drawing (DAMAGE)";
    // The frames of the drag may still arrive: the window has settled once a
    // run of the outline's frames comes with nothing else between them.
    constexpr int kRun = 16;
    int run = 0, seen = 0;
    std::optional<Box> last_other;
    wait_for([&] {
        for (const Box& r : watch.drawn()) {
            ++seen;
            if (in_band(r)) {
                ++run;
            } else {
                run = 0;
                last_other = r;
            }
        }
        return run >= kRun || seen >= 64;
    });
    EXPECT_GE(run, kRun) << seen << " rectangles drawn, the last one beside the outline "
                         << (last_other ? describe(*last_other) : std::string("none")) << "; the outline is "
                         << describe(*outline);
}

}  // namespace
}  // namespace mesk::end_to_end
