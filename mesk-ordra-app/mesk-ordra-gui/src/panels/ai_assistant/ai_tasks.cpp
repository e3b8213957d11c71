/*
 * Builds the tasks behind the assistant panel: a streamed chat, a script request, a probe of the
 * image server and a clipboard write. Each function only packs its arguments into a closure and
 * returns; the work happens when the runtime runs the task. Results come back as messages made by
 * the caller's callbacks, and the clipboard write yields none.
 */
#include "panels/ai_assistant/ai_tasks.hpp"

#include <mesk/assistant/http_client.hpp>
#include <mesk/ui/clipboard.hpp>

#include <chrono>
#include <memory>

namespace mesk::ordra_gui {

std::pair<ui::Task, ui::AbortHandle> ai_chat_stream_task(assistant::AiProvider provider, std::string base,
                                                         std::string model,
                                                         std::vector<assistant::RequestMessage> messages,
                                                         ChatMessageMap map, assistant::ChatLimits limits) {
    // The stop flag is the abortable task's own; the producer starts later,
    // once the flag is in place.
    auto stop = std::make_shared<std::shared_ptr<std::atomic<bool>>>();
    auto task = ui::Task::stream([=, messages = std::move(messages), map = std::move(map)](ui::StreamSender& out) mutable {
        // The chat stream keeps its own bounded queue of 32 events; this
        // worker forwards them one by one as messages.
        assistant::ChatStream stream(provider, base, model, std::move(messages), limits);
        // The inner pointer is null until the abortable task's flag is stored, hence the test
        // before handing it on.
        if (*stop) stream.abort_when(*stop);
        while (auto event = stream.next()) {
            // A stop may land while next() is waiting, so an event that arrives after it is
            // dropped here instead of being sent.
            if (out.is_aborted()) {
                stream.abort();
                return;
            }
            std::visit(
                [&](auto& e) {
                    using T = std::decay_t<decltype(e)>;
                    // The last branch takes every other event type, so a new one added to the
                    // variant would be passed to finished.
                    if constexpr (std::is_same_v<T, assistant::ChatContent>) out.send(map.reply_piece(std::move(e.text)));
                    else if constexpr (std::is_same_v<T, assistant::ChatReasoning>) out.send(map.reasoning_piece(std::move(e.text)));
                    else out.send(map.finished(std::move(e)));
                },
                *event);
        }
    });
    // The closure copied the outer pointer before any flag existed. Filling the inner one through
    // that shared slot lets the producer see it; a plain captured flag would stay null.
    auto [abortable, handle] = std::move(task).abortable();
    *stop = handle.flag();
    return {std::move(abortable), handle};
}

ui::Task ai_script_request_task(std::string provider, assistant::ai_script::ScriptGenTarget target,
                                std::string description,
                                std::function<ui::Msg(assistant::ai_script::ScriptResult)> to_message) {
    return ui::Task::perform([provider = std::move(provider), target = std::move(target),
                              description = std::move(description), to_message = std::move(to_message)] {
        return to_message(assistant::ai_script::generate_script(provider, target, description));
    });
}

ui::Task image_server_status_task(std::string base,
                                  std::function<ui::Msg(std::expected<void, std::string>)> to_message) {
    // Mutable because trailing slashes are trimmed from the captured base: "host//" becomes
    // "host/system_stats". The empty check keeps back() off an empty string.
    return ui::Task::perform([base = std::move(base), to_message = std::move(to_message)]() mutable {
        while (!base.empty() && base.back() == '/') base.pop_back();
        namespace http = assistant::http;
        http::Request request;
        request.url = base + "/system_stats";
        request.connect_timeout = std::chrono::seconds(3);
        request.total_timeout = std::chrono::seconds(5);
        std::string body;
        const http::Result r = http::get(request, body, 64 * 1024);
        if (r.outcome == http::Outcome::Completed && r.status == 200) return to_message({});
        // A 503 reports its status text. Status 0, or a 200 whose outcome is not Completed, falls
        // through to the transfer's own error.
        if (r.status != 0 && r.status != 200) return to_message(std::unexpected(http::status_text(r.status)));
        return to_message(std::unexpected(r.error.empty() ? std::string("no reply") : r.error));
    });
}

ui::Task clipboard_write_task(std::string text) {
    // Running the closure moves the text out, so it serves a single run.
    return ui::Task::clipboard([text = std::move(text)](ui::Clipboard& clipboard) mutable {
        clipboard.write(std::move(text));
        return ui::Task::none();
    });
}

}  // namespace mesk::ordra_gui
