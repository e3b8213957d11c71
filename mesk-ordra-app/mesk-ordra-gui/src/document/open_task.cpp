#include "document/open_task.hpp"

#include "app/app.hpp"
#include "app/handlers.hpp"
#include "app/status.hpp"
#include "document/document_tab.hpp"
#include "document/open_file.hpp"
#include "tasks/run.hpp"

#include <mesk/support/log.hpp>
#include <mesk/support/text.hpp>

#include <fmt/format.h>

namespace mesk::ordra_gui::files {

ui::Task start_open(App& app, std::filesystem::path path, bool into_start_document, OpenFailed failed,
                    Opened on_opened) {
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
                                a.adopt_opened(path, std::move(**opened), into_start_document);
                                if (on_opened) on_opened(a);
                                return handlers::render_now(a);
                            });
                        });
}

}  // namespace mesk::ordra_gui::files
