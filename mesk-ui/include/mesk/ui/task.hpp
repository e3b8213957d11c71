#pragma once
// Tasks: what update asks the runtime to do next. A task is a list of
// actions; results come back as messages into the same queue.

#include <mesk/ui/geometry.hpp>
#include <mesk/ui/message.hpp>
#include <mesk/ui/operation.hpp>
#include <mesk/ui/window_types.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace mesk::ui {

class Clipboard;
struct FileDialogRequest;
struct FileDialogAnswer;

// Stops an abortable task: its pending messages are dropped and its stream
// producer sees is_aborted().
class AbortHandle {
public:
    AbortHandle() : flag_(std::make_shared<std::atomic<bool>>(false)) {}
    void abort() const { flag_->store(true); }
    bool is_aborted() const { return flag_->load(); }
    const std::shared_ptr<std::atomic<bool>>& flag() const { return flag_; }

private:
    std::shared_ptr<std::atomic<bool>> flag_;
};

// Handed to a stream producer running on its own thread.
class StreamSender {
public:
    virtual ~StreamSender() = default;
    virtual void send(Msg message) = 0;
    virtual bool is_aborted() const = 0;
    template <class M>
    void send_message(M m) { send(Msg(std::move(m))); }
};


namespace window_action {
struct Drag {};  // interactive move following the pressed pointer
struct Minimize { bool minimized = true; };
struct ToggleMaximize {};
struct SetFullscreen { bool fullscreen = true; };
struct Close {};
struct GetId { std::function<Msg(WindowId)> to_message; };
struct Screenshot { std::function<Msg(WindowScreenshot)> to_message; };
using Action = std::variant<Drag, Minimize, ToggleMaximize, SetFullscreen, Close, GetId, Screenshot>;
}  // namespace window_action

class Task {
public:
    struct Ready { Msg message; };
    struct Delayed { std::chrono::milliseconds delay; Msg message; };
    struct Work { std::function<Msg()> run; };                 // on the worker pool
    struct Stream { std::function<void(StreamSender&)> run; };  // on a thread of its own
    struct WidgetOperation { std::function<std::unique_ptr<Operation>()> make; };
    struct Window { window_action::Action action; };
    // Runs on the GUI thread with the runtime's clipboard; the task it
    // returns runs next.
    struct ClipboardAccess { std::function<Task(Clipboard&)> run; };
    // Shows a file dialog without blocking the event loop (mesk/ui/file_dialog.hpp).
    struct FileDialog {
        std::shared_ptr<const FileDialogRequest> request;
        std::function<Msg(const FileDialogAnswer&)> to_message;
    };
    using Action = std::variant<Ready, Delayed, Work, Stream, WidgetOperation, Window, ClipboardAccess, FileDialog>;
    struct Entry {
        Action action;
        std::vector<std::shared_ptr<std::atomic<bool>>> aborts;  // any one set stops it
        bool is_aborted() const {
            for (const auto& a : aborts)
                if (a->load()) return true;
            return false;
        }
    };

    Task() = default;
    static Task none() { return {}; }
    template <class M>
    static Task done(M message) { return single(Ready{Msg(std::move(message))}); }
    template <class M>
    static Task delayed(std::chrono::milliseconds delay, M message) {
        return single(Delayed{delay, Msg(std::move(message))});
    }
    // Runs `work` on the worker pool; its result is the message.
    template <class F>
    static Task perform(F work) {
        return single(Work{[w = std::move(work)]() mutable { return Msg(w()); }});
    }
    static Task stream(std::function<void(StreamSender&)> producer) { return single(Stream{std::move(producer)}); }
    static Task operation(std::function<std::unique_ptr<Operation>()> make) {
        return single(WidgetOperation{std::move(make)});
    }
    static Task window(window_action::Action action) { return single(Window{std::move(action)}); }
    // Reads or writes the clipboard on the GUI thread (the system clipboard
    // in a window, the memory one when headless): `run` returns the task that
    // carries the result on, e.g. Task::done(message) or Task::perform(work).
    static Task clipboard(std::function<Task(Clipboard&)> run) { return single(ClipboardAccess{std::move(run)}); }
    static Task file_dialog(std::shared_ptr<const FileDialogRequest> request,
                            std::function<Msg(const FileDialogAnswer&)> to_message) {
        return single(FileDialog{std::move(request), std::move(to_message)});
    }
    static Task batch(std::vector<Task> tasks);

    // The same task, with a handle that aborts it.
    std::pair<Task, AbortHandle> abortable() &&;

    bool is_none() const { return entries_.empty(); }
    const std::vector<Entry>& entries() const { return entries_; }
    std::vector<Entry>& entries() { return entries_; }

private:
    static Task single(Action a) {
        Task t;
        t.entries_.push_back(Entry{std::move(a), {}});
        return t;
    }
    std::vector<Entry> entries_;
};

// Widget operations.
namespace widget_ops {
Task focus(WidgetId id);
Task unfocus();
Task focus_next();
Task focus_previous();
Task snap_to(WidgetId scrollable, float relative_y);
Task scroll_to(WidgetId scrollable, float absolute_y);
Task select_all(WidgetId text_input);
Task move_cursor_to_end(WidgetId text_input);
}  // namespace widget_ops

// Window operations on the main window.
namespace window_ops {
inline Task drag() { return Task::window(window_action::Drag{}); }
inline Task minimize(bool minimized = true) { return Task::window(window_action::Minimize{minimized}); }
inline Task toggle_maximize() { return Task::window(window_action::ToggleMaximize{}); }
inline Task set_fullscreen(bool fullscreen) { return Task::window(window_action::SetFullscreen{fullscreen}); }
inline Task close() { return Task::window(window_action::Close{}); }
template <class F>
Task get_id(F f) { return Task::window(window_action::GetId{erase_message<WindowId>(std::move(f))}); }
template <class F>
Task screenshot(F f) { return Task::window(window_action::Screenshot{erase_message<WindowScreenshot>(std::move(f))}); }
}  // namespace window_ops

}  // namespace mesk::ui
