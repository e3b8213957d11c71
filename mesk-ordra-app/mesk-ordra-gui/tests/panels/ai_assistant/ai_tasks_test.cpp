// The assistant's window tasks, run by a headless runtime against a scripted
// server on the loopback interface.
#include "panels/ai_assistant/ai_tasks.hpp"

#include "headless_window.hpp"

#include "../../../mesk-assistant/tests/fake_server.hpp"

#include <mesk/ui/flex.hpp>
#include <mesk/ui/runtime.hpp>
#include <mesk/ui/space.hpp>

#include <gtest/gtest.h>

#include <variant>

using namespace std::chrono_literals;
using mesk::assistant::testing::FakeServer;
using mesk::assistant::testing::ScriptedReply;
using namespace mesk;

namespace {

// A minimal program that runs the task under test and records what comes back. The runtime only
// gets a task to run from update's return value, so Start carries it in. The other messages append
// one prefixed line to log, and the tests compare the log as a whole, which checks order and count
// together.
struct ChatApp {
    struct Start { ui::Task task; };
    struct Piece { std::string text; };
    struct Reasoning { std::string text; };
    struct Finished { assistant::ChatDone done; };
    struct Script { assistant::ai_script::ScriptResult result; };
    using Message = std::variant<Start, Piece, Reasoning, Finished, Script>;

    std::vector<std::string> log;

    ui::Task update(Message m) {
        return std::visit(
            [&](auto& msg) -> ui::Task {
                using T = std::decay_t<decltype(msg)>;
                // The task is moved out of the message, which is why update takes m by value and
                // the visitor takes a non-const reference.
                if constexpr (std::is_same_v<T, Start>) return std::move(msg.task);
                else if constexpr (std::is_same_v<T, Piece>) log.push_back("piece:" + msg.text);
                else if constexpr (std::is_same_v<T, Reasoning>) log.push_back("reasoning:" + msg.text);
                else if constexpr (std::is_same_v<T, Finished>) log.push_back(std::string(msg.done.ok ? "done:" : "error:") + msg.done.text);
                else log.push_back(std::string(msg.result.ok ? "script:" : "script-error:") + msg.result.text);
                return ui::Task::none();
            },
            m);
    }
    ui::Element view() const { return ui::column(ui::Space(ui::Length::fixed(10), ui::Length::fixed(10))); }
    ui::Subscription subscription() const { return ui::Subscription::none(); }
};

struct AiTasks : ::testing::Test {
    ChatApp app;
    // Member order matters: the adapter is built on app and the runtime on the adapter, and
    // destruction runs the other way round.
    ui::ProgramAdapter<ChatApp> program{app};
    ui::Runtime runtime{program, ordra_gui::test::headless_window({100, 100})};

    // The callbacks are matched by position: reply text, reasoning text, then the final result.
    ordra_gui::ChatMessageMap map() {
        return {[](std::string t) { return ui::Msg(ChatApp::Message(ChatApp::Piece{std::move(t)})); },
                [](std::string t) { return ui::Msg(ChatApp::Message(ChatApp::Reasoning{std::move(t)})); },
                [](assistant::ChatDone d) { return ui::Msg(ChatApp::Message(ChatApp::Finished{std::move(d)})); }};
    }
    // One process call is enough for update to hand the task over; what the task sends back is
    // handled later, inside wait_until.
    void start(ui::Task t) {
        runtime.push_message(ui::Msg(ChatApp::Message(ChatApp::Start{std::move(t)})));
        runtime.process();
    }
};

// One line of a streamed reply. line("Hel", "hm") gives
// {"message":{"content":"Hel","thinking":"hm"}} and a newline. The text goes in unescaped, so it
// must already be valid inside a JSON string.
std::string line(const std::string& content, const std::string& thinking = "") {
    std::string s = "{\"message\":{\"content\":\"" + content + "\"";
    if (!thinking.empty()) s += ",\"thinking\":\"" + thinking + "\"";
    return s + "}}\n";
}

}  // namespace

TEST_F(AiTasks, ChatPiecesArriveInOrderThenOneFinishedMessage) {
    FakeServer server({200, "OK", {line("Hel", "hm"), line("lo")}});
    auto [task, handle] = ordra_gui::ai_chat_stream_task(assistant::AiProvider::Ollama, server.base_url(), "m",
                                                          {{"system", "S"}, {"user", "hi"}}, map());
    start(std::move(task));
    // Two lines make four entries, because the first carries both reasoning and text. The finished
    // text joins the pieces, "Hel" and "lo", without the reasoning.
    ASSERT_TRUE(runtime.wait_until([&] { return app.log.size() == 4; }, 30000ms));
    EXPECT_EQ(app.log, (std::vector<std::string>{"reasoning:hm", "piece:Hel", "piece:lo", "done:Hello"}));
}

TEST_F(AiTasks, AServerErrorGivesOnlyTheFinishedMessage) {
    FakeServer server({503, "Service Unavailable", {"busy"}});
    auto [task, handle] = ordra_gui::ai_chat_stream_task(assistant::AiProvider::Ollama, server.base_url(), "m", {}, map());
    start(std::move(task));
    ASSERT_TRUE(runtime.wait_until([&] { return !app.log.empty(); }, 30000ms));
    // The predicate is never true, so this runs the runtime for the whole 50 ms and gives a
    // wrongly sent second message time to show up. The result is of no interest.
    runtime.wait_until([] { return false; }, 50ms);
    EXPECT_EQ(app.log, (std::vector<std::string>{"error:HTTP 503 Service Unavailable: busy"}));
}

TEST_F(AiTasks, StoppingEndsTheChatWithoutAFinishedMessage) {
    ScriptedReply slow{200, "OK", {line("a"), line("b"), line("c"), line("d"), line("e")}};
    // Only "a" goes out at first; the other four pieces wait for release, so the abort is sure to
    // come before them.
    slow.free_pieces = 1;
    FakeServer server(slow);
    auto [task, handle] = ordra_gui::ai_chat_stream_task(assistant::AiProvider::Ollama, server.base_url(), "m", {}, map());
    start(std::move(task));
    ASSERT_TRUE(runtime.wait_until([&] { return !app.log.empty(); }, 30000ms));
    handle.abort();
    server.release(4);  // the rest arrives after the abort
    ASSERT_TRUE(server.wait_finished(30000ms));
    runtime.wait_until([] { return false; }, 50ms);
    EXPECT_EQ(app.log, (std::vector<std::string>{"piece:a"}));
}

TEST_F(AiTasks, ScriptRequestYieldsOneMessage) {
    // The doubled backslash leaves \n as a JSON escape, which decodes to the line breaks around
    // the fence. The result is expected to hold the fenced body alone.
    FakeServer server({200, "OK", {"{\"message\":{\"content\":\"```dsl\\nlayer Sky\\n```\"}}"}});
    start(ordra_gui::ai_script_request_task("ollama", {server.base_url(), "m"}, "a sky", [](assistant::ai_script::ScriptResult r) {
        return ui::Msg(ChatApp::Message(ChatApp::Script{std::move(r)}));
    }));
    ASSERT_TRUE(runtime.wait_until([&] { return !app.log.empty(); }, 30000ms));
    EXPECT_EQ(app.log, (std::vector<std::string>{"script:layer Sky"}));
}
