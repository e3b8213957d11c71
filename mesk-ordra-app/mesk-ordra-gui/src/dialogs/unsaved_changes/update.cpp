#include "dialogs/unsaved_changes/update.hpp"

#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "document/file_operations.hpp"
#include "files/save_checks.hpp"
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
    const std::filesystem::path path = *tab.path;
    // A floating Move or Free Transform box is put down before the layer is written.
    if (tab.transform) app.apply_running_transform();
    auto saved = save_document_to_path(app.documents, app.active_document, path);
    if (!saved) {
        log::error(kAppLogTarget, "Failed to save before close: {}", saved.error());
        app.save_failure = SaveFailure{"Save", path, saved.error(), suggested_copy_path(path)};
        app.open_dialog = DialogKind::SaveError;
        return ui::Task::none();
    }
    mark_document_saved(app, app.active_document, path);
    return request_close(app);
}

// A Discard counts only once its document really closes: a tab that was
// closing goes now; in a quit, the document is passed over, and a Cancel
// later in the same quit leaves it as unsaved as it was.
ui::Task discard(App& app) {
    if (!app.pending_close) app.discarded_in_quit.push_back(app.active_tab().serial);
    return request_close(app);
}

}  // namespace mesk::ordra_gui::dialogs::unsaved_changes
