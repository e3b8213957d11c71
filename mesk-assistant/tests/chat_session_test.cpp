#include "mesk/assistant/actions.hpp"
#include "mesk/assistant/chat_session.hpp"

#include "mesk/engine_api/engine.hpp"

#include <gtest/gtest.h>

using namespace mesk::assistant;
using namespace mesk::assistant::ai_chat;

TEST(ChatSession, SendBuildsTheRequestAndRefusesBlankOrBusyInput) {
    AiChatState s = ai_assistant_defaults();
    s.input = "   ";
    EXPECT_FALSE(on_send(s, "").has_value());
    EXPECT_EQ(s.input, "   ");
    s.input = "  draw a cat ";
    auto req = on_send(s, "\n\n[ctx]");
    ASSERT_TRUE(req);
    EXPECT_TRUE(s.is_streaming);
    EXPECT_TRUE(s.input.empty());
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
    const std::string reply = "Here\n```json\n{\"tool\": \"create_layer\", \"parameters\": {\"name\": \"Sky\"}}\n```\n```dsl\nlayer Ground\n```";
    EXPECT_TRUE(on_finished(s, {true, reply}, &engine));
    ASSERT_EQ(s.messages.size(), 4u);
    EXPECT_EQ(s.messages[0].role, "tool");
    EXPECT_EQ(s.messages[1].content, std::string(kActionScriptNotice));
    EXPECT_EQ(s.messages[2].content, reply);
    EXPECT_TRUE(s.messages[3].reasoning);
    EXPECT_TRUE(s.streaming_content.empty());
    EXPECT_FALSE(s.is_streaming);
    EXPECT_EQ(engine.document.layers.back().name, "Ground");

    on_finished(s, {false, "HTTP 500 Internal Server Error: x"}, &engine);
    EXPECT_EQ(s.messages.back().content, "\xE2\x9D\x8C Connection Error: HTTP 500 Internal Server Error: x");
}

TEST(ChatSession, CancelClearAndProvider) {
    AiChatState s = ai_assistant_defaults();
    s.is_streaming = true;
    on_content_piece(s, "half a rep");
    on_reasoning_piece(s, "r");
    on_cancel(s);
    EXPECT_FALSE(s.is_streaming);
    EXPECT_EQ(s.messages.back().content, "half a rep");
    EXPECT_EQ(s.streaming_reasoning, "r");
    on_clear(s);
    EXPECT_TRUE(s.messages.empty());
    EXPECT_TRUE(s.streaming_reasoning.empty());
    on_set_provider(s, "Claude");
    EXPECT_EQ(s.provider, AiProvider::Claude);
    EXPECT_EQ(s.server_url, "https://api.anthropic.com");
    on_set_provider(s, "claude");
    EXPECT_EQ(s.provider, AiProvider::Claude);
}
