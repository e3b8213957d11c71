// The program entry: logging, the command line, then the run loop.
#include "app/app.hpp"
#include "assets/assets.hpp"
#include "startup/startup.hpp"
#include <mesk/support/log.hpp>
#include <mesk/ui/offscreen.hpp>
#include <mesk/ui/runtime.hpp>

#include <QByteArray>
#include <QFontDatabase>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

using namespace mesk;
using namespace mesk::ordra_gui;

namespace {

int run(const StartupOptions& options) {
    start_pen_listeners();
    ui::ensure_gui_application();
    UiFont font = resolve_ui_font();
    for (const auto& bytes : font.files)
        QFontDatabase::addApplicationFontFromData(
            QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    log::info("mesk", "UI font resolved: {}", font.family.value_or(kDefaultFontName));

    WindowIcon icon = window_icon();
    ui::WindowSettings settings;
    settings.title = kWindowTitle;
    settings.size = {1280, 800};
    settings.decorations = false;
    settings.default_text_size = 16;
    settings.icon = ui::ImageHandle::from_rgba(icon.width, icon.height, std::move(icon.rgba));
    settings.exit_on_close_request = true;

    auto [app, start] = App::create(options.file, options.screenshot);
    ui::ProgramAdapter<App> program(app);
    ui::Runtime runtime(program, std::move(settings));
    runtime.run_task(std::move(start));
    runtime.exec();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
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
