#include "dialogs/save_error/update.hpp"

#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "document/file_operations.hpp"
#include "messages/files.hpp"

#include <mesk/support/log.hpp>
#include <mesk/ui/task.hpp>

namespace mesk::ordra_gui::dialogs::save_error {

ui::Task save_to_suggested_path(App& app) {
    auto record = std::exchange(app.save_failure, std::nullopt);
    if (!record) {
        app.open_dialog = DialogKind{};
        return ui::Task::none();
    }
    if (app.active_tab().transform) app.apply_running_transform();
    auto saved = save_document_to_path(app.documents, app.active_document, record->suggested_path);
    if (!saved) {
        log::error(kAppLogTarget, "{} to suggested path failed: {}", record->operation, saved.error());
        app.save_failure = SaveFailure{record->operation, record->suggested_path, saved.error(),
                                       suggested_copy_path(record->suggested_path)};
        return ui::Task::none();
    }
    mark_document_saved(app, app.active_document, record->suggested_path);
    log::info(kAppLogTarget, "{} saved to suggested path", record->operation);
    app.open_dialog = DialogKind{};
    return ui::Task::none();
}

ui::Task try_again(App& app) {
    app.save_failure.reset();
    app.open_dialog = DialogKind{};
    group::Files save = msg::Save{};
    return handlers::handle(app, save);
}

}  // namespace mesk::ordra_gui::dialogs::save_error
