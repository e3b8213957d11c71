// Messages of the Escape key and touch input.
//
// Escape closes the topmost open thing, one per press: popups and the
// command search first, then the viewer, an open dialog (it lies over the
// document, whose selection it may be working on), the active document's
// pending input, and with
// nothing open Shift+Escape switches the image viewer on: a plain Escape
// there does nothing, since pressing it again and again to be sure
// everything is closed is common and must not hide the editor. A finger feeds the pen state
// shared with the canvas input, so touch paints like a pen.
#include "app/app.hpp"
#include "app/handlers.hpp"
#include "document/document_tab.hpp"
#include "messages/adjustments.hpp"
#include "messages/colour_picker.hpp"
#include "messages/dialogs.hpp"
#include "messages/dock.hpp"
#include "messages/escape_touch.hpp"
#include "messages/rename.hpp"
#include "messages/selection.hpp"
#include "messages/shapes.hpp"
#include "messages/svg_editor.hpp"
#include "messages/tasks.hpp"
#include "messages/text_edit.hpp"
#include "messages/tool_drags.hpp"
#include "messages/transform.hpp"
#include "messages/viewer.hpp"

#include "tasks/run.hpp"

#include <mesk/ui/task.hpp>

#include <chrono>

#include <mutex>

namespace mesk::ordra_gui::handlers {

namespace {

template <typename Group, typename Message>
ui::Task forward(App& app, Message message) {
    Group group = std::move(message);
    return handle(app, group);
}

// The active document's pending input, innermost first; with nothing at all
// Shift+Escape opens the viewer.
ui::Task open_viewer_on_shift(App& app, bool shift) {
    if (!shift) return ui::Task::none();
    return forward<group::Viewer>(app, msg::OpenViewer{});
}

ui::Task escape_in_document(App& app, bool shift) {
    DocumentTab& tab = app.active_tab();
    if (tab.text_edit) return forward<group::TextEdit>(app, msg::CancelTextEdit{});
    if (tab.crop.visible) return forward<group::ToolDrags>(app, msg::CancelCrop{});
    if (tab.transform) return forward<group::Transform>(app, msg::TransformCancel{});
    if (tab.floating_shape || tab.selected_shape) return forward<group::Shapes>(app, msg::CancelShapeEdit{});
    if (tab.selection_bounds || tab.selection_rect_drag) return forward<group::Selection>(app, msg::Deselect{});
    return open_viewer_on_shift(app, shift);
}

ui::Task escape(App& app, bool shift) {
    if (app.layer_rename) return forward<group::Rename>(app, msg::LayerRenameCancel{});
    if (app.adjustment_picker_target) {
        app.adjustment_picker_target.reset();
        return ui::Task::none();
    }
    // The layer context menu, and with it the other two context menus, which
    // are popups of the same kind.
    if (app.layer_context_menu || app.canvas_context_menu || app.brush_context_menu) {
        app.layer_context_menu.reset();
        app.canvas_context_menu.reset();
        app.brush_context_menu.reset();
        return ui::Task::none();
    }
    if (app.color_selector_target.first != ColorPickerTarget::None)
        return forward<group::ColourPicker>(app, msg::CloseColorSelector{});
    // A side-rail panel's fly-out, and likewise the toolbar's tool fly-out.
    if (app.dock.flyout || app.tool_flyout) {
        app.dock.flyout.reset();
        app.tool_flyout.reset();
        return ui::Task::none();
    }
    if (app.palette_open || !app.palette_query.empty()) {
        app.palette_query.clear();
        app.palette_open = false;
        app.palette_highlight = 0;
        return ui::Task::none();
    }
    if (app.open_menu) {
        // An open submenu belongs to the menu it hangs from.
        app.open_menu.reset();
        app.open_submenu = kNoSubmenu;
        return ui::Task::none();
    }
    if (app.viewer_open) return forward<group::Viewer>(app, msg::OpenViewer{});
    if (app.open_dialog == DialogKind::AdjustmentLayer)
        return forward<group::Adjustments>(app, msg::CancelAdjustmentEdit{});
    if (app.open_dialog == DialogKind::SvgEditor) return forward<group::SvgEditor>(app, msg::SvgEditorCancel{});
    if (app.open_dialog.is_open()) return forward<group::Dialogs>(app, msg::CloseDialog{});
    // Running work is cancelled before anything of the document is touched.
    if (tasks::active_document_held(app) ||
        tasks::shown_task(app, std::chrono::steady_clock::now() + tasks::kShowAfter))
        return forward<group::Tasks>(app, msg::CancelTask{});
    if (app.documents.empty()) return open_viewer_on_shift(app, shift);
    return escape_in_document(app, shift);
}

ui::Task touch(App& app, const msg::TouchInput& m) {
    {
        std::lock_guard lock(app.tablet_input->mutex);
        TabletInput& pen = app.tablet_input->state;
        if (m.down) {
            pen.position = std::pair{m.x, m.y};
            pen.contact = true;
        } else {
            // The position keeps its value: a lift says nothing about where.
            pen.pressure = 1.0f;
            pen.pressure_state = 0;
            pen.contact = false;
        }
    }
    if (m.down) return app.finish_update();
    // A lifted finger also ends any dock drag it was making.
    return ui::Task::done(msg::DockEndDrags{});
}

}  // namespace

ui::Task handle(App& app, group::EscapeTouch& m) {
    if (const auto* t = std::get_if<msg::TouchInput>(&m)) return touch(app, *t);
    // Shift as last reported by the modifier listener.
    return escape(app, (app.modifiers & kModShift) != 0);
}

}  // namespace mesk::ordra_gui::handlers
