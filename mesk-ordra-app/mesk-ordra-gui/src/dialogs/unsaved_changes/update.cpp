#include "dialogs/unsaved_changes/update.hpp"

#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "document/file_operations.hpp"
#include "files/save_task.hpp"
#include "messages/files.hpp"

#include <mesk/support/log.hpp>
#include <mesk/ui/task.hpp>

namespace mesk::ordra_gui::dialogs::unsaved_changes {

ui::Task save(App& app) {
    DocumentTab& tab = app.active_tab();
    if (!tab.path) {
        app.pending_file_op = PendingFileOp{PendingFileOp::Kind::SaveAs, true};
        app.open_dialog = DialogKind{};
        group::Files save_as = msg::SaveAs{};
        return handlers::handle(app, save_as);
    }
    return files::start_save(app, *tab.path, "Save", true);
}

ui::Task discard(App& app) {
    app.active_tab().unsaved = false;
    return request_close(app);
}

}  // namespace mesk::ordra_gui::dialogs::unsaved_changes
