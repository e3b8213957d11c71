#include <mesk/ui/button.hpp>
#include <mesk/ui/clipboard.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/file_dialog.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/runtime.hpp>
#include <mesk/ui/shader.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/stack.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/text_input.hpp>

#include <gtest/gtest.h>

#include "../src/qt_renderer.hpp"

#include <QApplication>
#include <QFileDialog>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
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

struct App {
    struct Tick {};
    struct Add { int n; };
    struct SetTimers { bool fast; bool slow; };
    struct Typed { std::string value; };
    struct KeySeen { bool captured; };
    struct Start { Task task; };
    struct Shot { WindowScreenshot image; };
    struct Hold { bool held; };
    struct Moved { float x; };
    using Message = std::variant<Tick, Add, SetTimers, Typed, KeySeen, Start, Shot, Hold, Moved>;

    int ticks = 0;
    std::vector<int> added;
    bool fast = true;
    bool slow = false;
    std::string value;
    std::vector<bool> keys;
    int views = 0;
    std::optional<WindowScreenshot> shot;
    bool held = false;
    std::vector<float> held_moves;

    Task update(Message m) {
        return std::visit(
            [&](auto& msg) -> Task {
                using T = std::decay_t<decltype(msg)>;
                if constexpr (std::is_same_v<T, Tick>) ++ticks;
                else if constexpr (std::is_same_v<T, Add>) added.push_back(msg.n);
                else if constexpr (std::is_same_v<T, SetTimers>) { fast = msg.fast; slow = msg.slow; }
                else if constexpr (std::is_same_v<T, Typed>) value = msg.value;
                else if constexpr (std::is_same_v<T, KeySeen>) keys.push_back(msg.captured);
                else if constexpr (std::is_same_v<T, Start>) return std::move(msg.task);
                else if constexpr (std::is_same_v<T, Shot>) shot = std::move(msg.image);
                else if constexpr (std::is_same_v<T, Hold>) held = msg.held;
                else if constexpr (std::is_same_v<T, Moved>) held_moves.push_back(msg.x);
                return Task::none();
            },
            m);
    }
    Element view() const {
        ++const_cast<App*>(this)->views;
        return column(container(Space(Length::fixed(100), Length::fixed(50)))
                          .style(BoxStyle{std::nullopt, Color::rgb(1, 0, 0), {}, {}}),
                      text_input("", value).id(WidgetId("name")).on_input([](std::string s) { return Message(Typed{s}); }));
    }
    Subscription subscription() const {
        std::vector<Subscription> subs;
        if (fast) subs.push_back(Subscription::every(5ms, Message(Tick{})));
        if (slow) subs.push_back(Subscription::every(1h, Message(Tick{})));
        subs.push_back(Subscription::listen("keys", [](const Event& e, Status s) -> std::optional<Message> {
            if (event_as<mouse::ButtonPressed>(e)) return Message(Hold{true});
            if (event_as<mouse::ButtonReleased>(e)) return Message(Hold{false});
            if (!event_as<keyboard::KeyPressed>(e)) return std::nullopt;
            return Message(KeySeen{s == Status::Captured});
        }));
        // Like a drag: pointer moves are taken only while the button is held.
        if (held)
            subs.push_back(Subscription::listen("held", [](const Event& e, Status) -> std::optional<Message> {
                if (auto* m = event_as<mouse::CursorMoved>(e)) return Message(Moved{m->position.x});
                return std::nullopt;
            }));
        return Subscription::batch(std::move(subs));
    }
};

struct Fixture : ::testing::Test {
    App app;
    ProgramAdapter<App> program{app};
    Runtime runtime{program, window_settings({300, 200}, true)};

    void send(App::Message m) { runtime.push_message(Msg(std::move(m))); }
};

using RuntimeTest = Fixture;

TEST_F(RuntimeTest, SubscriptionsAreDiffedByIdentity) {
    EXPECT_EQ(runtime.subscription_identities(), (std::vector<std::string>{"every:5:", "listen:keys"}));
    ASSERT_TRUE(runtime.wait_until([&] { return app.ticks >= 3; }, 30000ms));

    send(App::SetTimers{false, true});
    runtime.process();
    EXPECT_EQ(runtime.subscription_identities(), (std::vector<std::string>{"every:3600000:", "listen:keys"}));
    int ticks = app.ticks;
    runtime.wait_until([] { return false; }, 60ms);
    EXPECT_EQ(app.ticks, ticks);  // the 5 ms timer stopped, the hourly one has not fired yet

    send(App::SetTimers{false, false});
    runtime.process();
    EXPECT_EQ(runtime.subscription_identities(), (std::vector<std::string>{"listen:keys"}));
}

// Two timers of the same pace: a plain one, and one that asks first whether
// there is news.
struct AskingApp {
    using Message = std::variant<int>;  // 1 from the plain timer, 2 from the asking one
    std::shared_ptr<bool> news = std::make_shared<bool>(false);
    int plain = 0;
    int asked = 0;

    Task update(Message m) {
        ++(std::get<int>(m) == 1 ? plain : asked);
        return Task::none();
    }
    Element view() const { return Space(Length::fixed(10), Length::fixed(10)); }
    Subscription subscription() const {
        return Subscription::batch(
            {Subscription::every(5ms, Message(1), "plain"),
             Subscription::every_if_changed(5ms, [news = news] { return *news; }, Message(2), "asking")});
    }
};

TEST(RuntimeTimers, ATimerThatAsksFirstSendsOnlyWhileThereIsNews) {
    AskingApp app;
    ProgramAdapter<AskingApp> program(app);
    Runtime runtime(program, window_settings({100, 100}, true));
    ASSERT_TRUE(runtime.wait_until([&] { return app.plain >= 5; }, 30000ms));
    EXPECT_EQ(app.asked, 0);
    *app.news = true;
    ASSERT_TRUE(runtime.wait_until([&] { return app.asked >= 2; }, 30000ms));
    *app.news = false;
    // Ticks already sent may still come: the count settles, then stays.
    int plain = app.plain;
    ASSERT_TRUE(runtime.wait_until([&] { return app.plain >= plain + 3; }, 30000ms));
    const int asked = app.asked;
    plain = app.plain;
    ASSERT_TRUE(runtime.wait_until([&] { return app.plain >= plain + 5; }, 30000ms));
    EXPECT_EQ(app.asked, asked);
}

TEST_F(RuntimeTest, ReadyAndBatchedMessagesRunInOrderAndDelayedOnesLater) {
    send(App::SetTimers{false, false});
    send(App::Start{Task::batch({Task::done(App::Message(App::Add{1})), Task::delayed(30ms, App::Message(App::Add{100})),
                                 Task::done(App::Message(App::Add{2}))})});
    runtime.process();
    EXPECT_EQ(app.added, (std::vector<int>{1, 2}));
    ASSERT_TRUE(runtime.wait_until([&] { return app.added.size() == 3; }, 30000ms));
    EXPECT_EQ(app.added.back(), 100);
}

TEST_F(RuntimeTest, WorkRunsOffTheMainThreadAndStreamsStopWhenAborted) {
    send(App::SetTimers{false, false});
    auto main_thread = std::this_thread::get_id();
    send(App::Start{Task::perform([main_thread] { return App::Message(App::Add{std::this_thread::get_id() == main_thread ? -1 : 7}); })});
    runtime.process();
    ASSERT_TRUE(runtime.wait_until([&] { return !app.added.empty(); }, 30000ms));
    EXPECT_EQ(app.added, (std::vector<int>{7}));

    app.added.clear();
    auto [task, handle] = Task::stream([](StreamSender& s) {
                              for (int i = 0; i < 1000 && !s.is_aborted(); ++i) {
                                  s.send(Msg(App::Message(App::Add{i})));
                                  std::this_thread::sleep_for(2ms);
                              }
                          }).abortable();
    send(App::Start{std::move(task)});
    runtime.process();
    ASSERT_TRUE(runtime.wait_until([&] { return app.added.size() >= 3; }, 30000ms));
    handle.abort();
    runtime.process();  // what arrived before the abort; nothing is delivered after it
    std::size_t n = app.added.size();
    runtime.wait_until([] { return false; }, 50ms);
    EXPECT_EQ(app.added.size(), n);
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(app.added[i], static_cast<int>(i));  // in order
}

TEST_F(RuntimeTest, ClipboardTasksRunOnTheMainThreadAndCarryOn) {
    send(App::SetTimers{false, false});
    runtime.process();
    auto main_thread = std::this_thread::get_id();
    const std::vector<std::uint8_t> px{1, 2, 3, 4, 5, 6, 7, 8};
    // Write an image, read it back, then hand the size to a worker that answers.
    send(App::Start{Task::clipboard([px, main_thread](Clipboard& c) {
        const bool on_main = std::this_thread::get_id() == main_thread;
        auto written = c.write_image(px, 2, 1);
        auto read = c.read_image();
        const int size = on_main && written && read && read->bytes == px ? int(read->bytes.size()) : -1;
        return Task::batch({Task::done(App::Message(App::Add{size})), Task::perform([size, main_thread] {
                                return App::Message(App::Add{std::this_thread::get_id() != main_thread ? size * 10 : -1});
                            })});
    })});
    runtime.process();
    ASSERT_TRUE(runtime.wait_until([&] { return app.added.size() == 2; }, 30000ms));
    EXPECT_EQ(app.added, (std::vector<int>{8, 80}));
    EXPECT_EQ(runtime.clipboard().read_image()->width, 2u);

    // An aborted clipboard task neither runs nor carries on.
    app.added.clear();
    auto [task, handle] = Task::clipboard([](Clipboard&) { return Task::done(App::Message(App::Add{1})); }).abortable();
    handle.abort();
    send(App::Start{std::move(task)});
    runtime.process();
    runtime.wait_until([] { return false; }, 20ms);
    EXPECT_TRUE(app.added.empty());
}

TEST_F(RuntimeTest, FileDialogTasksAnswerOnceFromTheScriptOrAsCancelled) {
    send(App::SetTimers{false, false});
    runtime.process();
    FileDialogRequest request;
    request.kind = FileDialogKind::SaveFile;
    request.title = "Save As";
    request.filters = {{"PNG", {"png"}}, {"JPEG", {"jpg", "jpeg"}}};
    request.file_name = "cat";
    auto to_add = [](std::optional<std::filesystem::path> p) {
        return App::Message(App::Add{p ? int(p->string().size()) : -1});
    };
    // Without a script a headless runtime answers as a dialog closed without a choice.
    send(App::Start{file_dialog(request, to_add)});
    runtime.process();
    ASSERT_TRUE(runtime.wait_until([&] { return app.added.size() == 1; }, 30000ms));
    EXPECT_EQ(app.added.back(), -1);

    std::vector<FileDialogRequest> seen;
    runtime.set_file_dialog_script([&](const FileDialogRequest& r) {
        seen.push_back(r);
        return FileDialogAnswer{std::filesystem::path("/tmp/cat.png")};
    });
    send(App::Start{file_dialog(request, to_add)});
    runtime.process();
    ASSERT_TRUE(runtime.wait_until([&] { return app.added.size() == 2; }, 30000ms));
    EXPECT_EQ(app.added.back(), 12);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, "Save As");
    EXPECT_EQ(seen[0].filters, request.filters);
    EXPECT_EQ(seen[0].file_name, "cat");

    // An aborted dialog task yields nothing.
    auto [task, handle] = file_dialog(request, to_add).abortable();
    handle.abort();
    send(App::Start{std::move(task)});
    runtime.process();
    runtime.wait_until([] { return false; }, 20ms);
    EXPECT_EQ(app.added.size(), 2u);
}

TEST(FileDialog, TestsReadTheRequestAndAnswerIt) {
    FileDialogRequest request;
    request.filters = {{"JPEG", {"jpg", "jpeg"}}};
    Task task = Task::batch({Task::none(), file_dialog(request, [](std::optional<std::filesystem::path> p) {
                                 return App::Message(App::Typed{p ? p->string() : "none"});
                             })});
    ASSERT_NE(file_dialog_request(task), nullptr);
    EXPECT_EQ(file_dialog_request(task)->filters[0].name, "JPEG");
    auto answered = answer_file_dialog(task, std::filesystem::path("a.jpg"));
    ASSERT_TRUE(answered);
    EXPECT_EQ(std::get<App::Typed>(*answered->as<App::Message>()).value, "a.jpg");
    EXPECT_EQ(std::get<App::Typed>(*answer_file_dialog(task, std::nullopt)->as<App::Message>()).value, "none");
    EXPECT_EQ(file_dialog_request(Task::done(App::Message(App::Add{1}))), nullptr);
    EXPECT_FALSE(answer_file_dialog(Task::none(), std::nullopt));

    EXPECT_EQ(qt_name_filter({"JPEG", {"jpg", "jpeg"}}), "JPEG (*.jpg *.jpeg)");
    EXPECT_EQ(qt_name_filter({"Any", {}}), "Any (*)");
}

TEST(MemoryClipboard, HoldsOneContentAndChecksImageSizes) {
    MemoryClipboard c;
    EXPECT_EQ(c.read_image().error(), "the clipboard holds no image");
    c.write("text");
    ASSERT_TRUE(c.write_image(std::vector<std::uint8_t>(4 * 3 * 4, 9), 4, 3));
    EXPECT_EQ(c.read(), "");  // the image replaced the text
    EXPECT_EQ(c.read_image()->bytes.size(), 48u);
    c.write("again");
    EXPECT_FALSE(c.read_image());
    EXPECT_EQ(c.write_image(std::vector<std::uint8_t>(47), 4, 3).error(), "an image of 4x3 needs 48 bytes, not 47");
    EXPECT_EQ(c.write_image({}, 0, 3).error(), "no image of 0x3");
    EXPECT_FALSE(c.write_image(std::vector<std::uint8_t>(8), 0x80000000u, 0x80000000u));
    EXPECT_EQ(c.read(), "again");  // failed writes change nothing
}

TEST_F(RuntimeTest, FocusByIdAndListenersSeeCaptureStatus) {
    send(App::SetTimers{false, false});
    runtime.process();
    runtime.push_event(keyboard::KeyPressed{Key::from_character("a"), {}, "a", false});
    runtime.process();
    send(App::Start{widget_ops::focus("name")});
    runtime.process();
    runtime.push_event(keyboard::KeyPressed{Key::from_character("b"), {}, "b", false});
    runtime.process();
    EXPECT_EQ(app.value, "b");
    EXPECT_EQ(app.keys, (std::vector<bool>{false, true}));
}

// The events of one batch after a press or a release meet the listeners that
// the press or release left: a drag takes the moves that came with its press,
// and none after its release.
TEST_F(RuntimeTest, EventsAfterAPressInTheSameBatchMeetTheStateItLeft) {
    send(App::SetTimers{false, false});
    runtime.process();
    runtime.push_event(mouse::CursorMoved{Point{5, 5}});
    runtime.push_event(mouse::ButtonPressed{MouseButton::Left, std::chrono::steady_clock::now()});
    runtime.push_event(mouse::CursorMoved{Point{10, 5}});
    runtime.push_event(mouse::CursorMoved{Point{20, 5}});
    runtime.push_event(mouse::ButtonReleased{MouseButton::Left});
    runtime.push_event(mouse::CursorMoved{Point{30, 5}});
    runtime.process();
    EXPECT_EQ(app.held_moves, (std::vector<float>{10, 20}));
    EXPECT_FALSE(app.held);
    EXPECT_EQ(runtime.subscription_identities(), (std::vector<std::string>{"listen:keys"}));
}

TEST_F(RuntimeTest, OneBatchUpdatesEachMessageAndRebuildsTheViewOnce) {
    send(App::SetTimers{false, false});
    runtime.process();
    int views = app.views;
    send(App::Add{1});
    send(App::Add{2});
    send(App::Add{3});
    runtime.process();
    EXPECT_EQ(app.added, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(app.views, views + 1);
}

TEST_F(RuntimeTest, FrameRendersOffscreen) {
    send(App::SetTimers{false, false});
    runtime.process();
    RgbaImage img = runtime.render();
    ASSERT_EQ(img.width, 300u);
    ASSERT_EQ(img.height, 200u);
    auto red = img.at(50, 25);
    EXPECT_EQ(red[0], 255);
    EXPECT_EQ(red[1], 0);
    EXPECT_EQ(red[2], 0);
    auto bg = img.at(250, 150);  // window background
    EXPECT_EQ(bg[0], 28);
    EXPECT_EQ(bg[1], 28);
    // The text input's border is drawn just below the red box.
    auto border = img.at(150, 50);
    EXPECT_NE(border, bg);
}

TEST(RuntimeWindow, SoftwareWindowPaintsAndTakesScreenshots) {
    App app;
    app.fast = false;
    ProgramAdapter<App> program(app);
    Runtime runtime(program, window_settings({300, 200}, false));
    ASSERT_TRUE(runtime.has_window());
    EXPECT_FALSE(runtime.uses_opengl());  // the offscreen platform has no OpenGL
    runtime.show();
    runtime.push_message(Msg(App::Message(App::Start{window_ops::screenshot([](WindowScreenshot s) {
        return App::Message(App::Shot{std::move(s)});
    })})));
    ASSERT_TRUE(runtime.wait_until([&] { return app.shot.has_value(); }, 30000ms));
    ASSERT_GE(app.shot->width, 300u);
    std::size_t i = (static_cast<std::size_t>(25 * app.shot->scale) * app.shot->width + static_cast<std::size_t>(50 * app.shot->scale)) * 4;
    EXPECT_EQ(app.shot->rgba[i], 255);
    EXPECT_EQ(app.shot->rgba[i + 1], 0);
    runtime.push_message(Msg(App::Message(App::Start{window_ops::close()})));
    runtime.process();
}

// A primitive whose software path notes the part of its picture each call
// is asked to work out.
class NotingPrimitive final : public Primitive {
public:
    explicit NotingPrimitive(std::shared_ptr<std::vector<PhysicalRect>> asked) : asked_(std::move(asked)) {}
    void render(GpuContext&, PrimitiveStorage&, const PhysicalRect&) override {}
    void render_software(SoftwareTarget& t, PrimitiveStorage&, const Rect&) override { asked_->push_back(t.visible); }

private:
    std::shared_ptr<std::vector<PhysicalRect>> asked_;
};

struct NotingProgram {
    std::shared_ptr<std::vector<PhysicalRect>> asked;
    struct State {};
    std::shared_ptr<Primitive> draw(const State&, Cursor, const Rect&) const {
        return std::make_shared<NotingPrimitive>(asked);
    }
    std::pair<Status, std::optional<int>> update(State&, const Event&, const Rect&, Cursor) const {
        return {Status::Ignored, std::nullopt};
    }
};

// A canvas that fills the window, with a thin frame of it drawn again and
// again, as a moving outline asks.
struct FrameApp {
    using Message = std::variant<std::monostate>;
    std::shared_ptr<std::vector<PhysicalRect>> asked = std::make_shared<std::vector<PhysicalRect>>();
    std::vector<Rect> band{{40, 30, 200, 4}, {40, 126, 200, 4}, {40, 34, 4, 92}, {236, 34, 4, 92}};

    Task update(Message) { return Task::none(); }
    Element view() const { return shader(NotingProgram{asked}).width(Length::fill()).height(Length::fill()); }
    Subscription subscription() const { return Subscription::repaint_every(5ms, band, "frame"); }
};

// The software surface works out only the rectangles a repaint asks for,
// each on its own, not the box around them.
TEST(RuntimeWindow, ARepaintOfAFrameWorksOutOnlyTheFrame) {
    FrameApp app;
    ProgramAdapter<FrameApp> program(app);
    Runtime runtime(program, window_settings({300, 200}, false));
    ASSERT_FALSE(runtime.uses_opengl());
    runtime.show();
    // The first frame draws the whole window; the repaints that follow draw
    // only the frame.
    // (Start-up events may bring another whole frame: a few repaints are let
    // pass first.)
    ASSERT_TRUE(runtime.wait_until([&] { return !app.asked->empty(); }, 30000ms));
    for (int round = 0; round < 2; ++round) {
        app.asked->clear();
        ASSERT_TRUE(runtime.wait_until([&] { return app.asked->size() >= 8; }, 30000ms));
    }
    const auto near_band = [&](const PhysicalRect& r) {
        // A pixel of margin on each side.
        return std::any_of(app.band.begin(), app.band.end(), [&](const Rect& b) {
            return r.x >= b.x - 2 && r.y >= b.y - 2 && r.x + r.width <= b.x + b.width + 2 &&
                   r.y + r.height <= b.y + b.height + 2;
        });
    };
    for (const PhysicalRect& r : *app.asked) {
        EXPECT_GT(r.width, 0);
        EXPECT_GT(r.height, 0);
        EXPECT_TRUE(near_band(r)) << r.x << "," << r.y << " " << r.width << "x" << r.height;
    }
}

// A picture of one opaque colour.
class FillPrimitive final : public Primitive {
public:
    void render(GpuContext&, PrimitiveStorage&, const PhysicalRect&) override {}
    void render_software(SoftwareTarget& t, PrimitiveStorage&, const Rect&) override {
        const PhysicalRect& v = t.visible;
        for (int y = v.y; y < v.y + v.height; ++y)
            for (int x = v.x; x < v.x + v.width; ++x) {
                std::uint8_t* p = t.pixels + static_cast<std::size_t>(y) * t.stride + static_cast<std::size_t>(x) * 4;
                p[0] = 0, p[1] = 0, p[2] = 255, p[3] = 255;
            }
    }
};

// Threads of the paint engine's pool this process has started.
int paint_pool_threads() {
    int n = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        n += name == "Thread (pooled)";
    }
    return n;
}

// Lays a picture through a clip of a frame around a tall box, as a moving
// outline's repaint asks: 0 when it landed inside the frame only, plus 2
// when the paint engine's thread pool took part.
int lay_through_a_tall_frame() {
    QImage window(600, 900, QImage::Format_ARGB32_Premultiplied);
    window.fill(Qt::white);
    {
        QPainter painter(&window);
        painter.setClipRegion(QRegion(50, 50, 500, 4) + QRegion(50, 846, 500, 4) + QRegion(50, 54, 4, 792) +
                              QRegion(546, 54, 4, 792));
        PrimitiveStorage storage;
        QtRenderer::draw_software(painter, storage, std::make_shared<FillPrimitive>(), Rect{0, 0, 600, 900}, 1.0f);
    }
    const QRgb blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255);
    const bool placed = window.pixel(51, 400) == blue && window.pixel(548, 800) == blue &&
                        window.pixel(300, 52) == blue && window.pixel(300, 848) == blue &&
                        window.pixel(300, 400) == white && window.pixel(49, 400) == white &&
                        window.pixel(300, 55) == white && window.pixel(551, 400) == white;
    return (placed ? 0 : 1) + (paint_pool_threads() == 0 ? 0 : 2);
}

// The frame is laid on by the painting thread alone: the paint engine's pool
// stays asleep (it would otherwise take the frame's scanlines, waking each of
// its threads several times a second), and the picture lands inside the frame
// only. In a process of its own, which no earlier drawing has given a pool.
TEST(SoftwarePicture, ATallFrameIsLaidOnWithoutThePaintEnginesThreads) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(lay_through_a_tall_frame()), ::testing::ExitedWithCode(0), "");
}

// A picture with an animation, made anew for each frame as a canvas is: its
// still picture stays, what follows the clock moves. It notes what each
// frame asks it to work out.
struct MarchingNotes {
    int whole = 0;
    int moving = 0;
};

class MarchingPrimitive final : public Primitive {
public:
    explicit MarchingPrimitive(std::shared_ptr<MarchingNotes> notes) : notes_(std::move(notes)) {}
    void render(GpuContext&, PrimitiveStorage&, const PhysicalRect&) override {}
    void render_software(SoftwareTarget&, PrimitiveStorage&, const Rect&) override { ++notes_->whole; }
    bool render_software_moving(SoftwareTarget&, PrimitiveStorage&, const Rect&) override {
        ++notes_->moving;
        return true;
    }
    bool same_still_picture(const Primitive& drawn) const override {
        return dynamic_cast<const MarchingPrimitive*>(&drawn) != nullptr;
    }

private:
    std::shared_ptr<MarchingNotes> notes_;
};

struct MarchingApp {
    using Message = std::variant<std::monostate>;
    std::shared_ptr<MarchingNotes> notes = std::make_shared<MarchingNotes>();

    struct Program {
        std::shared_ptr<MarchingNotes> notes;
        struct State {};
        std::shared_ptr<Primitive> draw(const State&, Cursor, const Rect&) const {
            return std::make_shared<MarchingPrimitive>(notes);
        }
        std::pair<Status, std::optional<int>> update(State&, const Event&, const Rect&, Cursor) const {
            return {Status::Ignored, std::nullopt};
        }
    };

    Task update(Message) { return Task::none(); }
    Element view() const { return shader(Program{notes}).width(Length::fill()).height(Length::fill()); }
    Subscription subscription() const {
        return Subscription::repaint_every(5ms, {{40, 30, 200, 4}, {40, 126, 200, 4}}, "outline");
    }
};

// Once the picture has been worked out whole, a frame of its animation
// works out only what moves, not its parts of the still picture again.
TEST(RuntimeWindow, AnAnimationsFrameWorksOutOnlyWhatMoves) {
    MarchingApp app;
    ProgramAdapter<MarchingApp> program(app);
    Runtime runtime(program, window_settings({300, 200}, false));
    ASSERT_FALSE(runtime.uses_opengl());
    runtime.show();
    ASSERT_TRUE(runtime.wait_until([&] { return app.notes->whole > 0; }, 30000ms));
    // Start-up events may bring more whole frames: the last rounds count.
    for (int round = 0; round < 3; ++round) {
        const MarchingNotes before = *app.notes;
        ASSERT_TRUE(runtime.wait_until(
            [&] { return app.notes->moving + app.notes->whole >= before.moving + before.whole + 6; }, 30000ms));
        if (round < 2) continue;
        EXPECT_EQ(app.notes->whole, before.whole);
        EXPECT_GE(app.notes->moving, before.moving + 6);
    }
}

// A picture that fills the window, the same one from frame to frame, with a
// counter over its top-left corner that messages change.
struct CounterApp {
    using Message = std::variant<int>;
    std::shared_ptr<std::vector<PhysicalRect>> asked = std::make_shared<std::vector<PhysicalRect>>();
    std::shared_ptr<Primitive> picture = std::make_shared<NotingPrimitive>(asked);
    int count = 0;

    struct Program {
        std::shared_ptr<Primitive> picture;
        struct State {};
        std::shared_ptr<Primitive> draw(const State&, Cursor, const Rect&) const { return picture; }
        std::pair<Status, std::optional<int>> update(State&, const Event&, const Rect&, Cursor) const {
            return {Status::Ignored, std::nullopt};
        }
    };

    Task update(Message m) {
        count = std::get<int>(m);
        return Task::none();
    }
    Element view() const {
        return stack(shader(Program{picture}).width(Length::fill()).height(Length::fill()),
                     container(text(std::to_string(count) + " %").size(12)).padding(Padding(8)));
    }
    Subscription subscription() const { return {}; }
};

// A message that changes a few pixels draws those again, not the window:
// the picture beside the counter is not worked out again.
TEST(RuntimeWindow, AMessageDrawsAgainOnlyWhatItChanges) {
    CounterApp app;
    ProgramAdapter<CounterApp> program(app);
    Runtime runtime(program, window_settings({300, 200}, false));
    ASSERT_FALSE(runtime.uses_opengl());
    runtime.show();
    ASSERT_TRUE(runtime.wait_until([&] { return !app.asked->empty(); }, 30000ms));
    // The counter's text lies within 8 + a few text heights of the corner.
    const auto near_counter = [](const PhysicalRect& r) { return r.x + r.width <= 80 && r.y + r.height <= 40; };
    // Start-up events may bring whole frames: the last rounds count.
    for (int round = 1; round <= 4; ++round) {
        app.asked->clear();
        runtime.push_message(Msg(CounterApp::Message(round * 10)));
        ASSERT_TRUE(runtime.wait_until([&] { return !app.asked->empty(); }, 30000ms));
        if (round < 3) continue;
        for (const PhysicalRect& r : *app.asked)
            EXPECT_TRUE(near_counter(r)) << "round " << round << ": " << r.x << "," << r.y << " " << r.width << "x"
                                         << r.height;
    }
}

// A file dialog stands for the window while it is open: a shortcut or
// typing meant for it never reaches the window behind, not even a focused
// field; once it is closed, keys reach the window again.
TEST(RuntimeWindow, KeysDoNotReachTheWindowWhileItsFileDialogIsOpen) {
    App app;
    app.fast = false;
    ProgramAdapter<App> program(app);
    Runtime runtime(program, window_settings({300, 200}, false));
    runtime.show();
    runtime.push_message(Msg(App::Message(App::Start{widget_ops::focus("name")})));
    runtime.process();
    FileDialogRequest request;
    request.kind = FileDialogKind::SaveFile;
    request.title = "Save As";
    runtime.push_message(Msg(App::Message(App::Start{file_dialog(request, [](std::optional<std::filesystem::path> p) {
        return App::Message(App::Add{p ? 1 : -1});
    })})));
    runtime.process();
    QPointer<QFileDialog> dialog;
    ASSERT_TRUE(runtime.wait_until(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) dialog = d;
            return !dialog.isNull();
        },
        30000ms));

    const Modifiers control{Modifiers::Control};
    runtime.push_event(keyboard::KeyPressed{Key::from_character("n"), control, "", false});
    runtime.push_event(keyboard::KeyPressed{Key::from_character("a"), {}, "a", false});
    runtime.push_event(input_method::Commit{"z"});
    runtime.process();
    EXPECT_TRUE(app.keys.empty());
    EXPECT_EQ(app.value, "");

    dialog->reject();
    ASSERT_TRUE(runtime.wait_until([&] { return app.added.size() == 1; }, 30000ms));
    EXPECT_EQ(app.added.back(), -1);
    runtime.push_event(keyboard::KeyPressed{Key::from_character("b"), {}, "b", false});
    runtime.process();
    EXPECT_EQ(app.value, "b");
    EXPECT_EQ(app.keys, std::vector<bool>{true});
}

TEST(RuntimeWindow, SystemClipboardRoundTripsImagesAndText) {
    App app;
    app.fast = false;
    ProgramAdapter<App> program(app);
    Runtime runtime(program, window_settings({100, 80}, false));
    runtime.show();
    std::vector<std::uint8_t> px(3 * 2 * 4);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = std::uint8_t(i * 10);
    for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;  // opaque: no premultiplication on the way
    std::optional<std::expected<ClipboardImage, std::string>> read;
    std::string text;
    runtime.run_task(Task::clipboard([&](Clipboard& c) {
        EXPECT_TRUE(c.write_image(px, 3, 2));
        read = c.read_image();
        c.write("after");
        text = c.read();
        EXPECT_FALSE(c.read_image());
        EXPECT_FALSE(c.write_image(px, 3, 3));
        return Task::none();
    }));
    ASSERT_TRUE(read && *read);
    EXPECT_EQ(std::pair((*read)->width, (*read)->height), std::pair(3u, 2u));
    EXPECT_EQ((*read)->bytes, px);
    EXPECT_EQ(text, "after");
    runtime.push_message(Msg(App::Message(App::Start{window_ops::close()})));
    runtime.process();
}

// A program that names its base theme: the frame follows it each time it is
// drawn, so a change of theme shows without any other change.
struct ThemedApp {
    using Message = std::variant<BaseTheme>;
    BaseTheme theme = BaseTheme::Dark;
    Task update(Message m) {
        theme = std::get<BaseTheme>(m);
        return Task::none();
    }
    Element view() const { return text("MMMMMMMM").size(30); }
    Subscription subscription() const { return Subscription::none(); }
    BaseTheme base_theme() const { return theme; }
};

TEST(RuntimeBaseTheme, BackgroundAndDefaultTextFollowTheProgramsTheme) {
    ThemedApp app;
    ProgramAdapter<ThemedApp> program(app);
    Runtime runtime(program, window_settings({200, 60}, true));
    runtime.process();
    // The darkest and the lightest red value of the frame.
    const auto extremes = [&] {
        RgbaImage img = runtime.render();
        int darkest = 255, lightest = 0;
        for (std::size_t i = 0; i < img.pixels.size(); i += 4) {
            darkest = std::min<int>(darkest, img.pixels[i]);
            lightest = std::max<int>(lightest, img.pixels[i]);
        }
        return std::pair{darkest, lightest};
    };
    EXPECT_EQ(runtime.render().at(190, 55)[0], 28);  // background
    EXPECT_GT(extremes().second, 200);                // light text

    runtime.push_message(Msg(ThemedApp::Message(BaseTheme::Light)));
    runtime.process();
    EXPECT_GT(runtime.render().at(190, 55)[0], 240);
    EXPECT_LT(extremes().first, 60);  // dark text
}

}  // namespace
