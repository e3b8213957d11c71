/*
 * Reads a ChatStream from a scripted loopback server instead of a real provider. Each next() call
 * yields a content piece, then a single done event with the whole text or the error, then an empty
 * optional that ends the loop. The server is declared before the stream, so the stream is
 * destroyed first, while its server still exists.
 */
#include "mesk/assistant/chat_stream.hpp"

#include "fake_server.hpp"

#include <gtest/gtest.h>

using namespace mesk::assistant;
using mesk::assistant::testing::FakeServer;
using mesk::assistant::testing::ScriptedReply;

namespace {
const std::vector<RequestMessage> kMessages = {{"system", "SYS"}, {"user", "hello"}};

// One line of an Ollama stream, a JSON object closed by a line feed. The text goes in unescaped,
// so it must hold no quotes or backslashes.
std::string piece(const std::string& text) { return "{\"message\":{\"content\":\"" + text + "\"}}\n"; }
}  // namespace

TEST(ChatStream, YieldsPiecesInOrderThenOneDone) {
    ScriptedReply reply{200, "OK", {}};
    for (int i = 0; i < 100; ++i) reply.pieces.push_back(piece(std::to_string(i) + ","));
    FakeServer server(reply);
    ChatStream stream(AiProvider::Ollama, server.base_url(), "m", kMessages);
    std::string joined;
    int dones = 0;
    std::string done_text;
    while (auto e = stream.next()) {
        if (auto* c = std::get_if<ChatContent>(&*e)) joined += c->text;
        if (auto* d = std::get_if<ChatDone>(&*e)) {
            ++dones;
            EXPECT_TRUE(d->ok);
            done_text = d->text;
        }
    }
    EXPECT_EQ(dones, 1);
    EXPECT_EQ(joined, done_text);
    EXPECT_TRUE(joined.starts_with("0,1,2,"));
    EXPECT_TRUE(joined.ends_with("98,99,"));
}

TEST(ChatStream, ServerErrorGivesOnlyTheDoneEvent) {
    FakeServer server({500, "Internal Server Error", {"boom"}});
    ChatStream stream(AiProvider::Ollama, server.base_url(), "m", kMessages);
    auto e = stream.next();
    ASSERT_TRUE(e.has_value());
    auto* d = std::get_if<ChatDone>(&*e);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->ok);
    EXPECT_EQ(d->text, "HTTP 500 Internal Server Error: boom");
    EXPECT_FALSE(stream.next().has_value());
}

TEST(ChatStream, AbortStopsTheStreamAndDeliversNothingMore) {
    ScriptedReply reply{200, "OK", {piece("a"), piece("b"), piece("c"), piece("d"), piece("e")}};
    // Piece "a" goes out at once and the other four wait, so the abort is sure to come before they
    // are sent.
    reply.free_pieces = 1;
    FakeServer server(reply);
    ChatStream stream(AiProvider::Ollama, server.base_url(), "m", kMessages);
    auto handle = stream.abort_handle();
    auto first = stream.next();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(std::get<ChatContent>(*first).text, "a");
    handle.abort();
    EXPECT_TRUE(stream.aborted());
    server.release(4);  // the rest arrives after the abort
    // After an abort not even a done event follows.
    EXPECT_FALSE(stream.next().has_value());
}

TEST(ChatStream, DroppingTheHandleDoesNotAbort) {
    FakeServer server({200, "OK", {piece("x")}});
    ChatStream stream(AiProvider::Ollama, server.base_url(), "m", kMessages);
    { auto h = stream.abort_handle(); }
    // The handle is already gone here; only a call to abort() ends the stream.
    auto e = stream.next();
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(std::get<ChatContent>(*e).text, "x");
}
