#pragma once
// The run loop. A program is any type with
//     Task update(Message);  Element view() const;  Subscription subscription() const;
// where Message is the program's own message type. For each batch of window
// events the runtime lets the widgets turn events into messages, calls update
// once per message in arrival order, hands the tasks to the async runtime,
// diffs the subscriptions, rebuilds the view and repaints. A program may also
// have `BaseTheme base_theme() const`, asked each time a frame is drawn; without
// it the window draws WindowSettings::background and the dark text colour.

#include <mesk/ui/offscreen.hpp>
#include <mesk/ui/subscription.hpp>
#include <mesk/ui/task.hpp>
#include <mesk/ui/widget.hpp>

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace mesk::ui {

struct FileDialogRequest;
struct FileDialogAnswer;

class ProgramBase {
public:
    virtual ~ProgramBase() = default;
    virtual Task update(Msg message) = 0;
    virtual Element view() = 0;
    virtual Subscription subscription() = 0;
    virtual std::optional<BaseTheme> base_theme() { return std::nullopt; }
};

namespace detail {
template <class T>
struct update_arg;
template <class R, class C, class A>
struct update_arg<R (C::*)(A)> {
    using type = std::decay_t<A>;
};
void log_foreign_message(const std::type_info& type);
}  // namespace detail

template <class App>
class ProgramAdapter final : public ProgramBase {
public:
    using Message = typename detail::update_arg<decltype(&App::update)>::type;
    explicit ProgramAdapter(App& app) : app_(app) {}
    Task update(Msg message) override {
        // A program that takes Msg itself decodes its messages on its own.
        if constexpr (std::is_same_v<Message, Msg>) {
            return app_.update(std::move(message));
        } else {
            if (!message.as<Message>()) {
                detail::log_foreign_message(message.type());
                return Task::none();
            }
            return app_.update(std::move(message).template take<Message>());
        }
    }
    Element view() override { return app_.view(); }
    Subscription subscription() override { return app_.subscription(); }
    std::optional<BaseTheme> base_theme() override {
        if constexpr (requires(const App& a) { { a.base_theme() } -> std::convertible_to<BaseTheme>; })
            return app_.base_theme();
        else
            return std::nullopt;
    }

private:
    App& app_;
};

struct WindowSettings {
    std::string title = "MESK";
    Size size{1280, 800};
    bool decorations = false;  // the application draws its own title bar
    Font default_font;
    float default_text_size = 16;
    std::optional<ImageHandle> icon;
    // When false, a close request from the window manager only reaches the
    // listeners as window::CloseRequested (the program decides, e.g. to ask
    // about unsaved changes, and closes with window_ops::close()).
    bool exit_on_close_request = true;
    // No window: frames are only rendered on request (tests, screenshots).
    bool headless = false;
    Color background = Color::rgb(0.11f, 0.11f, 0.11f);
};

class Runtime {
public:
    Runtime(ProgramBase& program, WindowSettings settings);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Shows the window and runs the event loop until it closes.
    int exec();
    // Shows the window without entering the event loop (tests drive it with wait_until).
    void show();

    // Queues a window event / a message; the batch runs from the event loop,
    // or at once with process().
    void push_event(Event event);
    void push_message(Msg message);
    // Runs a task as if update had returned it (the program's start-up task).
    void run_task(Task task);
    void process();
    // Runs the event loop until `done` is true or `timeout` passes.
    bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    // The current frame as pixels (the window's scale, or 1 when headless).
    RgbaImage render();
    UserInterface& user_interface();
    Cursor cursor() const;
    std::vector<std::string> subscription_identities() const;
    bool has_window() const;
    bool uses_opengl() const;
    // Clipboard used by headless runtimes (tests); the window uses the system one.
    Clipboard& clipboard();
    // How a headless runtime answers file dialog tasks; without a script it
    // answers as if each dialog were closed without a choice. A window shows
    // the platform's dialog instead.
    void set_file_dialog_script(std::function<FileDialogAnswer(const FileDialogRequest&)> script);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Runs a program in a window until it closes; returns the exit code.
template <class App>
int run(App& app, WindowSettings settings = {}) {
    ProgramAdapter<App> program(app);
    Runtime runtime(program, std::move(settings));
    return runtime.exec();
}

}  // namespace mesk::ui
