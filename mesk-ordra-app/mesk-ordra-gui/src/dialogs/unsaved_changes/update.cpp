#include "dialogs/unsaved_changes/update.hpp"

#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "document/file_operations.hpp"
#include "files/save_checks.hpp"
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
    // A save in place that must ask first waits for the answer; the close
    // goes on from there.
    if (files::ask_before_saving(app, true)) return ui::Task::none();
    return files::start_save(app, *tab.path, "Save", true);
}

// A Discard counts only once its document really closes: a tab that was
// closing goes now; in a quit, the document is passed over, and a Cancel
// later in the same quit leaves it as unsaved as it was.
ui::Task discard(App& app) {
    if (!app.pending_close) app.discarded_in_quit.push_back(app.active_tab().serial);
    return request_close(app);
}

}  // namespace mesk::ordra_gui::dialogs::unsaved_changes
