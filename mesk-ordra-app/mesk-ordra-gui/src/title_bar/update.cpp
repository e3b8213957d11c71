// Window operations of the own title bar, closing with unsaved documents, and
// the screenshot mode of the command line.
#include "app/handlers.hpp"
#include "messages/window.hpp"
#include "document/document_tab.hpp"

#include "app/status.hpp"
#include "startup/screenshot.hpp"
#include <mesk/support/log.hpp>
#include <mesk/support/text.hpp>

#include <fmt/format.h>

#include <chrono>

namespace mesk::ordra_gui::handlers {

using namespace std::chrono_literals;

namespace {

// The window shows its first frames before it is captured.
constexpr auto kScreenshotDelay = 750ms;
constexpr auto kStartupMessageTime = 10s;

ui::Task window(App& app, msg::WindowDrag&) {
    return app.main_window ? ui::window_ops::drag() : app.finish_update();
}

ui::Task window(App& app, msg::WindowMinimize&) {
    return app.main_window ? ui::window_ops::minimize(true) : app.finish_update();
}

ui::Task window(App& app, msg::WindowToggleMaximize&) {
    return app.main_window ? ui::window_ops::toggle_maximize() : app.finish_update();
}

ui::Task window(App& app, msg::CloseWindow&) {
    app.pending_close.reset();
    // Each quit asks afresh about every unsaved document.
    app.discarded_in_quit.clear();
    for (std::size_t i = 0; i < app.documents.size(); ++i) {
        if (!app.documents[i].unsaved()) continue;
        app.active_document = i;
        app.open_dialog = DialogKind::UnsavedChanges;
        return ui::Task::none();
    }
    return app.main_window ? ui::window_ops::close() : app.finish_update();
}

ui::Task window(App& app, msg::WindowOpened& m) {
    app.main_window = m.id;
    // A message of the start-up (a file of the command line that failed to
    // open) waited for the window: its time starts now.
    if (app.status_message && app.status_message->expiry == std::chrono::steady_clock::time_point::max())
        app.status_message->expiry = std::chrono::steady_clock::now() + kStartupMessageTime;
    if (app.screenshot) return ui::Task::delayed(kScreenshotDelay, msg::CaptureScreenshot{});
    return app.finish_update();
}

ui::Task window(App& app, msg::CaptureScreenshot&) {
    if (!app.screenshot) {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        ScreenshotRequest request;
        request.close_after = false;
        request.output = default_screenshot_path(std::chrono::duration_cast<std::chrono::seconds>(now).count());
        app.screenshot = std::move(request);
    }
    if (!app.main_window) {
        log::error(kAppLogTarget, "cannot capture screenshot before the window is initialized");
        return app.finish_update();
    }
    return ui::window_ops::screenshot(
        [](ui::WindowScreenshot image) { return msg::ScreenshotCaptured{std::move(image)}; });
}

ui::Task window(App& app, msg::ScreenshotCaptured& m) {
    if (!app.screenshot) return app.finish_update();
    const ScreenshotRequest request = std::move(*app.screenshot);
    app.screenshot.reset();
    // A screenshot of the command line closes the program right after, so the
    // picture is written before the close is handed out; one taken with F12
    // says where it went and the work goes on.
    const auto done = [&]() -> ui::Task {
        if (request.close_after && app.main_window) return ui::window_ops::close();
        return app.finish_update();
    };
    ui::WindowScreenshot image = std::move(m.image);
    if (request.panel) {
        auto cropped = capture_panel_screenshot(image, app.dock, *request.panel, app.dock_chrome());
        if (!cropped) {
            log::error(kAppLogTarget, "{}", cropped.error());
            if (request.close_after) note_command_line_screenshot_failed();
            return done();
        }
        image = std::move(*cropped);
    }
    const std::string where = text::from_utf8_lossy(std::string_view(request.output.native()));
    if (auto saved = save_screenshot_image(image.rgba, image.width, image.height, request.output)) {
        log::info(kAppLogTarget, "screenshot saved to {}", where);
        if (!request.close_after) show_status(app, fmt::format("Screenshot saved to {}", where), 6s, false);
    } else {
        log::error(kAppLogTarget, "{}", saved.error());
        if (!request.close_after) show_failure(app, saved.error());
        else note_command_line_screenshot_failed();
    }
    return done();
}

}  // namespace

ui::Task handle(App& app, group::Window& m) {
    return std::visit([&](auto& message) { return window(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
