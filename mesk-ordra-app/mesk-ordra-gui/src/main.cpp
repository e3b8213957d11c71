// The program entry: logging, the command line, then the run loop.
#include <mesk/assistant/http_client.hpp>
#include <mesk/support/log.hpp>
#include <mesk/ui/offscreen.hpp>
#include <mesk/ui/runtime.hpp>
#include "app/app.hpp"
#include "assets/assets.hpp"
#include "settings/ui_metrics.hpp"
#include "startup/drawing_path.hpp"
#include "startup/screenshot.hpp"
#include "startup/startup.hpp"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QWindow>
#include <QtGlobal>
#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

using namespace mesk;
using namespace mesk::ordra_gui;

namespace {

QtMessageHandler qt_default_handler = nullptr;

// Qt ends the program with abort() when no platform can start (no display);
// while the application object is made, that is our start-up failure instead.
void startup_message_handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        if (qt_default_handler) qt_default_handler(type, context, message);
        return;
    }
    std::fprintf(stderr, "failed to run MESK Ordra GUI: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(1);
}

// A window destroyed by another program (a window manager's kill, xdotool)
// leaves Qt's loop running with nothing on screen: end it as a close would.
// Windows Qt destroys itself have no platform window by then.
class DestroyedWindowWatch : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY) return false;
        const auto window = reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->handle() && w->winId() == window) {
                log::info("mesk", "the window was destroyed from outside; closing");
                QCoreApplication::quit();
            }
        return false;
    }
};

int run(const StartupOptions& options) {
    start_pen_listeners();
    qt_default_handler = qInstallMessageHandler(startup_message_handler);
    ui::ensure_gui_application();
    qInstallMessageHandler(qt_default_handler);
    UiFont font = resolve_ui_font();
    for (const auto& bytes : font.files)
        QFontDatabase::addApplicationFontFromData(
            QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    log::info("mesk", "UI font resolved: {}", font.family.value_or(kDefaultFontName));
    if (font.family && !font.files.empty()) register_ui_family(*font.family);

    WindowIcon icon = window_icon();
    ui::WindowSettings settings;
    settings.title = kWindowTitle;
    settings.size = {1280, 800};
    settings.decorations = false;
    settings.default_text_size = 16;
    settings.icon = ui::ImageHandle::from_rgba(icon.width, icon.height, std::move(icon.rgba));
    // The close request comes to the application, which asks about unsaved
    // documents before it closes the window.
    settings.exit_on_close_request = false;

    // The window shows at once; a file of the command line comes in with its
    // progress (a screenshot waits for it).
    auto [app, start] = App::create(options.file, options.screenshot, !options.screenshot);
    ui::ProgramAdapter<App> program(app);
    ui::Runtime runtime(program, std::move(settings));
    register_drawing_path(runtime.uses_opengl());
    DestroyedWindowWatch watch;
    QCoreApplication::instance()->installNativeEventFilter(&watch);
    runtime.run_task(std::move(start));
    runtime.exec();
    QCoreApplication::instance()->removeNativeEventFilter(&watch);
    return take_command_line_screenshot_failure() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Over a file size limit a write then fails with EFBIG through the save's
    // own error path, instead of the signal ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // libcurl's process-wide set-up is not thread-safe: made here, on the main
    // thread, before any assistant request runs on a worker.
    assistant::http::global_init();
    log::init_from_env();
    write_startup_records();

    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    auto options = StartupOptions::parse(args);
    if (!options) {
        std::fprintf(stderr, "%s\n\n%.*s\n", options.error().c_str(), static_cast<int>(usage_text().size()),
                     usage_text().data());
        return 2;
    }
    if (options->help) {
        std::fprintf(stdout, "%.*s\n", static_cast<int>(usage_text().size()), usage_text().data());
        return 0;
    }
    try {
        return run(*options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed to run MESK Ordra GUI: %s\n", e.what());
        return 1;
    }
}
