// Messages of the AI Assistant panel: the chat tab's fields and its one
// running request, the tab choice and the image-generation server tab.
//
// A reply runs on the document it was asked about (found by its serial when it
// finishes), as one step of its history, and refreshes it whenever a tool
// call or an action script ran; when that document was closed meanwhile
// nothing runs. The tool calls and action script run as long work on a copy
// of the document, which takes no edits meanwhile: the window stays
// answering, Cancel stops the work, and a run that stops (Cancel, a limit
// of what a reply may ask for, or a failure of the work) keeps nothing of it.
#include "app/handlers.hpp"
#include "app/status.hpp"
#include "document/document_tab.hpp"
#include "document/scratch_run.hpp"
#include "layer_ui/layer_ui.hpp"
#include "messages/chat.hpp"
#include "panels/ai_assistant/ai_tasks.hpp"
#include "panels/ai_assistant/reply_runner.hpp"
#include "panels/ai_assistant/reply_work.hpp"
#include "panels/ai_assistant/view.hpp"
#include "settings/app_settings.hpp"
#include "tasks/run.hpp"

#include <mesk/assistant/chat_session.hpp>
#include <mesk/support/log.hpp>
#include <mesk/support/progress.hpp>
#include <mesk/text/default_font.hpp>
#include <mesk/text/font_catalogue.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

namespace mesk::ordra_gui {

namespace {
panels::ai_assistant::ReplyRunner g_reply_runner = nullptr;
}  // namespace

void panels::ai_assistant::use_reply_runner(ReplyRunner runner) { g_reply_runner = runner; }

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

constexpr std::string_view kReplyWorkLabel = "Applying the assistant's reply";

// The long work of the finished reply the chat waits for, if it runs. While
// it runs, the request's document stays noted and its stop flag is the
// work's own: a Cancel or Clear takes it, and the work's result, finding
// the chat no longer holding it, is dropped.
const RunningTask* reply_work(const App& app) {
    if (!app.ai_chat.is_streaming || !app.ai_chat_document) return nullptr;
    const RunningTask* task = tasks::task_of_document(app, *app.ai_chat_document);
    return task && task->label == kReplyWorkLabel && !task->cancelled ? task : nullptr;
}

// What the chat says when a reply's work could not start or was stopped.
ai_chat::ReplyRun not_applied(std::string why) {
    ai_chat::ReplyRun run;
    run.stopped = std::move(why);
    return run;
}

// Stops the running request, or the work of its finished reply; true when
// that work was running: the reply then stays whole, with word that nothing
// of its work was kept.
bool stop_request(App& app) {
    bool stopped_work = false;
    if (const RunningTask* work = reply_work(app)) {
        tasks::cancel(app, work->id);
        ai_chat::store_reply(app.ai_chat, app.ai_chat.streaming_content,
                             not_applied(std::string(progress::kStoppedText)));
        stopped_work = true;
    }
    if (auto flag = std::exchange(app.ai_chat_abort, nullptr)) flag->store(true);
    app.ai_chat_document.reset();
    return stopped_work;
}

// Puts the work of a finished reply in: the document takes the copy's
// layers as one step when the work ran to its end, and the chat the reply
// with what its work did. Nothing when the chat no longer waits for it.
ui::Task reply_work_done(App& app, const std::shared_ptr<std::atomic<bool>>& waiting, std::uint64_t serial,
                         engine_api::Engine& work_on, std::string reply, const ai_chat::ReplyRun& run) {
    if (!app.ai_chat.is_streaming || app.ai_chat_abort != waiting) return app.finish_update();
    app.ai_chat_abort.reset();
    app.ai_chat_document.reset();
    DocumentTab* tab = app.document_by_serial(serial);
    if (tab && !run.stopped && run.work.changed_document()) take_scratch_result(*tab, work_on, "AI Assistant");
    ai_chat::store_reply(app.ai_chat, std::move(reply), tab ? run : not_applied("its document was closed"));
    return app.finish_update();
}

// Loads the fonts named into the working copy, which starts with none: the
// built-in one, and the system families read again from their files. A text
// the reply sets is then drawn in the font the document draws it in.
void load_fonts_into_copy(engine_api::Engine& copy, const std::vector<std::string>& names,
                          const text::FontCatalogue* catalogue) {
    for (const std::string& name : names) {
        if (copy.has_font(name)) continue;
        if (name == text::kDefaultFontName) {
            (void)copy.load_font(name, text::default_font_bytes());
        } else if (catalogue) {
            if (auto bytes = text::map_font_file(*catalogue, name)) (void)copy.load_font(name, *bytes);
        }
    }
}

// Runs the reply's work; whatever fails in it stops it, as a limit does,
// so that the chat still hears how it ended.
template <class Work>
ai_chat::ReplyRun run_reply_work(Work&& work) {
    try {
        return work();
    } catch (const std::exception& e) {
        log::error(kAppLogTarget, "the assistant's reply failed: {}", e.what());
        return not_applied(fmt::format("its work failed: {}", e.what()));
    } catch (...) {
        log::error(kAppLogTarget, "the assistant's reply failed");
        return not_applied("its work failed");
    }
}

// Runs the reply's tool calls and action script on a copy of the document
// as long work; the reply is stored when it ends.
ui::Task start_reply_work(App& app, DocumentTab& tab, std::string reply) {
    auto copy = scratch_copy(tab);
    if (!copy) {
        ai_chat::store_reply(app.ai_chat, std::move(reply), not_applied(copy.error()));
        return app.finish_update();
    }
    auto work_on = std::make_shared<engine_api::Engine>(std::move(*copy));
    ai_chat::ReplyLimits limits;
    limits.max_time = std::chrono::seconds(app.settings.script_time_limit);
    const std::uint64_t serial = tab.serial;
    auto waiting = std::make_shared<std::atomic<bool>>(false);
    app.ai_chat_abort = waiting;
    app.ai_chat_document = serial;
    tasks::TaskSpec spec{TaskKind::Filter, std::string(kReplyWorkLabel), serial, true};
    const panels::ai_assistant::ReplyRunner runner = g_reply_runner ? g_reply_runner : &ai_chat::run_reply;
    auto work = [work_on, reply = std::move(reply), limits, serial, waiting, runner, fonts = tab.engine.font_names(),
                 catalogue = app.font_database] {
        auto run = std::make_shared<ai_chat::ReplyRun>(run_reply_work([&] {
            load_fonts_into_copy(*work_on, fonts, catalogue.get());
            return runner(reply, *work_on, limits);
        }));
        if (!run->stopped && progress::stop_requested()) run->stopped = std::string(progress::kStoppedText);
        // Also after a Cancel: the chat then hears that nothing was kept.
        auto done = tasks::done([work_on, run, serial, waiting, reply](App& a) {
            return reply_work_done(a, waiting, serial, *work_on, reply, *run);
        });
        done->applies_after_stop = true;
        return done;
    };
    return tasks::start(app, std::move(spec), std::move(work));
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
    // A reply whose work runs already is not finished again.
    if (reply_work(app)) return app.finish_update();
    const std::optional<std::uint64_t> identity = std::exchange(app.ai_chat_document, std::nullopt);
    app.ai_chat_abort.reset();
    DocumentTab* tab = identity ? app.document_by_serial(*identity) : &app.active_tab();
    const assistant::ChatDone done = m.result ? assistant::ChatDone{true, std::move(*m.result)}
                                              : assistant::ChatDone{false, std::move(m.result.error())};
    if (!tab || !done.ok || !ai_chat::reply_has_work(done.text)) {
        ai_chat::on_finished(app.ai_chat, done, nullptr);
        return app.finish_update();
    }
    // A document that long work holds takes no edits.
    if (tasks::document_held(app, tab->serial)) {
        ai_chat::store_reply(app.ai_chat, done.text, not_applied("its document was busy with other work"));
        return app.finish_update();
    }
    return start_reply_work(app, *tab, done.text);
}

ui::Task chat(App& app, msg::StopChat&) {
    if (!stop_request(app)) ai_chat::on_cancel(app.ai_chat);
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

void panels::ai_assistant::reply_work_cancelling(App& app, std::uint64_t id) {
    if (const RunningTask* work = handlers::reply_work(app); work && work->id == id) handlers::stop_request(app);
}

}  // namespace mesk::ordra_gui
