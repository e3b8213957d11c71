// The chat tab's messages through App::update, with requests to a scripted
// server on the loopback interface run by a headless runtime.
#include "document_state.hpp"
#include "finish_work.hpp"
#include "headless_window.hpp"
#include "test_support.hpp"

#include "panels/ai_assistant/reply_runner.hpp"
#include "tasks/run.hpp"

#include "../../../mesk-assistant/tests/fake_server.hpp"

#include <mesk/assistant/actions.hpp>
#include <mesk/assistant/chat_session.hpp>
#include <mesk/support/log.hpp>
#include <mesk/support/memory.hpp>
#include <mesk/support/progress.hpp>
#include <mesk/text/default_font.hpp>
#include <mesk/text/font_catalogue.hpp>
#include <mesk/ui/runtime.hpp>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>

using namespace mesk::ordra_gui;
namespace ui = mesk::ui;
using mesk::assistant::ChatMessage;
using mesk::assistant::testing::FakeServer;
using mesk::assistant::testing::ScriptedReply;
using namespace std::chrono_literals;

namespace {

// Builds one line of a streamed reply; reasoning is added only when given. Nothing is escaped
// here, so a caller with quotes or line breaks in the text must write them as JSON escapes. The
// stream builders further down escape for themselves.
std::string line(const std::string& content, const std::string& thinking = "") {
    std::string s = "{\"message\":{\"content\":\"" + content + "\"";
    if (!thinking.empty()) s += ",\"thinking\":\"" + thinking + "\"";
    return s + "}}\n";
}

// The application in a headless runtime, pointed at a scripted server.
struct Chat : ::testing::Test {
    // Declared in the order they depend on each other: the adapter is built on app and the runtime
    // on the adapter. The tests read app directly to see what the runtime's updates did.
    App app = test::boot();
    ui::ProgramAdapter<App> program{app};
    ui::Runtime runtime{program, test::headless_window({200, 200})};

    // Runs the message through App::update at once. Whatever a task started by it sends back is
    // handled only while wait_until runs, so a test can check the state in between.
    template <class M>
    void send(M m) {
        runtime.push_message(ui::Msg(std::move(m)));
        runtime.process();
    }
    // The address is set on each call, after any choice of provider, because choosing a provider
    // replaces the address with that provider's own.
    void ask(const FakeServer& server, std::string text) {
        send(msg::ChatUrlChanged{server.base_url()});
        send(msg::ChatInputChanged{std::move(text)});
        send(msg::SendChat{});
    }
    // Streaming covers more than the network: the flag stays set until the tool calls and script
    // of the reply have ended too. Returns false when the time runs out.
    bool idle_within(std::chrono::milliseconds t) {
        return runtime.wait_until([&] { return !app.ai_chat.is_streaming; }, t);
    }
    // Lets the held-back rest of the reply go and waits until the server has
    // written it (or the client has gone), then runs whatever that queued.
    void release_rest(FakeServer& server, int pieces) {
        server.release(pieces);
        ASSERT_TRUE(server.wait_finished(30000ms));
        // A predicate that is never true keeps the runtime going for the full 50 ms, so that late
        // messages are handled before the test looks at the state.
        runtime.wait_until([] { return false; }, 50ms);
    }
};

}  // namespace

TEST_F(Chat, SendStreamsTheReplyIntoTheConversation) {
    ScriptedReply reply{200, "OK", {line("Hel", "hm"), line("lo")}};
    // Holding back the second piece freezes the reply at "Hel", so the state in mid-reply can be
    // checked without a race.
    reply.free_pieces = 1;
    FakeServer server(reply);
    ask(server, "  hi there \n");
    // The question is stored without its surrounding blanks and line break. The last field of a
    // ChatMessage marks reasoning, as the "hm" entry below shows.
    EXPECT_EQ(app.ai_chat.messages, (std::vector<ChatMessage>{{"user", "hi there", false}}));
    EXPECT_EQ(app.ai_chat.input, "");
    EXPECT_TRUE(app.ai_chat.is_streaming);
    ASSERT_TRUE(runtime.wait_until([&] { return app.ai_chat.streaming_content == "Hel"; }, 30000ms));

    // Another send while the reply streams does nothing and keeps the text.
    send(msg::ChatInputChanged{"more"});
    send(msg::SendChat{});
    EXPECT_EQ(app.ai_chat.input, "more");
    EXPECT_EQ(app.ai_chat.messages.size(), 1u);

    server.release();
    ASSERT_TRUE(idle_within(30000ms));
    // Reasoning becomes an entry of its own, placed after the reply it came with.
    EXPECT_EQ(app.ai_chat.messages, (std::vector<ChatMessage>{{"user", "hi there", false},
                                                               {"assistant", "Hello", false},
                                                               {"assistant", "hm", true}}));
    EXPECT_FALSE(app.ai_chat_abort);
    // A single request shows that the refused second send did not reach the server either.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(Chat, StopKeepsThePartialReplyAndNothingLaterArrives) {
    ScriptedReply reply{200, "OK", {line("Hel"), line("lo"), line(" again")}};
    reply.free_pieces = 1;
    FakeServer server(reply);
    ask(server, "hi");
    ASSERT_TRUE(runtime.wait_until([&] { return app.ai_chat.streaming_content == "Hel"; }, 30000ms));
    // Stopping turns the text received so far into an ordinary assistant entry. The two remaining
    // pieces are released only after this, so anything they still added would show in the checks
    // below.
    send(msg::StopChat{});
    EXPECT_FALSE(app.ai_chat.is_streaming);
    release_rest(server, 2);
    EXPECT_EQ(app.ai_chat.messages,
              (std::vector<ChatMessage>{{"user", "hi", false}, {"assistant", "Hel", false}}));
    EXPECT_EQ(app.ai_chat.streaming_content, "");
}

TEST_F(Chat, CopyAllPutsTheTranscriptWithTheLiveReplyOnTheClipboard) {
    ScriptedReply reply{200, "OK", {line("Hel", "hm"), line("lo")}};
    reply.free_pieces = 1;
    FakeServer server(reply);
    ask(server, "hi");
    ASSERT_TRUE(runtime.wait_until([&] { return app.ai_chat.streaming_content == "Hel"; }, 30000ms));
    send(msg::CopyChatTranscript{});
    // The unfinished reply and its reasoning are laid out just like stored entries, though
    // messages holds only the question at this point. Once the reply has ended, the same layout
    // comes from the stored entries.
    EXPECT_EQ(runtime.clipboard().read(), "user:\nhi\n\nassistant:\nHel\n\nReasoning:\nhm");
    EXPECT_EQ(app.ai_chat.messages.size(), 1u);  // copying changes nothing

    server.release();
    ASSERT_TRUE(idle_within(30000ms));
    send(msg::CopyChatTranscript{});
    EXPECT_EQ(runtime.clipboard().read(), "user:\nhi\n\nassistant:\nHello\n\nReasoning:\nhm");
}

TEST_F(Chat, ClearDuringAReplyStopsItAndEmptiesTheConversation) {
    ScriptedReply reply{200, "OK", {line("a"), line("b"), line("c")}};
    reply.free_pieces = 1;
    FakeServer server(reply);
    ask(server, "hi");
    ASSERT_TRUE(runtime.wait_until([&] { return !app.ai_chat.streaming_content.empty(); }, 30000ms));
    // The draft is typed before the clear, to show that clearing drops the conversation and the
    // live reply but keeps the input field and the server address.
    send(msg::ChatInputChanged{"draft"});
    send(msg::NewChat{});
    release_rest(server, 2);
    EXPECT_TRUE(app.ai_chat.messages.empty());
    EXPECT_FALSE(app.ai_chat.is_streaming);
    EXPECT_EQ(app.ai_chat.streaming_content, "");
    EXPECT_EQ(app.ai_chat.input, "draft");
    EXPECT_EQ(app.ai_chat.server_url, server.base_url());
}

TEST_F(Chat, TheServerGetsTheCanvasDescriptionButTheBubbleOnlyTheText) {
    FakeServer server({200, "OK", {line("ok")}});
    // The test depends on the canvas description being switched on by default, so that is checked
    // before anything is sent.
    ASSERT_TRUE(app.ai_chat.canvas_context);
    ask(server, "paint");
    ASSERT_TRUE(idle_within(30000ms));
    EXPECT_EQ(app.ai_chat.messages.front(), (ChatMessage{"user", "paint", false}));
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string body = server.requests()[0].body;
    // The body is raw JSON, so the search is for the escaped form: a backslash and an n where the
    // message has a line break, and a backslash before each quote around the layer name.
    EXPECT_NE(body.find("paint\\n\\n[Active Canvas State: Size 800x600 px. Layers:"), std::string::npos) << body;
    EXPECT_NE(body.find("\\\"Background\\\" (Type: Raster"), std::string::npos) << body;
}

TEST_F(Chat, ARepliesToolsActionScriptThenTheReplyAndTheDocumentIsUnsaved) {
    // This text passes through line, which escapes nothing, so its quotes and line breaks are
    // written as JSON escapes. Once decoded it holds two tool calls in separate blocks and one
    // script.
    const std::string reply =
        "Here you go.\\n```json\\n{\\\"tool\\\": \\\"create_layer\\\", \\\"parameters\\\": {\\\"name\\\": \\\"Sky\\\"}}\\n```\\n"
        "```json\\n{\\\"tool\\\": \\\"create_layer\\\", \\\"parameters\\\": {\\\"name\\\": \\\"Sea\\\"}}\\n```\\n"
        "```dsl\\nlayer Sun\\n```";
    FakeServer server({200, "OK", {line(reply)}});
    ask(server, "draw");
    ASSERT_TRUE(idle_within(30000ms));
    const auto& m = app.ai_chat.messages;
    // The question, one entry for each of the two calls, the script's notice, and the reply last.
    ASSERT_EQ(m.size(), 5u);
    EXPECT_EQ(m[1].role, "tool");
    EXPECT_EQ(m[2].role, "tool");
    EXPECT_NE(m[1].content.find("create_layer"), std::string::npos) << m[1].content;
    EXPECT_EQ(m[3], (ChatMessage{"tool", std::string(mesk::assistant::ai_chat::kActionScriptNotice), false}));
    EXPECT_EQ(m[4].role, "assistant");
    EXPECT_TRUE(m[4].content.starts_with("Here you go."));
    const DocumentTab& tab = app.active_tab();
    EXPECT_TRUE(tab.unsaved());
    std::vector<std::string> names;
    // Read from the panel's rows rather than the document, so this also checks that the rows were
    // rebuilt after the work.
    for (const auto& row : tab.layer_rows) names.push_back(row.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Background", "Sky", "Sea", "Sun"}));
}

// One reply text as each server dialect streams it.
std::string ollama_stream(const std::string& text) {
    // dump escapes the text, so callers can pass real line breaks and quotes, unlike with line.
    return nlohmann::json{{"message", {{"content", text}}}}.dump() + "\n";
}
std::string claude_stream(const std::string& text) {
    // The text travels as one text delta; the message_stop event that follows marks the end of the
    // reply.
    const nlohmann::json delta{{"type", "content_block_delta"}, {"delta", {{"type", "text_delta"}, {"text", text}}}};
    return "event: content_block_delta\ndata: " + delta.dump() + "\n\nevent: message_stop\ndata: {\"type\":\"message_stop\"}\n\n";
}
std::string openai_stream(const std::string& text) {
    // json::array states that choices is a list with one object in it, where nested braces alone
    // would leave the kind to the library's own deduction. The closing [DONE] line is a plain
    // marker, not JSON.
    const nlohmann::json piece{{"choices", nlohmann::json::array({{{"delta", {{"content", text}}}}})}};
    return "data: " + piece.dump() + "\n\ndata: [DONE]\n\n";
}

// Asks the engine's document and not the panel's rows, so it tells what the document holds even
// when the rows have not been rebuilt.
std::vector<std::string> layer_names(const DocumentTab& tab) {
    std::vector<std::string> names;
    for (const auto& info : tab.engine.document.layer_infos()) names.push_back(info.name);
    return names;
}

// Sets a variable for one test and puts the old value back.
struct ScopedVariable {
    std::string name;
    // Empty when the variable was not set at all, so that the destructor removes it again instead
    // of leaving it set to an empty string.
    std::optional<std::string> old;
    ScopedVariable(std::string n, const char* value) : name(std::move(n)) {
        // The value is copied before setenv runs, because the pointer from getenv may stop being
        // valid once the environment changes.
        if (const char* v = std::getenv(name.c_str())) old = v;
        // A null value means that the variable is unset for the length of the test.
        if (value) setenv(name.c_str(), value, 1);
        else unsetenv(name.c_str());
    }
    ~ScopedVariable() {
        if (old) setenv(name.c_str(), old->c_str(), 1);
        else unsetenv(name.c_str());
    }
};

TEST_F(Chat, EachDialectsReplyEditsTheDocumentAsOneStepAndKeepsItsKeyOutOfTheLog) {
    const std::string secret = "sk-test-7f3a9c-secret";
    ScopedVariable anthropic("ANTHROPIC_API_KEY", secret.c_str());
    ScopedVariable openai("OPENAI_API_KEY", secret.c_str());
    // Three pieces of work: two calls in one JSON array, then a script. The line breaks are real
    // ones, since each stream builder escapes the text in its own way, and the stored reply can
    // then be compared with this string as it stands.
    const std::string reply =
        "Here is a sun.\n```json\n[{\"tool\": \"create_layer\", \"parameters\": {\"name\": \"Sun\"}},"
        " {\"tool\": \"draw_ellipse\", \"parameters\": {\"cx\": 100, \"cy\": 100, \"rx\": 40, \"ry\": 40}}]\n```\n"
        "```dsl\nlayer Rays\nline 10,10 200,200\n```";
    const struct {
        const char* provider;
        std::string stream;
        const char* path;
    } dialects[] = {
        {"Ollama", ollama_stream(reply), "/api/chat"},
        {"Claude", claude_stream(reply), "/v1/messages"},
        {"OpenAI", openai_stream(reply), "/chat/completions"},
    };
    // Trace is switched on so that detailed log lines are captured as well, and without colour
    // codes the captured text is plain to search.
    mesk::log::init("trace", mesk::log::ColorStyle::Never);
    ::testing::internal::CaptureStderr();
    for (const auto& d : dialects) {
        SCOPED_TRACE(d.provider);
        FakeServer server({200, "OK", {d.stream}});
        // Chosen before ask, which then puts the scripted server's address over the provider's
        // default one.
        send(msg::SelectChatProvider{d.provider});
        // The conversation carries on from one dialect to the next, so entries are counted from
        // here. With 5 entries already there, this round's question is at index 5 and the total
        // must reach 10.
        const std::size_t entries = app.ai_chat.messages.size();
        ask(server, "draw a sun");
        ASSERT_TRUE(idle_within(30000ms));
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0].path, d.path);

        // The chat: the question, each call, the script's notice, the reply.
        const auto& m = app.ai_chat.messages;
        ASSERT_EQ(m.size(), entries + 5);
        EXPECT_EQ(m[entries + 1].role, "tool");
        EXPECT_NE(m[entries + 2].content.find("draw_ellipse"), std::string::npos) << m[entries + 2].content;
        EXPECT_EQ(m.back(), (ChatMessage{"assistant", reply, false}));

        // The document: the layers the reply made, and one undo takes all of
        // them back to the file's state; redo brings them again.
        DocumentTab& tab = app.active_tab();
        // Two new layers from three pieces of work: the ellipse and the line are drawn without
        // adding layers of their own.
        EXPECT_EQ(layer_names(tab), (std::vector<std::string>{"Background", "Sun", "Rays"}));
        EXPECT_TRUE(tab.unsaved());
        send(msg::Undo{});
        EXPECT_EQ(layer_names(app.active_tab()), std::vector<std::string>{"Background"});
        EXPECT_FALSE(app.active_tab().unsaved());
        send(msg::Redo{});
        EXPECT_EQ(layer_names(app.active_tab()), (std::vector<std::string>{"Background", "Sun", "Rays"}));
        // Takes the edit back once more, so the next dialect starts from a document with only the
        // background.
        send(msg::Undo{});
    }
    // Read once, after all dialects, so the search for the key covers the whole run.
    const std::string logged = ::testing::internal::GetCapturedStderr();
    mesk::log::init("off", mesk::log::ColorStyle::Never);
    EXPECT_EQ(logged.find(secret), std::string::npos) << logged;
}

TEST_F(Chat, EveryFailureIsSaidInTheChatAndLeavesTheDocumentAlone) {
    // An address where nothing listens: a port taken and given back.
    std::string refused;
    {
        FakeServer gone({200, "OK", {}}, 0, 1ms);
        refused = gone.base_url();
    }
    const std::string call = "```json\n{\"tool\": \"create_layer\", \"parameters\": {\"name\": \"Never\"}}\n```";
    ScriptedReply too_long{200, "OK", {ollama_stream(call)}};
    // Five pieces of 1 MiB each pass the 4 MiB limit. The tool call sits complete in the first
    // piece, so the case also shows that a call already received is not run when the reply fails
    // later.
    for (int i = 0; i < 5; ++i) too_long.pieces.push_back(ollama_stream(std::string(1 << 20, 'x')));
    const struct {
        const char* name;
        // Empty means that no server is started and the refused address is used.
        std::optional<ScriptedReply> reply;
        const char* provider;
        // Compared as a beginning only, since what follows "Network failure: " depends on the
        // system's own wording.
        std::string said;
    } cases[] = {
        {"a server error", ScriptedReply{500, "Internal Server Error", {"model exploded"}}, "Ollama",
         "\xE2\x9D\x8C Connection Error: HTTP 500 Internal Server Error: model exploded"},
        {"a refused connection", std::nullopt, "Ollama", "\xE2\x9D\x8C Connection Error: Network failure: "},
        {"a reply too long", too_long, "Ollama",
         "\xE2\x9D\x8C Connection Error: AI response exceeded the 4 MiB safety limit"},
        {"no key", ScriptedReply{200, "OK", {claude_stream(call)}}, "Claude",
         "\xE2\x9D\x8C Connection Error: ANTHROPIC_API_KEY is not set"},
    };
    // Unset for the whole test, so that the "no key" case holds even on a machine where the
    // variable is set.
    ScopedVariable anthropic("ANTHROPIC_API_KEY", nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        send(msg::SelectChatProvider{c.provider});
        std::optional<FakeServer> server;
        if (c.reply) server.emplace(*c.reply);
        // Sent after the provider was chosen, as that choice would overwrite the address.
        send(msg::ChatUrlChanged{server ? server->base_url() : refused});
        send(msg::ChatInputChanged{"go"});
        send(msg::SendChat{});
        ASSERT_TRUE(idle_within(60000ms));
        EXPECT_EQ(app.ai_chat.messages.back().role, "assistant");
        EXPECT_TRUE(app.ai_chat.messages.back().content.starts_with(c.said)) << app.ai_chat.messages.back().content;
        // Checked after each failure: the calls in these replies would have added a layer named
        // "Never".
        EXPECT_EQ(layer_names(app.active_tab()), std::vector<std::string>{"Background"});
        EXPECT_FALSE(app.active_tab().unsaved());
        EXPECT_FALSE(app.ai_chat_abort);
        // The missing key is noticed before a connection is opened, so the server that stands
        // ready sees none.
        if (std::string_view(c.name) == "no key") EXPECT_EQ(server->connections(), 0);
    }
}

// The replies below are handed to the handler directly: the request itself
// is covered above.
TEST(ChatReply, ToolCallsAloneRefreshAndMarkTheDocument) {
    App app = test::boot();
    // There is no runtime here: the test calls update itself and drops the task that SendChat
    // returns. The question still has to be sent, since that puts the chat into the state in which
    // a reply is expected.
    app.update(msg::ChatInputChanged{"add a layer"});
    app.update(msg::SendChat{});
    // ChatFinished only hands back the work as a task; finish_work has to run it before the
    // document shows any change.
    test::finish_work(app, app.update(msg::ChatFinished{std::string(
                               "```json\n{\"tool\": \"create_layer\", \"parameters\": {\"name\": \"Only\"}}\n```")}));
    const DocumentTab& tab = app.active_tab();
    EXPECT_TRUE(tab.unsaved());
    ASSERT_EQ(tab.layer_rows.size(), 2u);  // the layer panel's rows were rebuilt
    EXPECT_EQ(tab.layer_rows[1].name, "Only");
    // The picture was composed again as part of applying the work, so no stale image is left to
    // show.
    EXPECT_FALSE(tab.engine.document.composite_dirty);

    // A plain answer changes nothing.
    DocumentTab& again = app.active_tab();
    // Marks the document as saved first, so that the check below answers for the plain reply alone
    // and not for the layer added above.
    again.mark_saved();
    app.update(msg::ChatInputChanged{"thanks"});
    app.update(msg::SendChat{});
    app.update(msg::ChatFinished{std::string("You are welcome.")});
    EXPECT_FALSE(app.active_tab().unsaved());
}

TEST(ChatReply, RunsOnTheDocumentItWasAskedAboutOrNowhere) {
    App app = test::boot();
    // Adds a tab without making it the active one. The push may move the vector's storage, so the
    // test goes through app.documents each time and keeps no reference to a tab.
    auto add_document = [&](const char* name) {
        auto engine = mesk::engine_api::Engine::create(name, 64, 64, true);
        app.documents.push_back(DocumentTab::from_document(std::move(*engine), name, std::nullopt, false));
    };
    add_document("Second");
    const std::string reply = "```dsl\nlayer Asked\n```";

    // Asked in the first document, finished while the second is shown.
    app.active_document = 0;
    app.update(msg::ChatInputChanged{"go"});
    app.update(msg::SendChat{});
    app.active_document = 1;
    test::finish_work(app, app.update(msg::ChatFinished{reply}));
    // The work lands in document 0 although document 1 is active, so the target is settled when
    // the question is sent and not when the reply comes.
    EXPECT_EQ(app.documents[0].engine.document.layers.back().name, "Asked");
    EXPECT_TRUE(app.documents[0].unsaved());
    EXPECT_EQ(app.documents[0].layer_rows.size(), 2u);
    EXPECT_EQ(app.documents[1].engine.document.layers.size(), 1u);
    EXPECT_FALSE(app.documents[1].unsaved());

    // Asked in the first document, which is closed before the reply comes.
    app.active_document = 0;
    app.update(msg::ChatInputChanged{"again"});
    app.update(msg::SendChat{});
    // Erasing moves "Second" to index 0, the place of the document that was asked about. A target
    // remembered by index would now hit the wrong document.
    app.documents.erase(app.documents.begin());
    app.active_document = 0;
    app.update(msg::ChatFinished{reply});
    EXPECT_EQ(app.documents[0].engine.document.layers.size(), 1u);
    EXPECT_FALSE(app.documents[0].unsaved());
    const auto& m = app.ai_chat.messages;
    ASSERT_GE(m.size(), 2u);
    // The notice stands where results of calls would, just before the reply, which is kept in full
    // even though nothing was run.
    EXPECT_EQ(m[m.size() - 2],
              (ChatMessage{"tool", std::string(mesk::assistant::ai_chat::kDocumentClosedNotice), false}));
    EXPECT_EQ(m.back(), (ChatMessage{"assistant", reply, false}));
}

TEST_F(Chat, CheckStatusShowsWhatTheImageServerAnswered) {
    // Runs one check from a known start. Changing the address puts the status back to Unknown, so
    // leaving Unknown is the sign that this check was answered, and the status message is cleared
    // so that a later one belongs to this check. The lambda returns a value, so it uses EXPECT, as
    // ASSERT needs a void function.
    const auto checked = [&](const std::string& url) {
        send(msg::ImageServerUrlChanged{url});
        EXPECT_EQ(app.comfyui_status, ComfyUiStatus::Unknown);
        app.status_message.reset();
        send(msg::CheckImageServerStatus{});
        EXPECT_TRUE(runtime.wait_until([&] { return app.comfyui_status != ComfyUiStatus::Unknown; }, 30000ms)) << url;
        return app.comfyui_status;
    };
    FakeServer running(ScriptedReply{200, "OK", {"{\"system\":{}}"}});
    // The slash at the end of the address must not be doubled: the path the server sees is still
    // /system_stats.
    EXPECT_EQ(checked(running.base_url() + "/"), ComfyUiStatus::Running);
    ASSERT_EQ(running.requests().size(), 1u);
    EXPECT_EQ(running.requests()[0].method, "GET");
    EXPECT_EQ(running.requests()[0].path, "/system_stats");
    EXPECT_FALSE(app.status_message);

    FakeServer failing(ScriptedReply{500, "Internal Server Error", {}});
    EXPECT_EQ(checked(failing.base_url()), ComfyUiStatus::Error);
    ASSERT_TRUE(app.status_message);
    EXPECT_TRUE(app.status_message->warning);
    EXPECT_EQ(app.status_message->text, "ComfyUI server not reachable: 500 Internal Server Error");

    // A connection closed without a reply counts as an error, and so does an empty address.
    FakeServer silent(ScriptedReply{.close_without_reply = true});
    EXPECT_EQ(checked(silent.base_url()), ComfyUiStatus::Error);
    EXPECT_EQ(checked(""), ComfyUiStatus::Error);

    // An answer for an address edited since is not shown.
    send(msg::ImageServerUrlChanged{"http://elsewhere:1"});
    // The answer is handed in directly and names the running server's address, while the field now
    // holds another one, so the status stays Unknown.
    send(msg::ImageServerStatusChecked{running.base_url(), {}});
    EXPECT_EQ(app.comfyui_status, ComfyUiStatus::Unknown);
}

TEST(ChatReply, FieldsTabsAndTheImageServerTab) {
    App app = test::boot();
    EXPECT_EQ(app.ai_assistant_tab, 1u);
    EXPECT_EQ(app.comfyui_url, "http://127.0.0.1:8188");
    EXPECT_EQ(app.comfyui_status, ComfyUiStatus::Unknown);
    app.update(msg::SelectAiTab{0});
    EXPECT_EQ(app.ai_assistant_tab, 0u);

    app.update(msg::ChatUrlChanged{"http://typed:1"});
    app.update(msg::SelectChatProvider{"Claude"});
    // Choosing a provider replaces even an address typed by hand, while the model name stays as it
    // was.
    EXPECT_EQ(app.ai_chat.server_url, "https://api.anthropic.com");
    EXPECT_EQ(app.ai_chat.model, "qwen2.5:latest");
    app.update(msg::SelectChatProvider{"claude"});  // not a label: ignored
    app.update(msg::SelectChatProvider{"OpenAI"});
    EXPECT_EQ(app.ai_chat.server_url, "https://api.openai.com/v1");
    app.update(msg::ToggleChatReasoning{true});
    app.update(msg::ToggleChatCanvasContext{false});
    EXPECT_TRUE(app.ai_chat.show_reasoning);
    EXPECT_FALSE(app.ai_chat.canvas_context);
}

namespace {

// A booted application whose question has been sent; `reply` is what the
// server answered, and the returned task is what ChatFinished handed on.
struct Asked {
    App app = test::boot();
    // Plays the part of the network: sends the question, streams the whole text as one piece and
    // finishes. The work comes back without having been run, so a test can act before finish_work
    // runs it.
    ui::Task finished(const std::string& reply) {
        app.update(msg::ChatInputChanged{"draw"});
        app.update(msg::SendChat{});
        app.update(msg::ChatStreamText{reply});
        return app.update(msg::ChatFinished{reply});
    }
};

// One tool call and one script, each adding a layer, so a test can see whether both kinds of work
// were applied or neither.
const std::string kLayersAndShapes =
    "Two layers.\n```json\n{\"tool\": \"create_layer\", \"parameters\": {\"name\": \"Sky\"}}\n```\n"
    "```dsl\nlayer Sea\nrect 0,0 400,300\n```";

}  // namespace

// The reply's tool calls and script may take long: they run off the window's
// thread on a copy, the document takes no edits meanwhile, and the chat
// waits with Send off until the work has ended as one step.
TEST(ChatReply, AReplysWorkRunsOffTheWindowsThreadAsOneStep) {
    Asked asked;
    App& app = asked.app;
    ui::Task work = asked.finished(kLayersAndShapes);
    // The checks up to finish_work describe the time in between: the reply has arrived in full,
    // but its work has not been run yet.
    ASSERT_TRUE(test::holds_work(work));
    EXPECT_TRUE(tasks::active_document_held(app));
    EXPECT_TRUE(app.ai_chat.is_streaming);
    // The live document still shows only its background, as the work's changes stay apart from it
    // until they are applied.
    EXPECT_EQ(layer_names(app.active_tab()), std::vector<std::string>{"Background"});
    app.update(msg::ChatInputChanged{"next"});
    app.update(msg::SendChat{});  // refused until the work has ended
    // Only the first question is there: "next" was refused, and the reply itself is not stored
    // until its work has ended.
    EXPECT_EQ(app.ai_chat.messages.size(), 1u);

    test::finish_work(app, std::move(work));
    EXPECT_TRUE(app.running_tasks.empty());
    EXPECT_FALSE(app.ai_chat.is_streaming);
    EXPECT_EQ(layer_names(app.active_tab()), (std::vector<std::string>{"Background", "Sky", "Sea"}));
    const auto& m = app.ai_chat.messages;
    // The question, the call's result, the script's notice and the reply.
    ASSERT_EQ(m.size(), 4u);
    EXPECT_TRUE(m[1].content.starts_with("\xF0\x9F\x94\xA7 create_layer: Created layer 'Sky'")) << m[1].content;
    EXPECT_EQ(m[2].content, std::string(mesk::assistant::ai_chat::kActionScriptNotice));
    EXPECT_EQ(m[3], (ChatMessage{"assistant", kLayersAndShapes, false}));
    EXPECT_TRUE(app.active_tab().unsaved());
    app.update(msg::Undo{});
    // A single undo removes the layers of both the call and the script and brings back the saved
    // state.
    EXPECT_EQ(layer_names(app.active_tab()), std::vector<std::string>{"Background"});
    EXPECT_FALSE(app.active_tab().unsaved());
}

// However the work ends early, the document is exactly as it was, and the
// chat keeps the reply with a line saying its work was not kept.
TEST(ChatReply, AStoppedReplysWorkKeepsNothingAndSaysSo) {
    // Filling a large rectangle 5000 times is meant to outlast the one-second limit set in its
    // case.
    std::string endless = "```dsl\n";
    for (int i = 0; i < 5000; ++i) endless += "rect 0,0 800,600\n";
    endless += "```";
    std::string many_layers = "```dsl\n";
    // Sixty layers in one script, to need more than the 16 MiB of headroom that its case leaves.
    for (int i = 0; i < 60; ++i) many_layers += "layer L" + std::to_string(i) + "\n";
    many_layers += "```";
    const struct {
        const char* name;
        std::string reply;
        std::function<void(App&)> meanwhile;  // while the work is under way
        std::function<void(App&)> before;     // before the reply comes
        std::string why;                      // in the line, or nothing when the chat was cleared
    } cases[] = {
        {"Cancel in the chat", kLayersAndShapes, [](App& a) { a.update(msg::StopChat{}); }, nullptr,
         "they were stopped"},
        {"Cancel of the running work", kLayersAndShapes, [](App& a) { a.update(msg::CancelTask{}); }, nullptr,
         "they were stopped"},
        {"Clear", kLayersAndShapes, [](App& a) { a.update(msg::NewChat{}); }, nullptr, ""},
        {"a script that would run for ever", endless, nullptr, [](App& a) { a.settings.script_time_limit = 1; },
         "its work ran past the 1 second it may take"},
        {"more layers than memory holds", many_layers, nullptr,
         [](App&) {
             auto& account = mesk::memory::Account::process();
             // The limit is set from what the process uses now, as a fixed number would depend on
             // the tests run earlier. It applies to the whole process, so it is taken off again
             // after finish_work.
             account.set_limit(mesk::memory::resident_bytes() + 16 * 1024 * 1024);
         },
         "memory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Asked asked;
        App& app = asked.app;
        // Taken before anything is asked, so the comparison at the end covers the document's whole
        // recorded state and not just the names of its layers.
        const test::DocumentState before = test::state_of(app.active_tab());
        if (c.before) c.before(app);
        ui::Task work = asked.finished(c.reply);
        // At this point the work has been handed back and the document is held, but finish_work
        // has not run it yet.
        if (c.meanwhile) c.meanwhile(app);
        test::finish_work(app, std::move(work));
        // Put back before the checks, so that neither they nor later tests run under the lowered
        // limit.
        mesk::memory::Account::process().set_limit(0);
        EXPECT_TRUE(app.running_tasks.empty());
        EXPECT_FALSE(tasks::active_document_held(app));
        EXPECT_EQ(layer_names(app.active_tab()), std::vector<std::string>{"Background"});
        EXPECT_TRUE(test::state_of(app.active_tab()) == before);
        EXPECT_FALSE(app.active_tab().unsaved());
        EXPECT_FALSE(app.ai_chat.is_streaming);
        const auto& m = app.ai_chat.messages;
        // Only the Clear case has no reason text: the conversation was emptied, so neither the
        // reply nor a line about its work may appear in it afterwards.
        if (c.why.empty()) {
            EXPECT_TRUE(m.empty());
            continue;
        }
        // The question, the line saying that the work was not applied, and the reply.
        ASSERT_EQ(m.size(), 3u);
        EXPECT_EQ(m[1].role, "tool");
        EXPECT_TRUE(
            m[1].content.starts_with("\xE2\x9D\x8C The reply's tool calls and drawing script were not applied ("))
            << m[1].content;
        EXPECT_NE(m[1].content.find(c.why), std::string::npos) << m[1].content;
        EXPECT_EQ(m[2], (ChatMessage{"assistant", c.reply, false}));
        // The chat takes the next question.
        app.update(msg::ChatInputChanged{"again"});
        app.update(msg::SendChat{});
        // Streaming again shows that the chat did not stay locked by the work that ended early.
        EXPECT_TRUE(app.ai_chat.is_streaming);
    }
}

// A close stops the work of the reply asked about its document before that
// work has begun, so the work never answers: the chat ends its wait then
// and says that nothing of the reply was kept.
TEST(ChatReply, AReplysWorkStoppedByACloseEndsTheWaitAndSaysSo) {
    const struct {
        const char* name;
        // Built from the App when the case runs, because the index of the document to close is
        // known only then.
        std::function<ui::Msg(const App&)> close;
        // Whether the document asked about is gone from the application afterwards; closing the
        // window leaves it in place here.
        bool document_goes;
    } cases[] = {
        {"its document", [](const App& a) { return ui::Msg(msg::CloseDocument{a.active_document}); }, true},
        {"the window", [](const App&) { return ui::Msg(msg::CloseWindow{}); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Asked asked;
        App& app = asked.app;
        // A second document is opened and asked about, so that closing it still leaves one for the
        // next question.
        app.update(msg::NewDocument{64, 64});
        // Kept by serial, since indexes move when a tab closes and a reference to the tab would
        // dangle.
        const std::uint64_t asked_about = app.active_tab().serial;
        ui::Task work = asked.finished(kLayersAndShapes);
        ASSERT_TRUE(test::holds_work(work));
        ui::Task closing = app.update(c.close(app));
        // The stopped work is run before the task of the close, although the close was requested
        // first. The chat has to end its wait whichever way its work ends.
        test::finish_work(app, std::move(work));
        test::finish_work(app, std::move(closing));
        EXPECT_TRUE(app.running_tasks.empty());
        EXPECT_FALSE(app.ai_chat.is_streaming);
        EXPECT_FALSE(app.ai_chat_abort);
        // One comparison for both cases: the lookup must fail exactly when the case says that the
        // document goes.
        EXPECT_EQ(app.document_by_serial(asked_about) == nullptr, c.document_goes);
        if (const DocumentTab* tab = app.document_by_serial(asked_about))
            EXPECT_EQ(layer_names(*tab), std::vector<std::string>{"Background"});
        const auto& m = app.ai_chat.messages;
        ASSERT_EQ(m.size(), 3u);
        EXPECT_EQ(m[1],
                  (ChatMessage{"tool", mesk::assistant::ai_chat::stopped_line(mesk::progress::kStoppedText), false}));
        EXPECT_EQ(m[2], (ChatMessage{"assistant", kLayersAndShapes, false}));
        // The chat takes the next question.
        app.update(msg::ChatInputChanged{"again"});
        app.update(msg::SendChat{});
        EXPECT_TRUE(app.ai_chat.is_streaming);
        // Three entries from the stopped reply and the new question.
        EXPECT_EQ(app.ai_chat.messages.size(), 4u);
    }
}

// A reply that comes while the user paints takes the stroke as finished
// first when it has work to run, as any work on the document does: the
// stroke is its own step before the reply's, not left half laid by the work
// that holds the document. A reply of words alone leaves the stroke going.
TEST(ChatReply, AReplyWithWorkThatComesMidStrokeEndsTheStrokeFirst) {
    const struct {
        std::string reply;
        bool ends_stroke;
        std::vector<std::string> layers;
    } cases[] = {
        {"```dsl\nlayer Sea\n```", true, {"Background", "Sea"}},
        {"Sure, here is how.", false, {"Background"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        Asked asked;
        App& app = asked.app;
        // Sent by hand instead of through Asked::finished, because the stroke has to begin between
        // the question and the reply.
        app.update(msg::ChatInputChanged{"draw"});
        app.update(msg::SendChat{});
        // The event times are made up, 10 ms apart from t0, so the stroke needs no real waiting.
        // It runs from x 100 to x 190 at y 300, with no release sent.
        const auto t0 = std::chrono::steady_clock::now();
        app.update(msg::CanvasPressed{t0, 100, 300, 0});
        for (int i = 1; i < 10; ++i) {
            app.update(msg::CanvasDragged{t0 + i * 10ms, 100.0f + 10.0f * i, 300});
            app.update(msg::RenderTick{});
        }
        // Without a stroke in progress the case would prove nothing, so it stops here if there is
        // none.
        ASSERT_TRUE(app.tool_state.stroke_active);
        ui::Task work = app.update(msg::ChatFinished{c.reply});
        // Checked before finish_work: the stroke is ended when the reply is taken in, not when its
        // work runs.
        EXPECT_EQ(app.tool_state.stroke_active, !c.ends_stroke);
        test::finish_work(app, std::move(work));
        EXPECT_EQ(layer_names(app.active_tab()), c.layers);
        EXPECT_EQ(app.ai_chat.messages.back(), (ChatMessage{"assistant", c.reply, false}));
        if (!c.ends_stroke) continue;
        const auto names = app.active_tab().engine.document.history.names();
        ASSERT_GE(names.size(), 2u);
        // The order in the history shows two separate steps: the stroke comes second to last and
        // the reply's work last.
        EXPECT_TRUE(names[names.size() - 2].starts_with("Brush Stroke")) << names[names.size() - 2];
        EXPECT_EQ(names.back(), "AI Assistant");
    }
}

// A document that other work holds takes no edits: the reply says that its
// work did not run there, and the other work ends as it would have.
TEST(ChatReply, AReplyForADocumentBusyWithOtherWorkSaysSo) {
    Asked asked;
    App& app = asked.app;
    app.update(msg::ChatInputChanged{"draw"});
    app.update(msg::SendChat{});
    app.update(msg::SetScriptText{"layer Script\n"});
    // The script's task is kept without being run, so it goes on holding the document while the
    // reply arrives.
    ui::Task script = app.update(msg::RunScript{});
    ASSERT_TRUE(tasks::active_document_held(app));
    app.update(msg::ChatStreamText{kLayersAndShapes});
    test::finish_work(app, app.update(msg::ChatFinished{kLayersAndShapes}));
    const auto& m = app.ai_chat.messages;
    // The question, the line giving the reason, and the reply. The chat does not wait for the
    // other work to end.
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(
        m[1],
        (ChatMessage{"tool", mesk::assistant::ai_chat::stopped_line("its document was busy with other work"), false}));
    EXPECT_EQ(m[2], (ChatMessage{"assistant", kLayersAndShapes, false}));
    EXPECT_FALSE(app.ai_chat.is_streaming);
    // Run only now. Its layer arrives as usual, and neither Sky nor Sea turns up beside it.
    test::finish_work(app, std::move(script));
    EXPECT_EQ(layer_names(app.active_tab()), (std::vector<std::string>{"Background", "Script"}));
}

// Whatever makes the work of a reply fail, the chat ends its wait, keeps
// the reply with word that its work was not applied, and the document is as
// it was: a failure other than running out of memory left it waiting.
TEST(ChatReply, AReplysWorkThatFailsEndsTheWaitAndSaysSo) {
    // The runner set below is shared beyond this test's App, so it is put back by a destructor,
    // which also runs when an ASSERT leaves the test early.
    struct PutBack {
        ~PutBack() { panels::ai_assistant::use_reply_runner(nullptr); }
    } put_back;
    using mesk::assistant::ai_chat::ReplyLimits;
    using mesk::assistant::ai_chat::ReplyRun;
    const struct {
        const char* name;
        panels::ai_assistant::ReplyRunner runner;
        const char* why;
    } cases[] = {
        {"an error after a change",
         [](std::string_view, mesk::engine_api::Engine& engine, const ReplyLimits&) -> ReplyRun {
             // Changes the engine before failing, so the case shows that a half-made change does
             // not reach the document.
             engine.add_layer("Half done");
             throw std::runtime_error("no thread could be started");
         },
         "its work failed: no thread could be started"},
        {"a throw of no error type",
         [](std::string_view, mesk::engine_api::Engine&, const ReplyLimits&) -> ReplyRun { throw 7; },
         "its work failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the reply comes in, so that its work runs this function in place of the usual
        // one.
        panels::ai_assistant::use_reply_runner(c.runner);
        Asked asked;
        App& app = asked.app;
        const test::DocumentState before = test::state_of(app.active_tab());
        test::finish_work(app, asked.finished(kLayersAndShapes));
        EXPECT_TRUE(app.running_tasks.empty());
        EXPECT_FALSE(tasks::active_document_held(app));
        EXPECT_FALSE(app.ai_chat.is_streaming);
        EXPECT_FALSE(app.ai_chat_abort);
        EXPECT_EQ(layer_names(app.active_tab()), std::vector<std::string>{"Background"});
        // Compares the whole recorded state, since an unchanged list of layers alone would not
        // show other leftovers of the failed work.
        EXPECT_TRUE(test::state_of(app.active_tab()) == before);
        EXPECT_FALSE(app.active_tab().unsaved());
        const auto& m = app.ai_chat.messages;
        ASSERT_EQ(m.size(), 3u);
        EXPECT_EQ(m[1], (ChatMessage{"tool", mesk::assistant::ai_chat::stopped_line(c.why), false}));
        EXPECT_EQ(m[2], (ChatMessage{"assistant", kLayersAndShapes, false}));
        // The chat takes the next question.
        app.update(msg::ChatInputChanged{"again"});
        app.update(msg::SendChat{});
        EXPECT_TRUE(app.ai_chat.is_streaming);
    }
}

// The reply's work runs on a copy of the document that carries the
// document's fonts: its texts are set in the family the document loaded
// and in the built-in font, as the document itself sets them, where the
// copy held no font and set no text at all.
TEST(ChatReply, AReplysTextsAreSetInTheFontsOfItsDocument) {
    // The file holds the bytes of the built-in font, so the test needs no other font on the
    // machine. Only the family name "Extra Sans" tells the two apart.
    const auto path = test::scratch_dir("chat-reply-font") / "extra.ttf";
    const auto bytes = mesk::text::default_font_bytes();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    Asked asked;
    App& app = asked.app;
    // Swaps the application's catalogue for one with this single face, so the result does not
    // depend on the fonts installed on the system.
    app.font_database = std::make_shared<const mesk::text::FontCatalogue>(
        mesk::text::FontCatalogue::from_faces({mesk::text::FontFace{path.string(), 0, {"Extra Sans"}, true}}));
    // Used again after the work has run, so the test relies on the tab staying where it is and on
    // the result being put into this same engine.
    auto& engine = app.active_tab().engine;
    ASSERT_TRUE(engine.load_font("Extra Sans", std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
    // The first call names its font and colour; the second leaves both out, so the tool has to
    // fill them in. The table further down spells out what is expected: the family "default" and
    // the colour 0xFF000000.
    const std::string reply =
        "Two texts.\n```json\n["
        "{\"tool\": \"add_text\", \"parameters\": {\"text\": \"Hello\", \"font\": \"Extra Sans\", \"size\": 40, "
        "\"x\": 20, \"y\": 30, \"color_hex\": \"#FF0000\"}},"
        "{\"tool\": \"add_text\", \"parameters\": {\"text\": \"World\", \"size\": 30, \"x\": 60, \"y\": 90}}"
        "]\n```";
    test::finish_work(app, asked.finished(reply));
    ASSERT_FALSE(app.ai_chat.is_streaming);

    // What the document draws for the same texts.
    App reference = test::boot();
    // A separate application draws the same texts straight through the engine, without the
    // assistant, to give the pixels to compare with.
    auto& drawn = reference.active_tab().engine;
    ASSERT_TRUE(drawn.load_font("Extra Sans", std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
    const struct {
        const char* text;
        const char* font;
        float size, x, y;
        std::uint32_t rgba;
    } texts[] = {{"Hello", "Extra Sans", 40, 20, 30, 0xFF0000FFu}, {"World", "default", 30, 60, 90, 0xFF000000u}};
    for (const auto& t : texts) {
        SCOPED_TRACE(t.text);
        // Found by its text, as the reply's work chose the layer ids. It stays empty when no text
        // layer was made, and the ASSERT then stops before it is read.
        std::optional<std::uint64_t> made;
        for (const auto& info : engine.document.layer_infos())
            if (const auto data = engine.text_layer_data(info.id); data && data->text == t.text) made = info.id;
        ASSERT_TRUE(made);
        EXPECT_EQ(engine.text_layer_data(*made)->font, t.font);
        const auto id =
            drawn.create_text_layer(t.text, t.font, t.size, t.x, t.y, t.rgba, 0.0f, mesk::protocol::TextAlignment::Left,
                                    mesk::protocol::TextOrientation::Horizontal, {});
        ASSERT_NE(id, 0u);
        // The stored font name alone would not prove that the text was drawn. Equal pixels show
        // that the font was at hand while the work ran on its copy.
        EXPECT_EQ(engine.layer_pixels(*made), drawn.layer_pixels(id));
    }
    // Both texts came as the reply's one step.
    EXPECT_TRUE(app.active_tab().unsaved());
    app.update(msg::Undo{});
    EXPECT_EQ(layer_names(app.active_tab()), std::vector<std::string>{"Background"});
}
