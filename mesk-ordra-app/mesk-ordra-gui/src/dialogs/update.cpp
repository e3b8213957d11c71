// Dialog closing and dragging. The tone dialogs' messages come with their
// views and the live preview; until then each of them is logged and ends.
#include "app/handlers.hpp"
#include "dialogs/hosting.hpp"
#include "messages/dialogs.hpp"

namespace mesk::ordra_gui::dialogs {

void open_centred(App& app, DialogKind kind) {
    app.open_dialog = std::move(kind);
    app.dialog_offset = {0.0f, 0.0f};
    app.dialog_dragging = false;
    app.dialog_drag_anchor.reset();
}

bool opens_without_preparation(DialogKind::Kind kind) {
    switch (kind) {
    case DialogKind::NewImage:
    case DialogKind::UnsavedChanges:
    case DialogKind::About:
    case DialogKind::OpenDocuments: return true;
    default: return false;
    }
}

void follow_pointer(App& app, ui::Point point) {
    if (!app.dialog_dragging) return;
    if (app.dialog_drag_anchor) {
        app.dialog_offset.first += point.x - app.dialog_drag_anchor->x;
        app.dialog_offset.second += point.y - app.dialog_drag_anchor->y;
    }
    app.dialog_drag_anchor = point;
}

void end_drag(App& app) {
    app.dialog_dragging = false;
    app.dialog_drag_anchor.reset();
}

}  // namespace mesk::ordra_gui::dialogs

namespace mesk::ordra_gui::handlers {

namespace {

ui::Task dialogs_msg(App& app, msg::CloseDialog&) {
    dialogs::end_drag(app);
    app.open_dialog = DialogKind{};
    app.pending_close.reset();
    return app.finish_update();
}

ui::Task dialogs_msg(App& app, msg::DialogDragStart&) {
    app.dialog_dragging = true;
    app.dialog_drag_anchor = app.cursor_position;
    return app.finish_update();
}

ui::Task dialogs_msg(App& app, msg::CursorMoved& m) {
    app.cursor_position = ui::Point{m.x, m.y};
    return app.finish_update();
}

template <class M>
ui::Task dialogs_msg(App& app, M& m) {
    return not_built(app, m);
}

}  // namespace

ui::Task handle(App& app, group::Dialogs& m) {
    return std::visit([&](auto& message) { return dialogs_msg(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
