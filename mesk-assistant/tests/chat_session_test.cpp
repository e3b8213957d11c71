/*
 * Drives the chat state functions directly, without a network: on_send turns the typed input into
 * a request and marks the state as streaming, the piece handlers collect text, and on_finished
 * turns a whole reply into document work and stored messages. The limit tests take that last step
 * in two halves, run_reply for the document and store_reply for the messages. Each test that needs
 * a document creates a small engine of its own, which starts with one layer. Text pieces must come
 * before the finish or cancel call that uses them.
 */
#include "mesk/assistant/actions.hpp"
#include "mesk/assistant/chat_session.hpp"

#include "mesk/engine_api/engine.hpp"
#include "mesk/support/progress.hpp"

#include <chrono>

#include <gtest/gtest.h>

using namespace mesk::assistant;
using namespace mesk::assistant::ai_chat;

TEST(ChatSession, SendBuildsTheRequestAndRefusesBlankOrBusyInput) {
    AiChatState s = ai_assistant_defaults();
    // Input of blanks alone is refused and stays in the box unchanged, so a refused send loses
    // nothing the user typed.
    s.input = "   ";
    EXPECT_FALSE(on_send(s, "").has_value());
    EXPECT_EQ(s.input, "   ");
    s.input = "  draw a cat ";
    auto req = on_send(s, "\n\n[ctx]");
    ASSERT_TRUE(req);
    EXPECT_TRUE(s.is_streaming);
    EXPECT_TRUE(s.input.empty());
    // The context given as the second argument goes into the request's copy only. The stored
    // message keeps just the trimmed text, so the context neither shows in the conversation nor
    // piles up there turn after turn.
    EXPECT_EQ(s.messages.back().content, "draw a cat");
    EXPECT_EQ(req->messages.back().content, "draw a cat\n\n[ctx]");
    EXPECT_EQ(req->base, "http://127.0.0.1:11434");
    s.input = "again";
    EXPECT_FALSE(on_send(s, "").has_value());  // a reply is streaming
    EXPECT_EQ(s.input, "again");
}

TEST(ChatSession, FinishedRepliesRunTheirActionsAndStoreReasoning) {
    auto engine = *mesk::engine_api::Engine::create("Chat", 100, 100, true);
    AiChatState s = ai_assistant_defaults();
    s.is_streaming = true;
    on_reasoning_piece(s, "thinking");
    on_content_piece(s, "partial");
    // One reply with both kinds of work: a json fence holding a tool call and a dsl fence holding
    // a script.
    const std::string reply = "Here\n```json\n{\"tool\": \"create_layer\", \"parameters\": {\"name\": \"Sky\"}}\n```\n```dsl\nlayer Ground\n```";
    const FinishedWork work = on_finished(s, {true, reply}, &engine);
    EXPECT_TRUE(work.tool_calls);
    EXPECT_TRUE(work.action_script);
    ASSERT_EQ(s.messages.size(), 4u);
    EXPECT_EQ(s.messages[0].role, "tool");
    EXPECT_EQ(s.messages[1].content, std::string(kActionScriptNotice));
    // The stored text is the reply handed to on_finished, not the "partial" that was streamed
    // before it.
    EXPECT_EQ(s.messages[2].content, reply);
    EXPECT_TRUE(s.messages[3].reasoning);
    EXPECT_TRUE(s.streaming_content.empty());
    EXPECT_FALSE(s.is_streaming);
    // Sky comes from the tool call and Ground from the script; Ground as the last layer fits tool
    // calls running before the script.
    EXPECT_EQ(engine.document.layers.back().name, "Ground");

    // A failed reply still adds a message, with the error text behind a fixed prefix, and leaves
    // the document alone.
    EXPECT_FALSE(on_finished(s, {false, "HTTP 500 Internal Server Error: x"}, &engine).changed_document());
    EXPECT_EQ(s.messages.back().content, "\xE2\x9D\x8C Connection Error: HTTP 500 Internal Server Error: x");
}

TEST(ChatSession, FinishedReportsWhichWorkRan) {
    // A reply with tool calls only changes the document as surely as one
    // with an action script; the caller refreshes and marks it unsaved.
    const std::string call = "```json\n{\"tool\": \"create_layer\", \"parameters\": {\"name\": \"A\"}}\n```";
    struct Case {
        std::string reply;
        bool tool_calls;
        bool action_script;
        bool closed_note;  // what a reply for a closed document says
    };
    // Covers no work, each kind alone and both together. A json fence that does not parse runs
    // nothing yet still counts as a request for work, and a reply over 5 MiB is refused even
    // though the call at its end is well formed.
    const Case cases[] = {
        {"Just words.", false, false, false},
        {call, true, false, true},
        {"```dsl\nlayer B\n```", false, true, true},
        {call + "\n```mesk\nlayer C\n```", true, true, true},
        {"```json\nnot json\n```", false, false, true},
        {std::string(5 * 1024 * 1024, 'x') + call, false, false, true},  // refused whole
    };
    for (const auto& c : cases) {
        auto engine = *mesk::engine_api::Engine::create("Chat", 50, 50, true);
        AiChatState s = ai_assistant_defaults();
        s.is_streaming = true;
        const FinishedWork work = on_finished(s, {true, c.reply}, &engine);
        // Only the first 40 characters are printed on failure, since one reply is over 5 MiB long.
        EXPECT_EQ(work.tool_calls, c.tool_calls) << c.reply.substr(0, 40);
        EXPECT_EQ(work.action_script, c.action_script) << c.reply.substr(0, 40);
        EXPECT_EQ(work.changed_document(), c.tool_calls || c.action_script);
        // Without a document nothing runs; a reply that asked for work says
        // that it did not run, before the reply itself.
        AiChatState t = ai_assistant_defaults();
        EXPECT_FALSE(on_finished(t, {true, c.reply}, nullptr).changed_document());
        ASSERT_EQ(t.messages.size(), c.closed_note ? 2u : 1u);
        if (c.closed_note) {
            EXPECT_EQ(t.messages[0], (ChatMessage{"tool", std::string(kDocumentClosedNotice), false}));
        }
        EXPECT_EQ(t.messages.back().content, c.reply);
    }
}

TEST(ChatSession, CancelClearAndProvider) {
    AiChatState s = ai_assistant_defaults();
    s.is_streaming = true;
    on_content_piece(s, "half a rep");
    on_reasoning_piece(s, "r");
    // Cancelling keeps the half reply as a message, while the collected reasoning stays in the
    // streaming field until on_clear empties it.
    on_cancel(s);
    EXPECT_FALSE(s.is_streaming);
    EXPECT_EQ(s.messages.back().content, "half a rep");
    EXPECT_EQ(s.streaming_reasoning, "r");
    on_clear(s);
    EXPECT_TRUE(s.messages.empty());
    EXPECT_TRUE(s.streaming_reasoning.empty());
    // Choosing a provider also replaces the server address with that provider's own.
    on_set_provider(s, "Claude");
    EXPECT_EQ(s.provider, AiProvider::Claude);
    EXPECT_EQ(s.server_url, "https://api.anthropic.com");
    on_set_provider(s, "claude");
    EXPECT_EQ(s.provider, AiProvider::Claude);
}

// A reply is a remote model's word: the work it asks for is bounded, and a
// run that meets a bound keeps nothing of what it did and says why.
TEST(ChatSession, AReplysWorkStopsAtItsLimitsAndSaysWhy) {
    std::string many_layers = "```dsl\n";
    // Six new layers, two more than max_layers allows below; with the document's first layer they
    // make the seven counted at the end.
    for (int i = 0; i < 6; ++i) many_layers += "layer L" + std::to_string(i) + "\n";
    many_layers += "```";
    std::string endless = "```dsl\n";
    // Enough rectangles, each larger than the 100 by 100 canvas, to outlast a limit of one
    // millisecond.
    for (int i = 0; i < 20000; ++i) endless += "rect 0,0 800,600\n";
    endless += "```";
    const std::string calls =
        "```json\n[{\"tool\": \"create_layer\"}, {\"tool\": \"add_text\", \"parameters\": "
        "{\"text\": \"Hi\"}}, {\"tool\": \"create_layer\"}]\n```";
    ReplyLimits few_layers;
    few_layers.max_layers = 4;
    ReplyLimits little_memory;
    // The budget is 200000 bytes, five canvas-sized pictures at 4 bytes a pixel. Two layers with a
    // copy each take 160000; a third such pair would bring it to 240000.
    little_memory.picture_budget = 5 * 100 * 100 * 4;  // two new layers with their undo copies
    ReplyLimits short_time;
    short_time.max_time = std::chrono::milliseconds(1);
    const struct {
        const char* name;
        std::string reply;
        ReplyLimits limits;
        std::string why;
    } cases[] = {
        {"layers", many_layers, few_layers, "a new layer would pass the 4 layers"},
        {"tool layers", calls, little_memory, "memory"},
        {"time", endless, short_time, "its work ran past the 1 millisecond it may take"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto engine = *mesk::engine_api::Engine::create("Chat", 100, 100, true);
        // run_reply touches only the document; the chat state is built afterwards and store_reply
        // writes the outcome into it.
        const ReplyRun run = run_reply(c.reply, engine, c.limits);
        ASSERT_TRUE(run.stopped);
        EXPECT_NE(run.stopped->find(c.why), std::string::npos) << *run.stopped;
        EXPECT_TRUE(run.lines.empty());
        EXPECT_FALSE(run.work.changed_document());

        AiChatState s = ai_assistant_defaults();
        s.is_streaming = true;
        on_content_piece(s, c.reply);
        store_reply(s, c.reply, run);
        ASSERT_EQ(s.messages.size(), 2u);
        EXPECT_EQ(s.messages[0], (ChatMessage{"tool", stopped_line(*run.stopped), false}));
        EXPECT_TRUE(s.messages[0].content.ends_with("the document is as it was.")) << s.messages[0].content;
        EXPECT_EQ(s.messages[1], (ChatMessage{"assistant", c.reply, false}));
        EXPECT_FALSE(s.is_streaming);
    }

    // Within the limits the same replies run whole.
    auto engine = *mesk::engine_api::Engine::create("Chat", 100, 100, true);
    // Without a third argument the default limits apply, and these leave room for all six layers.
    const ReplyRun whole = run_reply(many_layers, engine);
    EXPECT_FALSE(whole.stopped);
    EXPECT_TRUE(whole.work.action_script);
    EXPECT_EQ(engine.document.layers.size(), 7u);
}

TEST(ChatSession, AStopAskedForEndsTheReplysWork) {
    auto engine = *mesk::engine_api::Engine::create("Chat", 100, 100, true);
    mesk::progress::Control control;
    // run_reply takes no control argument, so the stop can reach it only through this scope, which
    // must stay alive during the run. The stop is requested before the run starts, so the outcome
    // does not depend on timing.
    mesk::progress::Scope scope(control);
    control.request_stop();
    const ReplyRun run = run_reply("```dsl\nlayer A\n```", engine);
    ASSERT_TRUE(run.stopped);
    EXPECT_EQ(stopped_line(*run.stopped),
              "\xE2\x9D\x8C The reply's tool calls and drawing script were not applied (they were stopped); the "
              "document is as it was.");
    EXPECT_EQ(engine.document.layers.size(), 1u);
}
