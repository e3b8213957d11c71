// Window events, the start-up task and the command-line screenshot.
#include "handlers.hpp"

#include <mesk/ordra_gui/screenshot.hpp>
#include <mesk/support/log.hpp>

#include <chrono>

namespace mesk::ordra_gui::handlers {

using namespace std::chrono_literals;

// The window needs a moment to show its first frames before it is captured.
constexpr auto kScreenshotDelay = 750ms;

// Leaves an empty task behind, so a second Started message does not run the start-up work again.
ui::Task window(App& app, msg::Started&) { return std::exchange(app.startup_task, ui::Task::none()); }

ui::Task window(App& app, msg::WindowResized& m) {
    app.window_size = {m.width, m.height};
    return ui::Task::none();
}

ui::Task window(App& app, msg::WindowOpened& m) {
    app.window_id = m.id;
    // A request that exists before the window opens starts the capture by itself, after the delay.
    if (app.screenshot) return ui::Task::delayed(kScreenshotDelay, Message(msg::CaptureScreenshot{}));
    return ui::Task::none();
}

ui::Task window(App& app, msg::CaptureScreenshot&) {
    // A request already waiting keeps its own output path; otherwise one is made with a default
    // path built from the clock's seconds.
    if (!app.screenshot) {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        ScreenshotRequest request;
        request.output = default_screenshot_path(std::chrono::duration_cast<std::chrono::seconds>(now).count());
        app.screenshot = std::move(request);
    }
    if (!app.window_id) {
        log::error(kAppLogTarget, "cannot capture screenshot before the window is initialized");
        return ui::Task::none();
    }
    return ui::window_ops::screenshot(
        [](ui::WindowScreenshot image) { return Message(msg::ScreenshotCaptured{std::move(image)}); });
}

ui::Task window(App& app, msg::ScreenshotCaptured& m) {
    // An image that arrives without a request is dropped, so one request saves at most one file.
    if (!app.screenshot) return ui::Task::none();
    ScreenshotRequest request = std::move(*app.screenshot);
    // Moving the value out leaves the optional engaged, so it must be reset to mark the request as
    // used.
    app.screenshot.reset();
    // The file is encoded and written off the main thread.
    return ui::Task::perform([image = std::move(m.image), path = request.output]() {
        auto saved = save_screenshot_image(image.rgba, image.width, image.height, path);
        return Message(msg::ScreenshotSaved{path.string(), saved ? std::nullopt : std::optional(saved.error())});
    });
}

ui::Task window(App& app, msg::ScreenshotSaved& m) {
    // A failed save is only logged, and the window, if there is one, is closed either way.
    if (m.error) log::error(kAppLogTarget, "{}", *m.error);
    else log::info(kAppLogTarget, "screenshot saved to {}", m.path);
    // A screenshot run ends the program.
    if (app.window_id) return ui::window_ops::close();
    return ui::Task::none();
}

}  // namespace mesk::ordra_gui::handlers
