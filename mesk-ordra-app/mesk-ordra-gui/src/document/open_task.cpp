#include "document/open_task.hpp"

#include "app/app.hpp"
#include "app/handlers.hpp"
#include "app/status.hpp"
#include "document/document_tab.hpp"
#include "document/file_operations.hpp"
#include "document/open_file.hpp"
#include "tasks/run.hpp"

#include <mesk/support/log.hpp>
#include <mesk/support/text.hpp>

#include <fmt/format.h>

#include <optional>

namespace mesk::ordra_gui::files {

namespace {

// A file that is open already is not read a second time: its tab becomes
// the active one, so one file never has two tabs that save over each other.
std::optional<ui::Task> show_open_tab(App& app, const std::filesystem::path& path, const Opened& on_opened) {
    const auto index = tab_of_file(app, path);
    if (!index) return std::nullopt;
    activate_document(app, *index);
    app.show_welcome = false;
    if (on_opened) on_opened(app);
    return handlers::render_now(app);
}

}  // namespace

ui::Task start_open(App& app, std::filesystem::path path, bool into_start_document, OpenFailed failed,
                    Opened on_opened) {
    if (auto shown = show_open_tab(app, path, on_opened)) return std::move(*shown);
    const std::string name = text::from_utf8_lossy(
        std::string_view((path.has_filename() ? path.filename() : path).native()));
    tasks::TaskSpec spec{TaskKind::Open, fmt::format("Opening {}", name), std::nullopt, false};
    return tasks::start(app, std::move(spec),
                        [path = std::move(path), into_start_document, failed = std::move(failed),
                         on_opened = std::move(on_opened)]() {
                            // The tab is made here, off the window's thread;
                            // shared, because a message is copied.
                            auto opened = std::make_shared<std::expected<PreparedOpen, std::string>>(prepare_open(path));
                            return tasks::done([path, into_start_document, failed, on_opened, opened](App& a) -> ui::Task {
                                if (!*opened) {
                                    log::error(kAppLogTarget, "Failed to open {}: {}", path.string(), opened->error());
                                    if (failed) failed(a, path, opened->error());
                                    else show_open_failure(a, path, opened->error());
                                    return a.finish_update();
                                }
                                // The same file may have joined meanwhile, by another open.
                                if (auto shown = show_open_tab(a, path, on_opened)) return std::move(*shown);
                                a.adopt_opened(path, std::move(**opened), into_start_document);
                                if (on_opened) on_opened(a);
                                return handlers::render_now(a);
                            });
                        });
}

}  // namespace mesk::ordra_gui::files
