#include "tasks/gate.hpp"

#include "app/app.hpp"
#include "app/status.hpp"
#include "document/document_tab.hpp"
#include "menus/input.hpp"
#include "menus/palette_search.hpp"
#include "messages/message.hpp"
#include "panels/ai_assistant/reply_work.hpp"
#include "tasks/run.hpp"

#include <mesk/assistant/chat_session.hpp>
#include <mesk/support/log.hpp>
#include <mesk/ui/task.hpp>

#include <chrono>
#include <cstdint>
#include <vector>

namespace mesk::ordra_gui::tasks {

namespace {

using K = MenuAction::Kind;

// Menu commands that leave the active document alone: new and opened
// documents, the view, the panels, the look.
bool command_leaves_document(const MenuAction& action) {
    switch (action.kind()) {
    case K::New:
    case K::Open:
    case K::OpenRecent:
    case K::ClearRecent:
    case K::ImageSubmenu:
    case K::ZoomIn:
    case K::ZoomOut:
    case K::FitTheArea:
    case K::PixelToPixel:
    case K::ResetPan:
    case K::ViewerMode:
    case K::TogglePanel:
    case K::OpenDocuments:
    case K::ResetLayout:
    case K::Theme:
    case K::About: return true;
    default: return false;
    }
}

// Whether the message may run while the active document is held.
bool leaves_held_document(const App& app, const Message& message) {
    return std::visit(
        [&](const auto& group) {
            using G = std::decay_t<decltype(group)>;
            if constexpr (std::is_same_v<G, group::Ticks> || std::is_same_v<G, group::CanvasView> ||
                          std::is_same_v<G, group::Dock> || std::is_same_v<G, group::DockProfiles> ||
                          std::is_same_v<G, group::Window> || std::is_same_v<G, group::ScriptText> ||
                          std::is_same_v<G, group::Tasks> || std::is_same_v<G, group::EscapeTouch>) {
                return true;
            } else if constexpr (std::is_same_v<G, group::Files>) {
                if (const auto* answer = std::get_if<msg::FileDialogResult>(&group)) {
                    // An answer for the held document waits for nothing: it is refused.
                    const auto& op = app.pending_file_op;
                    return !op || !op->document_serial || !document_held(app, *op->document_serial) || !answer->path;
                }
                return !(std::holds_alternative<msg::Save>(group) || std::holds_alternative<msg::SaveAs>(group) ||
                         std::holds_alternative<msg::ShowExportDialog>(group));
            } else if constexpr (std::is_same_v<G, group::Menus>) {
                if (const auto* run = std::get_if<msg::RunMenuItem>(&group)) return command_leaves_document(run->action);
                if (const auto* run = std::get_if<msg::MenuCommand>(&group)) return command_leaves_document(run->action);
                if (std::holds_alternative<msg::PaletteActivate>(group)) {
                    const auto matches = menus::command_palette_matches(app);
                    return app.palette_highlight >= matches.size() ||
                           command_leaves_document(matches[app.palette_highlight].command);
                }
                return true;
            } else if constexpr (std::is_same_v<G, group::Scripts>) {
                return !(std::holds_alternative<msg::RunScript>(group) ||
                         std::holds_alternative<msg::RunGeneratedScript>(group));
            } else if constexpr (std::is_same_v<G, group::Chat>) {
                return !std::holds_alternative<msg::SendChat>(group);
            } else if constexpr (std::is_same_v<G, group::Viewer>) {
                return true;
            } else {
                return false;
            }
        },
        message.groups());
}

// The commands that may start work that holds the active document: a save,
// an export, a script, the assistant, a menu command on the document.
bool may_hold_document(const App& app, const Message& message) {
    // A finished reply of the assistant that holds tool calls or a script
    // runs them as work on the document it was asked about.
    if (const auto* finished = message.get_if<msg::ChatFinished>())
        return finished->result && assistant::ai_chat::reply_has_work(*finished->result);
    const bool starts_work = std::visit(
        [](const auto& group) {
            using G = std::decay_t<decltype(group)>;
            return std::is_same_v<G, group::Files> || std::is_same_v<G, group::Menus> ||
                   std::is_same_v<G, group::Scripts> || std::is_same_v<G, group::Chat>;
        },
        message.groups());
    return starts_work && !leaves_held_document(app, message);
}

// A pointer gesture on the canvas still under way: a stroke or a drag of a
// tool, a transform handle or a text box.
bool gesture_under_way(const App& app) {
    if (app.active_document >= app.documents.size()) return false;
    const DocumentTab& tab = app.active_tab();
    return app.tool_state.stroke_active || tab.transform_drag_point || tab.text_box_drag;
}

}  // namespace

bool stopped_by_task(App& app, const Message& message, ui::Task& next) {
    // Work asked for in the middle of a gesture (a save by its shortcut while
    // the button is still down) takes the gesture as finished: it is ended
    // as its release would end it, into the history, with what the release
    // asks for at once, and only then the command runs. Otherwise the work
    // would take the document with a stroke half laid and held by no entry,
    // and refuse the release that ends it.
    if (gesture_under_way(app) && !active_document_held(app) && may_hold_document(app, message)) {
        ui::Task released = app.update(msg::CanvasReleased{});
        if (!gesture_under_way(app)) {
            std::vector<ui::Task> steps;
            for (auto& entry : released.entries()) {
                if (auto* ready = std::get_if<ui::Task::Ready>(&entry.action)) {
                    steps.push_back(app.update(std::move(ready->message)));
                } else {
                    ui::Task later;
                    later.entries().push_back(std::move(entry));
                    steps.push_back(std::move(later));
                }
            }
            steps.push_back(app.update(ui::Msg(message)));
            next = ui::Task::batch(std::move(steps));
            return true;
        }
    }
    if (app.running_tasks.empty()) return false;
    if (const auto* close = message.get_if<msg::CloseDocument>()) {
        if (close->index >= app.documents.size()) return false;
        const std::uint64_t serial = app.documents[close->index].serial;
        const RunningTask* task = task_of_document(app, serial);
        if (!task) return false;
        // The document closes (asking about unsaved changes as ever) once
        // its work has stopped. The chat stops waiting for a reply's work
        // now: work stopped before it began never answers it.
        panels::ai_assistant::reply_work_cancelling(app, task->id);
        cancel(app, task->id);
        if (std::ranges::find(app.close_after_task, serial) == app.close_after_task.end())
            app.close_after_task.push_back(serial);
        show_status(app, "Cancelling…; the document closes once its work has stopped", std::chrono::seconds(5), false);
        next = app.finish_update();
        return true;
    }
    if (message.holds<msg::CloseWindow>()) {
        // Saves and exports run to their end, so that nothing the user asked
        // to keep is lost; everything else stops. The window closes then.
        std::vector<std::uint64_t> stopping;
        for (const RunningTask& t : app.running_tasks)
            if (t.kind != TaskKind::Save && t.kind != TaskKind::Export) stopping.push_back(t.id);
        for (const std::uint64_t id : stopping) {
            panels::ai_assistant::reply_work_cancelling(app, id);
            cancel(app, id);
        }
        app.close_window_after_tasks = true;
        show_status(app, "Closing once the running work has ended…", std::chrono::seconds(30), false);
        next = app.finish_update();
        return true;
    }
    if (!active_document_held(app) || leaves_held_document(app, message)) return false;
    log::info(kAppLogTarget, "refused while the document is held: {}", message.name());
    if (const RunningTask* task = task_of_document(app, app.active_tab().serial)) show_busy(app, *task);
    next = app.finish_update();
    return true;
}

}  // namespace mesk::ordra_gui::tasks
