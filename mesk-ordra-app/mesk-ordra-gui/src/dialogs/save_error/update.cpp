/*
 * Answers a failed save: start it at the suggested path, or run the plain save again.
 */
#include "dialogs/save_error/update.hpp"

#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "files/save_task.hpp"
#include "messages/files.hpp"

#include <mesk/support/log.hpp>
#include <mesk/ui/task.hpp>

namespace mesk::ordra_gui::dialogs::save_error {

ui::Task save_to_suggested_path(App& app) {
    // Taking the record empties the app's copy; with none left, only the dialog closes.
    auto record = std::exchange(app.save_failure, std::nullopt);
    if (!record) {
        app.open_dialog = DialogKind{};
        return ui::Task::none();
    }
    return files::start_save(app, record->suggested_path, record->operation);
}

ui::Task try_again(App& app) {
    // Cleared before the save runs, so a failure it records is kept.
    app.save_failure.reset();
    app.open_dialog = DialogKind{};
    group::Files save = msg::Save{};
    return handlers::handle(app, save);
}

}  // namespace mesk::ordra_gui::dialogs::save_error
