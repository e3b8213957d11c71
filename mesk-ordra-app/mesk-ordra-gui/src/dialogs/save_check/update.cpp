#include "dialogs/save_check/update.hpp"

#include "app/app.hpp"
#include "dialogs/unsaved_changes/update.hpp"
#include "document/document_tab.hpp"
#include "files/imports.hpp"
#include "messages/files.hpp"

#include <mesk/ui/task.hpp>

#include <algorithm>
#include <utility>

namespace mesk::ordra_gui::dialogs::save_check {

namespace {

// The document the question is about: the active one, which the modal
// dialog keeps active.
DocumentTab* asked_document(App& app, const PendingSaveCheck& check) {
    if (app.active_document >= app.documents.size() || app.active_tab().serial != check.document_serial) return nullptr;
    return &app.active_tab();
}

}  // namespace

ui::Task go_on(App& app) {
    app.open_dialog = DialogKind{};
    auto check = std::exchange(app.save_check, std::nullopt);
    if (!check) return ui::Task::none();
    DocumentTab* tab = asked_document(app, *check);
    if (!tab) {
        app.pending_close.reset();
        return ui::Task::none();
    }
    if (check->question == SaveQuestion::Flatten) tab->flatten_agreed = true;
    check->passed |= static_cast<std::uint8_t>(check->question);
    // The same save again: it asks its next question, or writes.
    app.save_check = check;
    ui::Task next;
    if (check->close_after_save) {
        next = unsaved_changes::save(app);
    } else {
        group::Files save = msg::Save{};
        next = handlers::handle(app, save);
    }
    // What the save did not take is spent: a later save asks again.
    if (app.open_dialog != DialogKind::SaveCheck) app.save_check.reset();
    return next;
}

ui::Task save_as(App& app) {
    app.open_dialog = DialogKind{};
    const auto check = std::exchange(app.save_check, std::nullopt);
    if (!check || !asked_document(app, *check)) {
        app.pending_close.reset();
        return ui::Task::none();
    }
    // A document whose layers the picture format cannot hold goes to the
    // format that holds them.
    std::optional<std::string> extension;
    if (check->question == SaveQuestion::Flatten) extension = "mesk";
    return files::show_save_as(app, check->close_after_save, std::move(extension));
}

}  // namespace mesk::ordra_gui::dialogs::save_check
