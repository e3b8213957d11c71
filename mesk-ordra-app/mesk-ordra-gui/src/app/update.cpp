// App::update: the dispatcher. It turns the incoming message into a Message,
// lets the plug-ins see it, hands it to its handler group and refreshes what
// the handler marked as changed. It changes no state of its own.
#include "app/app.hpp"
#include "app/status.hpp"
#include "app/welcome.hpp"
#include "document/document_tab.hpp"
#include "messages/message.hpp"
#include "panels/filters/preview_stash.hpp"
#include "shapes/shape_edit.hpp"
#include "tasks/gate.hpp"

#include <mesk/support/log.hpp>
#include <mesk/ui/task.hpp>

#include <fmt/format.h>

#include <chrono>
#include <new>
#include <stdexcept>

namespace mesk::ordra_gui {

namespace {

// The plug-in event of a message, when it has one.
std::optional<PluginEvent> plugin_event_of(const Message& message) {
    namespace e = plugin_event;
    switch (message.number()) {
    case msg::SelectTool::kVariant: return e::ToolChanged{message.get_if<msg::SelectTool>()->tool};
    case msg::CanvasPressed::kVariant: return e::DrawingStarted{};
    case msg::CanvasReleased::kVariant: return e::DrawingFinished{};
    case msg::RequestRender::kVariant: return e::RenderRequested{};
    case msg::Undo::kVariant: return e::Undo{};
    case msg::Redo::kVariant: return e::Redo{};
    case msg::SelectLayer::kVariant: return e::LayerSelected{message.get_if<msg::SelectLayer>()->layer_id};
    case msg::LayerTargetSelect::kVariant: return e::LayerSelected{message.get_if<msg::LayerTargetSelect>()->layer_id};
    case msg::AddLayer::kVariant: return e::LayerAdded{};
    case msg::DeleteLayer::kVariant: return e::LayerDeleted{message.get_if<msg::DeleteLayer>()->layer_id};
    default: return std::nullopt;
    }
}

// A step that ran out of memory (a count or a size past what the machine
// holds) is dropped with a word in the window, instead of ending the
// program and every open document with it. A history entry it recorded
// before it failed is undone, so its document is left as it was.
void drop_failed_step(App& app, std::uint64_t document, std::int64_t history_before, const char* why) {
    log::error(kAppLogTarget, "A step ran out of memory ({}); it was not applied", why);
    for (DocumentTab& tab : app.documents) {
        if (tab.serial != document) continue;
        try {
            while (tab.engine.document.history.cursor() > history_before && tab.engine.undo()) {
            }
        } catch (const std::exception&) {
            log::error(kAppLogTarget, "The failed step could not be undone");
        }
        tab.composite_marked = tab.panels_marked = true;
    }
    app.tool_state.stroke_active = false;
    show_status(app, "Not enough memory to finish that step; it was not applied", std::chrono::seconds(8), true);
}

// Steps the history dropped to stay within the memory budget are said once.
void say_trimmed_history(App& app) {
    std::size_t dropped = 0;
    for (DocumentTab& tab : app.documents) dropped += tab.engine.document.history.take_trimmed_steps();
    if (dropped == 0) return;
    show_status(app,
                fmt::format("Memory budget reached: the {} oldest undo step{} dropped", dropped,
                            dropped == 1 ? " was" : "s were"),
                std::chrono::seconds(8), true);
}

}  // namespace

ui::Task App::update(ui::Msg incoming) {
    std::optional<Message> decoded = decode_message(std::move(incoming));
    if (!decoded) {
        log::error(kAppLogTarget, "a message of an unknown type reached the application");
        return ui::Task::none();
    }
    Message& message = *decoded;
    advance_selection_phase();
    if (status_message && std::chrono::steady_clock::now() >= status_message->expiry) status_message.reset();
    // Plug-ins see the message before its handler; their answers are not used.
    if (auto event = plugin_event_of(message)) (void)plugins.dispatch(*event, tool_state);
    // The pointer event the canvas handled itself, the layer row's no-op,
    // the consumed input and the SVG editor's release change nothing.
    if (message.changes_nothing()) return finish_update();
    // A document that long work holds takes no edits until the work ends.
    if (ui::Task held; tasks::stopped_by_task(*this, message, held)) return held;
    // Behind the welcome card the hidden blank document takes no edits.
    if (ui::Task dropped; stopped_by_welcome(*this, message, dropped)) return dropped;
    // A step that may change a document ends a live preview first: the step
    // works on the layer's own pixels, records them, and no Cancel later
    // writes the stashed pixels over what it did.
    if (layer_preview_stash && !keeps_layer_preview(message)) end_layer_preview(*this);
    const std::uint64_t active_before = active_document < documents.size() ? active_tab().serial : 0;
    const std::int64_t history_before = active_document < documents.size() ? active_tab().engine.document.history.cursor() : 0;
    ui::Task task;
    try {
        task = std::visit([this](auto& group) { return handlers::handle(*this, group); }, message.groups());
    } catch (const std::bad_alloc& e) {
        drop_failed_step(*this, active_before, history_before, e.what());
    } catch (const std::length_error& e) {
        drop_failed_step(*this, active_before, history_before, e.what());
    }
    shapes::end_inactive_shape_edit(*this);
    // A change this message made without a history entry stays marked.
    for (DocumentTab& tab : documents) {
        tab.settle_change_note();
        // The selection steps of entries this message dropped go at once,
        // before a later entry is made in the same place in memory.
        tab.selection_steps.follow(tab.engine.document.history);
    }
    say_trimmed_history(*this);
    refresh_marked();
    // Whichever handler made another document active (a switch, a close, the
    // close prompt, an answer for a document), the canvas shows it whole.
    if (active_document < documents.size() && active_tab().serial != active_before) {
        active_tab().full_upload = true;
        active_tab().selection_dirty = true;
    }
    return task;
}

}  // namespace mesk::ordra_gui
