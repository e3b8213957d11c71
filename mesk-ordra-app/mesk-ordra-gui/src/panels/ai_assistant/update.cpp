// Messages of the AI Assistant panel: the chat tab's fields and its one
// running request, the tab choice and the image-generation server tab.
//
// A reply runs on the document it was asked about (found by its serial when it
// finishes), as one step of its history, and refreshes it whenever a tool
// call or an action script ran; when that document was closed meanwhile
// nothing runs.
#include "app/handlers.hpp"
#include "app/status.hpp"
#include "layer_ui/layer_ui.hpp"
#include "document/document_tab.hpp"
#include "document/scratch_run.hpp"
#include "messages/chat.hpp"
#include "panels/ai_assistant/ai_tasks.hpp"
#include "panels/ai_assistant/view.hpp"
#include "settings/app_settings.hpp"
#include "tasks/run.hpp"

#include <mesk/assistant/chat_session.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace mesk::ordra_gui {

namespace handlers {

namespace {

namespace ai_chat = assistant::ai_chat;

// What the request says about the active document when "Canvas ctx" is on.
std::string active_canvas_context(const App& app) {
    const auto& doc = app.active_tab().engine.document;
    const auto infos = doc.layer_infos();
    std::vector<ai_chat::CanvasLayer> layers;
    layers.reserve(infos.size());
    for (const auto& info : infos)
        layers.push_back({info.name, layer_ui::layer_kind_label(info.layer_type), info.id, info.visible, info.opacity});
    return ai_chat::canvas_context(doc.width, doc.height, layers);
}

void stop_request(App& app) {
    if (auto flag = std::exchange(app.ai_chat_abort, nullptr)) flag->store(true);
    app.ai_chat_document.reset();
}

ui::Task chat(App& app, msg::ChatInputChanged& m) {
    app.ai_chat.input = std::move(m.text);
    return app.finish_update();
}

ui::Task chat(App& app, msg::SendChat&) {
    const std::string context = app.ai_chat.canvas_context ? active_canvas_context(app) : std::string();
    auto request = ai_chat::on_send(app.ai_chat, context);
    if (!request) return app.finish_update();
    ChatMessageMap map{
        [](std::string text) { return ui::Msg(msg::ChatStreamText{std::move(text)}); },
        [](std::string text) { return ui::Msg(msg::ChatStreamThinking{std::move(text)}); },
        [](assistant::ChatDone done) {
            msg::ChatFinished finished;
            if (done.ok) finished.result = std::move(done.text);
            else finished.result = std::unexpected(std::move(done.text));
            return ui::Msg(std::move(finished));
        }};
    auto [task, handle] = ai_chat_stream_task(request->provider, std::move(request->base), std::move(request->model),
                                              std::move(request->messages), std::move(map));
    // A handle still held belongs to a request that ended on its own: it is
    // replaced, not used.
    app.ai_chat_abort = handle.flag();
    app.ai_chat_document = app.active_tab().serial;
    return std::move(task);
}

ui::Task chat(App& app, msg::NewChat&) {
    stop_request(app);
    ai_chat::on_clear(app.ai_chat);
    return app.finish_update();
}

ui::Task chat(App& app, msg::SelectChatProvider& m) {
    ai_chat::on_set_provider(app.ai_chat, m.text);
    return app.finish_update();
}

ui::Task chat(App& app, msg::ChatUrlChanged& m) {
    app.ai_chat.server_url = std::move(m.text);
    return app.finish_update();
}

ui::Task chat(App& app, msg::ChatModelChanged& m) {
    app.ai_chat.model = std::move(m.text);
    return app.finish_update();
}

ui::Task chat(App& app, msg::ToggleChatReasoning& m) {
    app.ai_chat.show_reasoning = m.value;
    return app.finish_update();
}

ui::Task chat(App& app, msg::ToggleChatCanvasContext& m) {
    app.ai_chat.canvas_context = m.value;
    return app.finish_update();
}

ui::Task chat(App& app, msg::SelectAiTab& m) { return handlers::assign(app, &App::ai_assistant_tab, m.tab); }

// The status shown is what the server answered, never assumed.
ui::Task chat(App& app, msg::CheckImageServerStatus&) {
    return image_server_status_task(app.comfyui_url, [url = app.comfyui_url](std::expected<void, std::string> r) {
        return ui::Msg(msg::ImageServerStatusChecked{url, std::move(r)});
    });
}

ui::Task chat(App& app, msg::ImageServerStatusChecked& m) {
    // An answer for an address edited since says nothing about the new one.
    if (m.url != app.comfyui_url) return app.finish_update();
    app.comfyui_status = m.result ? ComfyUiStatus::Running : ComfyUiStatus::Error;
    if (!m.result)
        show_status(app, fmt::format("ComfyUI server not reachable: {}", m.result.error()), std::chrono::seconds(6),
                    true);
    return app.finish_update();
}

// A status checked for the old address is not the new one's.
ui::Task chat(App& app, msg::ImageServerUrlChanged& m) {
    app.comfyui_url = std::move(m.text);
    app.comfyui_status = ComfyUiStatus::Unknown;
    return app.finish_update();
}

ui::Task chat(App& app, msg::ChatStreamText& m) {
    ai_chat::on_content_piece(app.ai_chat, m.text);
    return app.finish_update();
}

ui::Task chat(App& app, msg::ChatStreamThinking& m) {
    ai_chat::on_reasoning_piece(app.ai_chat, m.text);
    return app.finish_update();
}

ui::Task chat(App& app, msg::ChatFinished& m) {
    // Cancel and Clear stop the request first; an end that still arrives
    // belongs to no conversation.
    if (!app.ai_chat.is_streaming) return app.finish_update();
    const std::optional<std::uint64_t> identity = std::exchange(app.ai_chat_document, std::nullopt);
    app.ai_chat_abort.reset();
    DocumentTab* tab = identity ? app.document_by_serial(*identity) : &app.active_tab();
    // A document that long work holds takes no edits: the reply's actions
    // find no document, as for one that closed.
    if (tab && tasks::document_held(app, tab->serial)) tab = nullptr;
    const assistant::ChatDone done = m.result ? assistant::ChatDone{true, std::move(*m.result)}
                                              : assistant::ChatDone{false, std::move(m.result.error())};
    // The reply's calls and script work on a copy that comes back as one
    // step: one undo takes the whole reply back.
    std::optional<engine_api::Engine> scratch;
    if (tab && done.ok) {
        if (auto copy = scratch_copy(*tab)) scratch = std::move(*copy);
        else show_status(app, "The assistant's reply could not be applied: " + copy.error(), std::chrono::seconds(6), true);
    }
    const auto work = ai_chat::on_finished(app.ai_chat, done, scratch ? &*scratch : nullptr);
    if (scratch && work.changed_document()) take_scratch_result(*tab, *scratch, "AI Assistant");
    return app.finish_update();
}

ui::Task chat(App& app, msg::StopChat&) {
    stop_request(app);
    ai_chat::on_cancel(app.ai_chat);
    return app.finish_update();
}

ui::Task chat(App& app, msg::CopyChatTranscript&) {
    // The conversation with what is streaming now; the conversation itself
    // is not changed.
    std::vector<assistant::ChatMessage> entries = app.ai_chat.messages;
    if (!app.ai_chat.streaming_content.empty()) entries.push_back({"assistant", app.ai_chat.streaming_content, false});
    if (!app.ai_chat.streaming_reasoning.empty())
        entries.push_back({"assistant", app.ai_chat.streaming_reasoning, true});
    return clipboard_write_task(ai_chat::transcript_text(entries));
}

}  // namespace

ui::Task handle(App& app, group::Chat& m) {
    return std::visit([&](auto& message) { return chat(app, message); }, m);
}

}  // namespace handlers
}  // namespace mesk::ordra_gui
