#include "mesk/assistant/chat_protocol.hpp"

#include "fake_server.hpp"

#include <gtest/gtest.h>

#include "hostile_seed.hpp"
#include <nlohmann/json.hpp>

#include <cstdlib>

using namespace mesk::assistant;
using namespace mesk::assistant::ai_chat;
using mesk::assistant::testing::FakeServer;
using mesk::assistant::testing::ScriptedReply;
using nlohmann::json;

namespace {

struct Collected {
    std::vector<ChatStreamEvent> events;
    EventSink sink() {
        return [this](ChatStreamEvent e) {
            events.push_back(std::move(e));
            return true;
        };
    }
    std::string content() const {
        std::string s;
        for (const auto& e : events)
            if (auto* c = std::get_if<ChatContent>(&e)) s += c->text;
        return s;
    }
    std::vector<std::string> reasoning() const {
        std::vector<std::string> r;
        for (const auto& e : events)
            if (auto* c = std::get_if<ChatReasoning>(&e)) r.push_back(c->text);
        return r;
    }
};

const std::vector<RequestMessage> kMessages = {{"system", "SYS"}, {"user", "hello"}};

ChatLimits quick() {
    ChatLimits l;
    l.connect_timeout = std::chrono::milliseconds(2000);
    l.total_timeout = std::chrono::milliseconds(5000);
    return l;
}

}  // namespace

TEST(ChatProtocol, AddressesDropEveryTrailingSlash) {
    EXPECT_EQ(request_url("http://127.0.0.1:11434///", AiProvider::Ollama), "http://127.0.0.1:11434/api/chat");
    EXPECT_EQ(request_url("https://api.openai.com/v1", AiProvider::OpenAI),
              "https://api.openai.com/v1/chat/completions");
    EXPECT_EQ(request_url("https://x/", AiProvider::Claude), "https://x/v1/messages");
}

TEST(ChatProtocol, BodiesPerDialect) {
    EXPECT_EQ(request_body(AiProvider::Ollama, "m", kMessages),
              R"({"messages":[{"content":"SYS","role":"system"},{"content":"hello","role":"user"}],"model":"m","stream":true})");
    EXPECT_EQ(request_body(AiProvider::OpenAI, "m", kMessages),
              R"({"messages":[{"content":"SYS","role":"system"},{"content":"hello","role":"user"}],"model":"m","stream":true,"temperature":0.7})");
    json claude = json::parse(request_body(AiProvider::Claude, "m", kMessages));
    EXPECT_EQ(claude["system"], std::string(SYSTEM_PROMPT));
    EXPECT_EQ(claude["messages"], json::parse(R"([{"content":"hello","role":"user"}])"));
    EXPECT_EQ(claude["max_tokens"], 4096);
    EXPECT_TRUE(claude["max_tokens"].is_number_integer());
    EXPECT_EQ(claude.size(), 5u);
}

TEST(ChatProtocol, LineRulesOfAllDialects) {
    ReplyReader r;
    Collected c;
    const std::string lines =
        "{\"message\":{\"content\":\"Hel\",\"thinking\":\"hm\"}}\n"        // ollama, reasoning first
        "{\"message\":{\"content\":\"\",\"thinking\":\"\"}}\r\n"            // empty thinking still emitted
        "event: content_block_delta\n"                                     // dropped
        "data: {\"delta\":{\"type\":\"text_delta\",\"text\":\"lo\"}}\n"    // claude
        "data: [DONE]\n"                                                   // does not end the stream
        "data: {\"choices\":[{\"delta\":{\"content\":\" w\",\"reasoning_content\":\"r2\"}}]}\n"
        "data: {\"choices\":[{\"delta\":{\"reasoning\":\"r3\"}}]}\n"
        "data:{\"choices\":[{\"delta\":{\"content\":\"NO\"}}]}\n"          // no blank: not a data line
        ": comment\n"
        "{\"message\":{\"content\":42}}\n"                                 // wrong type counts as absent
        "data: {\"choices\":[{\"delta\":{\"content\":\"orld\"}}]}\n"
        "{\"message\":{\"content\":\" tail\"}}";                           // no LF: read at the end
    EXPECT_FALSE(r.feed(lines, c.sink()).has_value());
    EXPECT_EQ(c.content(), "Hello world");
    EXPECT_EQ(r.reply(), "Hello world");
    EXPECT_FALSE(r.finish(c.sink()).has_value());
    EXPECT_EQ(r.reply(), "Hello world tail");
    EXPECT_EQ(c.reasoning(), (std::vector<std::string>{"hm", "", "r2", "r3"}));
    ASSERT_TRUE(std::holds_alternative<ChatReasoning>(c.events[0]));
    ASSERT_TRUE(std::holds_alternative<ChatContent>(c.events[1]));
}

TEST(ChatProtocol, PiecesSplitInsideACharacterArriveIntact) {
    const std::string line = "{\"message\":{\"content\":\"caf\xC3\xA9 \xF0\x9F\x8E\xA8\"}}\n";
    for (std::size_t cut = 1; cut < line.size(); ++cut) {
        ReplyReader r;
        Collected c;
        r.feed(line.substr(0, cut), c.sink());
        r.feed(line.substr(cut), c.sink());
        ASSERT_EQ(c.content(), "caf\xC3\xA9 \xF0\x9F\x8E\xA8") << cut;
    }
}

TEST(ChatProtocol, FourMebibyteLimitIsInclusive) {
    const std::size_t limit = 4 * 1024 * 1024;
    auto line_of = [](std::size_t n) { return "{\"message\":{\"content\":\"" + std::string(n, 'a') + "\"}}\n"; };
    {
        ReplyReader r;
        Collected c;
        EXPECT_FALSE(r.feed(line_of(limit - 10), c.sink()).has_value());
        EXPECT_FALSE(r.feed(line_of(10), c.sink()).has_value());
        EXPECT_EQ(r.reply().size(), limit);
    }
    {
        ReplyReader r;
        Collected c;
        EXPECT_FALSE(r.feed(line_of(limit), c.sink()).has_value());
        auto err = r.feed(line_of(1), c.sink());
        ASSERT_TRUE(err.has_value());
        EXPECT_EQ(*err, "AI response exceeded the 4 MiB safety limit");
        EXPECT_EQ(c.events.size(), 1u);  // the crossing piece is not handed on
        EXPECT_EQ(r.reply().size(), limit);
    }
    {
        // One piece of twice the limit never reaches the chat.
        ReplyReader r;
        Collected c;
        auto err = r.feed(line_of(2 * limit), c.sink());
        ASSERT_TRUE(err.has_value());
        EXPECT_EQ(*err, "AI response exceeded the 4 MiB safety limit");
        EXPECT_TRUE(c.events.empty());
        EXPECT_TRUE(r.reply().empty());
    }
}

TEST(ChatProtocol, EveryLineReadCountsWhateverItCarries) {
    // Lines without text (keep-alives, metadata, blank lines) are read up to
    // a bound too, instead of for as long as the server sends them.
    const std::size_t limit = 64 * 1024;  // a small limit keeps the test short
    for (const std::string line : {std::string("{\"done\":false,\"model\":\"m\"}\n"), std::string(": ping\n"),
                                   std::string("\n")}) {
        ReplyReader r(limit);
        Collected c;
        std::string piece;
        while (piece.size() < 4096) piece += line;
        std::size_t fed = 0;
        std::optional<std::string> err;
        while (!err && fed < limit * 32) {
            err = r.feed(piece, c.sink());
            fed += piece.size();
        }
        ASSERT_TRUE(err.has_value()) << line;
        EXPECT_LE(fed, limit * ReplyReader::kReadFactor + piece.size());
        EXPECT_GT(fed, limit * ReplyReader::kReadFactor - piece.size());
        EXPECT_TRUE(c.events.empty());
    }
    // A reply a word a line, as servers send them, reads whole.
    ReplyReader r(limit);
    Collected c;
    const std::string word = "{\"model\":\"qwen2.5:7b\",\"created_at\":\"2024-01-01T00:00:00Z\",\"message\":"
                             "{\"role\":\"assistant\",\"content\":\"word \"},\"done\":false}\n";
    for (int i = 0; i < 6000; ++i) ASSERT_FALSE(r.feed(word, c.sink()).has_value());
    EXPECT_EQ(r.reply().size(), 5u * 6000);
}

TEST(ChatProtocol, ReasoningAndUnendedLinesCountTowardTheLimit) {
    const std::size_t limit = 4 * 1024 * 1024;
    {
        // Reasoning text is held by the chat as well: it counts with the reply.
        ReplyReader r;
        Collected c;
        const std::string think = "{\"message\":{\"thinking\":\"" + std::string(limit / 2, 't') + "\"}}\n";
        EXPECT_FALSE(r.feed(think, c.sink()).has_value());
        EXPECT_FALSE(r.feed(think, c.sink()).has_value());  // exactly the limit
        auto err = r.feed("{\"message\":{\"content\":\"x\"}}\n", c.sink());
        ASSERT_TRUE(err.has_value());
        EXPECT_EQ(*err, "AI response exceeded the 4 MiB safety limit");
    }
    {
        // A line that never ends is refused once no reply within the limit could need it.
        ReplyReader r;
        Collected c;
        const std::string piece(1024, 'z');
        std::size_t fed = 0;
        std::optional<std::string> err;
        while (!err && fed < (std::size_t{64} << 20)) {
            err = r.feed(piece, c.sink());
            fed += piece.size();
        }
        ASSERT_TRUE(err.has_value());
        EXPECT_EQ(*err, "AI response exceeded the 4 MiB safety limit");
        EXPECT_LE(fed, limit * 6 + 65536 + piece.size());
        EXPECT_GT(fed, limit * 6);
        EXPECT_TRUE(c.events.empty());
    }
    {
        // A long line within the bound still reads, whatever the piece size.
        ReplyReader r;
        Collected c;
        const std::string line = "{\"message\":{\"content\":\"" + std::string(limit, 'a') + "\"}}\n";
        for (std::size_t at = 0; at < line.size(); at += 1000)
            ASSERT_FALSE(r.feed(std::string_view(line).substr(at, 1000), c.sink()).has_value());
        EXPECT_EQ(r.reply().size(), limit);
    }
}

TEST(ChatProtocol, OllamaExchangeOverLoopback) {
    FakeServer server({200, "OK", {"{\"message\":{\"content\":\"Hi\"}}\n{\"message\":", "{\"content\":\" there\"}}\n"}});
    Collected c;
    auto r = stream_chat_response(AiProvider::Ollama, server.base_url() + "//", "qwen", kMessages, c.sink(), quick());
    EXPECT_TRUE(r.ok) << r.text;
    EXPECT_EQ(r.text, "Hi there");
    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].method, "POST");
    EXPECT_EQ(reqs[0].path, "/api/chat");
    EXPECT_EQ(reqs[0].header("content-type"), "application/json");
    EXPECT_FALSE(reqs[0].has_header("x-api-key"));
    EXPECT_FALSE(reqs[0].has_header("authorization"));
    EXPECT_EQ(reqs[0].body, request_body(AiProvider::Ollama, "qwen", kMessages));
}

TEST(ChatProtocol, ClaudeAndOpenAiSendTheirKeyHeaders) {
    setenv("ANTHROPIC_API_KEY", "sk-ant-test", 1);
    setenv("OPENAI_API_KEY", "", 1);  // empty is sent unchanged
    {
        FakeServer server({200, "OK", {"data: {\"delta\":{\"text\":\"ok\"}}\n"}});
        Collected c;
        auto r = stream_chat_response(AiProvider::Claude, server.base_url(), "m", kMessages, c.sink(), quick());
        EXPECT_EQ(r.text, "ok");
        auto req = server.requests().at(0);
        EXPECT_EQ(req.path, "/v1/messages");
        EXPECT_EQ(req.header("x-api-key"), "sk-ant-test");
        EXPECT_EQ(req.header("anthropic-version"), "2023-06-01");
    }
    {
        FakeServer server({401, "Unauthorized", {"{\"error\":\"bad key\"}"}});
        Collected c;
        auto r = stream_chat_response(AiProvider::OpenAI, server.base_url(), "m", kMessages, c.sink(), quick());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.text, "HTTP 401 Unauthorized: {\"error\":\"bad key\"}");
        EXPECT_EQ(server.requests().at(0).path, "/chat/completions");
        EXPECT_EQ(server.requests().at(0).header("authorization"), "Bearer ");
    }
    unsetenv("ANTHROPIC_API_KEY");
    unsetenv("OPENAI_API_KEY");
}

TEST(ChatProtocol, KeyProblemsStopBeforeAnyConnection) {
    unsetenv("ANTHROPIC_API_KEY");
    FakeServer server({200, "OK", {}}, 1, std::chrono::milliseconds(1500));
    Collected c;
    auto r = stream_chat_response(AiProvider::Claude, server.base_url(), "m", kMessages, c.sink(), quick());
    EXPECT_EQ(r.text, "ANTHROPIC_API_KEY is not set");
    setenv("OPENAI_API_KEY", "secret-value", 1);
    // Plain http to another machine would expose the key: refused up front.
    auto r2 = stream_chat_response(AiProvider::OpenAI, "http://example.invalid/v1", "m", kMessages, c.sink(), quick());
    EXPECT_FALSE(r2.ok);
    EXPECT_NE(r2.text.find("OPENAI_API_KEY is only sent over https"), std::string::npos);
    EXPECT_EQ(r2.text.find("secret-value"), std::string::npos);
    EXPECT_EQ(server.connections(), 0);
    unsetenv("OPENAI_API_KEY");
}

TEST(ChatProtocol, ErrorStatusShowsTheFirstThousandCharacters) {
    std::string body;
    for (int i = 0; i < 5000; ++i) body += (i % 2) ? "\xC3\xA9" : "x";
    FakeServer server({404, "Not Found", {body.substr(0, 777), body.substr(777)}});
    Collected c;
    auto r = stream_chat_response(AiProvider::Ollama, server.base_url(), "m", kMessages, c.sink(), quick());
    ASSERT_FALSE(r.ok);
    const std::string prefix = "HTTP 404 Not Found: ";
    ASSERT_TRUE(r.text.starts_with(prefix));
    std::string shown = r.text.substr(prefix.size());
    std::string want;
    for (int i = 0; i < 1000; ++i) want += (i % 2) ? "\xC3\xA9" : "x";
    EXPECT_EQ(shown, want);
    EXPECT_TRUE(c.events.empty());
}

TEST(ChatProtocol, NetworkFailuresAndTimeOuts) {
    Collected c;
    {
        // A port nobody listens on.
        int port = 0;
        {
            FakeServer probe({200, "OK", {}}, 0, std::chrono::milliseconds(1));
            port = std::stoi(probe.base_url().substr(17));
        }
        auto r = stream_chat_response(AiProvider::Ollama, "http://127.0.0.1:" + std::to_string(port), "m",
                                      kMessages, c.sink(), quick());
        EXPECT_TRUE(r.text.starts_with("Network failure: ")) << r.text;
    }
    {
        ScriptedReply silent{200, "OK", {}};
        silent.hold_status = true;  // never released: the server stays silent
        FakeServer server(silent);
        ChatLimits l = quick();
        l.total_timeout = std::chrono::milliseconds(1000);
        auto r = stream_chat_response(AiProvider::Ollama, server.base_url(), "m", kMessages, c.sink(), l);
        EXPECT_TRUE(r.text.starts_with("Network failure: ")) << r.text;
    }
    {
        ScriptedReply slow{200, "OK", {"{\"message\":{\"content\":\"a\"}}\n", "{\"message\":{\"content\":\"b\"}}\n"}};
        slow.free_pieces = 1;  // the second piece is never released
        FakeServer server(slow);
        ChatLimits l = quick();
        l.total_timeout = std::chrono::milliseconds(2000);
        Collected got;
        auto r = stream_chat_response(AiProvider::Ollama, server.base_url(), "m", kMessages, got.sink(), l);
        EXPECT_TRUE(r.text.starts_with("Stream read error: ")) << r.text;
        EXPECT_EQ(got.content(), "a");
    }
}

TEST(ChatProtocol, ALastLineWithoutLineFeedIsKept) {
    FakeServer server({200, "OK", {"{\"message\":{\"content\":\"Hi\"}}\n{\"message\":{\"content\":\" there\"}}"}});
    Collected c;
    auto r = stream_chat_response(AiProvider::Ollama, server.base_url(), "m", kMessages, c.sink(), quick());
    EXPECT_TRUE(r.ok) << r.text;
    EXPECT_EQ(r.text, "Hi there");
    EXPECT_EQ(c.content(), "Hi there");
}

TEST(ChatProtocol, AnErrorReportedInsideTheReplyEndsItWithThatError) {
    // Servers report failures after a success status as an "error" line; the
    // reply read so far is not taken for the answer.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{\"error\":\"model 'x' not found\"}\n", "The server reported an error: model 'x' not found"},
        {"data: {\"error\":{\"message\":\"quota used up\",\"type\":\"q\"}}\n",
         "The server reported an error: quota used up"},
        {"event: error\ndata: {\"type\":\"error\",\"error\":{\"type\":\"overloaded_error\",\"message\":\"Overloaded\"}}\n",
         "The server reported an error: Overloaded"},
        {"{\"error\":{\"code\":5}}\n", "The server reported an error"},
    };
    for (const auto& [line, error] : cases) {
        FakeServer server({200, "OK", {"{\"message\":{\"content\":\"Hi\"}}\n", line}});
        Collected c;
        auto r = stream_chat_response(AiProvider::Ollama, server.base_url(), "m", kMessages, c.sink(), quick());
        EXPECT_FALSE(r.ok) << line;
        EXPECT_EQ(r.text, error) << line;
    }
    // An empty error member is no failure.
    ReplyReader reader;
    Collected c;
    EXPECT_FALSE(reader.feed("data: {\"error\":null,\"choices\":[{\"delta\":{\"content\":\"ok\"}}]}\n", c.sink()));
    EXPECT_EQ(reader.reply(), "ok");
}

TEST(ChatProtocol, EmptyReplyFinishesWithEmptyText) {
    FakeServer server({200, "OK", {"\n\n"}});
    Collected c;
    auto r = stream_chat_response(AiProvider::Ollama, server.base_url(), "m", kMessages, c.sink(), quick());
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.text, "");
}

TEST(ChatProtocol, ALineOfCountlessValuesIsRefusedAsItArrives) {
    // 23 MiB of empty arrays on one line parse into gigabytes of values: the
    // reader stops once the line holds more values than any reply line has,
    // long before the line ends, while a line of text as long still reads.
    std::string line = "{\"message\":{\"content\":\"x\",\"c\":[";
    while (line.size() < (std::size_t{23} << 20)) line += "[],";
    line += "[]]}}\n";
    mesk::testing::keep_seed("fuzz/corpus", "countless-values",
                             "\x40" + line.substr(0, 4096) + "]}}\n");  // first byte: the piece length
    ReplyReader r;
    Collected c;
    std::size_t fed = 0;
    std::optional<std::string> err;
    for (; !err && fed < line.size(); fed += 65536) err = r.feed(std::string_view(line).substr(fed, 65536), c.sink());
    ASSERT_TRUE(err.has_value());
    EXPECT_EQ(*err, "AI response exceeded the 4 MiB safety limit");
    EXPECT_LE(fed, std::size_t{256} << 10);
    EXPECT_TRUE(c.events.empty());

    ReplyReader text;
    const std::string words = "{\"message\":{\"content\":\"" + std::string(3 << 20, ',') + "\"}}\n";
    EXPECT_FALSE(text.feed(words, c.sink()).has_value());
    EXPECT_EQ(text.reply().size(), std::size_t{3} << 20);
}

TEST(ChatProtocol, AnAnswerInNoDialectEndsWithAMessage) {
    // A web page or plain text where a chat stream belongs (a wrong address,
    // another kind of server) is said to be so, not taken for an empty reply.
    const std::vector<std::string> foreign = {
        "<!DOCTYPE html>\n<html><body><h1>It works!</h1></body></html>\n",
        "Hello from the proxy",
    };
    for (const auto& body : foreign) {
        FakeServer server({200, "OK", {body}});
        Collected c;
        auto r = stream_chat_response(AiProvider::Ollama, server.base_url(), "m", kMessages, c.sink(), quick());
        EXPECT_FALSE(r.ok) << body;
        EXPECT_EQ(r.text, kNotAChatReply) << body;
    }
    // A stream of the dialects with no text in it is an empty reply, and a
    // stray foreign line among readable ones is only skipped.
    const std::vector<std::pair<std::string, std::string>> readable = {
        {": keep-alive\nevent: message_stop\ndata: {\"type\":\"message_stop\"}\n", ""},
        {"{\"done\":true}\n", ""},
        {"garbage\n{\"message\":{\"content\":\"Hi\"}}\n", "Hi"},
    };
    for (const auto& [body, reply] : readable) {
        FakeServer server({200, "OK", {body}});
        Collected c;
        auto r = stream_chat_response(AiProvider::Ollama, server.base_url(), "m", kMessages, c.sink(), quick());
        EXPECT_TRUE(r.ok) << body << r.text;
        EXPECT_EQ(r.text, reply) << body;
    }
}
