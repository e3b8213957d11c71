// Dialog closing and dragging. The tone dialogs' messages come with their
// views and the live preview; until then each of them is logged and ends.
#include "app/handlers.hpp"
#include "dialogs/hosting.hpp"
#include "messages/adjustments.hpp"
#include "messages/dialogs.hpp"
#include "messages/layer_styles.hpp"

#include <utility>

namespace mesk::ordra_gui::dialogs {

void follow_pointer(App& app, ui::Point point) {
    if (!app.dialog_dragging) return;
    if (app.dialog_drag_anchor) {
        app.dialog_offset.first += point.x - app.dialog_drag_anchor->first;
        app.dialog_offset.second += point.y - app.dialog_drag_anchor->second;
    }
    app.dialog_drag_anchor = std::pair{point.x, point.y};
}

void end_drag(App& app) {
    app.dialog_dragging = false;
    app.dialog_drag_anchor.reset();
}

}  // namespace mesk::ordra_gui::dialogs

namespace mesk::ordra_gui::handlers {

namespace {

// Gives the layer its unfiltered pixels back, when a preview stash holds them.
void restore_preview(App& app) {
    if (app.documents.empty() || !app.restore_layer_preview()) return;
    app.invalidate_composite();
    app.invalidate_panels();
}

// Cancel, Close or Escape: the open kind's own cancel step, then no dialog.
ui::Task dialogs_msg(App& app, msg::CloseDialog&) {
    dialogs::end_drag(app);
    app.filter_preview_pending = false;
    switch (app.open_dialog.kind) {
    case DialogKind::BrightnessContrast:
    case DialogKind::HueSaturation:
        restore_preview(app);
        if (app.tool_before_dialog) app.tool_state.tool = *std::exchange(app.tool_before_dialog, std::nullopt);
        break;
    case DialogKind::LiveFilter:
        if (app.filter_preview_on) restore_preview(app);
        app.filter_preview_on = false;
        app.selected_filter = FilterDialogKind::None;
        app.filter_params.reset();
        break;
    case DialogKind::Curves:
        if (app.curves_preview_on) restore_preview(app);
        app.curves_preview_on = false;
        break;
    // The editors that write to the layer as they go undo what they wrote.
    case DialogKind::AdjustmentLayer: {
        group::Adjustments cancel{msg::CancelAdjustmentEdit{}};
        return handle(app, cancel);
    }
    case DialogKind::LayerStyle: {
        group::LayerStyles cancel{msg::CancelLayerStyleDialog{}};
        return handle(app, cancel);
    }
    default: break;
    }
    app.open_dialog = DialogKind{};
    app.pending_close.reset();
    return app.finish_update();
}

ui::Task dialogs_msg(App& app, msg::DialogDragStart&) {
    app.dialog_dragging = true;
    app.dialog_drag_anchor.reset();
    if (app.cursor_position) app.dialog_drag_anchor = std::pair{app.cursor_position->x, app.cursor_position->y};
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
