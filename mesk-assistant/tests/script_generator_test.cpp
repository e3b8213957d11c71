/*
 * Follows a script request through its stages: the body for each provider, the removal of code
 * fences, the validation, and then generate_script as a whole against a loopback server. Results
 * carry an ok flag and one text, which is either the script or the error message. The API keys
 * come from environment variables, which the whole process shares, so the test that sets them also
 * unsets them.
 */
#include "mesk/assistant/script_generator.hpp"

#include "fake_server.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>

using namespace mesk::assistant::ai_script;
using mesk::assistant::testing::FakeServer;
using mesk::assistant::testing::ScriptedReply;
using nlohmann::json;

namespace {
// Five seconds in all, so a request that hangs fails the test instead of blocking it.
GenerateOptions quick() {
    GenerateOptions o;
    o.total_timeout = std::chrono::milliseconds(5000);
    return o;
}
std::string ollama_reply(const std::string& content) {
    return json{{"message", {{"role", "assistant"}, {"content", content}}}}.dump();
}
}  // namespace

TEST(ScriptGenerator, InstructionTextIsFixed) {
    // Any edit to the instruction text, even of one character, has to update these counts.
    EXPECT_EQ(SYSTEM_PROMPT.size(), 1715u);
    EXPECT_EQ(std::count(SYSTEM_PROMPT.begin(), SYSTEM_PROMPT.end(), '\n'), 36);
}

TEST(ScriptGenerator, BodiesPerDialect) {
    json o = json::parse(request_body("ollama", "m", " sky "));
    // The whole object is compared, so an added option would fail too.
    EXPECT_EQ(o["options"], json::parse(R"({"num_predict":2048})"));
    // Ollama streams unless told otherwise, so its body must say false, while the other two leave
    // the field out.
    EXPECT_EQ(o["stream"], false);
    EXPECT_EQ(o["messages"][1]["content"], " sky ");
    json c = json::parse(request_body("claude", "m", "sky"));
    // The single entry is the user's; the system text is not among the messages here, unlike in
    // the other two dialects.
    EXPECT_EQ(c["messages"].size(), 1u);
    EXPECT_EQ(c["max_tokens"], 2048);
    EXPECT_FALSE(c.contains("stream"));
    json a = json::parse(request_body("openai", "m", "sky"));
    EXPECT_EQ(a["messages"][0]["role"], "system");
    EXPECT_FALSE(a.contains("stream"));
}

TEST(ScriptGenerator, FenceStripping) {
    struct Case { const char* in; const char* out; };
    // The tags dsl and mesk are removed with their fence, even when two fences follow each other.
    // Another tag such as json stays as text, and text that does not open with a fence is left as
    // it is.
    const Case cases[] = {
        {"```dsl\nlayer Sky\n```", "layer Sky"},
        {"```dsl```mesk\nlayer Sky\n```", "layer Sky"},
        {"  ```\nlayer Sky\n```  ", "layer Sky"},
        {"```json\nlayer Sky\n```", "json\nlayer Sky"},
        {"```\n```", ""},
        {"layer Sky\n``` and more", "layer Sky\n``` and more"},
    };
    for (const auto& c : cases) EXPECT_EQ(strip_code_fences(c.in), c.out) << c.in;
}

TEST(ScriptGenerator, Validation) {
    EXPECT_EQ(validate_generated_script("```dsl\n```").text, "Provider returned an empty script");
    EXPECT_EQ(validate_generated_script("   ").text, "Provider returned an empty script");
    // The leftover word "json" becomes the script's first line, which makes the script invalid.
    auto bad = validate_generated_script("```json\nlayer Sky\n```");
    EXPECT_FALSE(bad.ok);
    EXPECT_TRUE(bad.text.starts_with("Generated script is invalid: ")) << bad.text;
    // 512 KiB is 524288 bytes, so this text is one byte over.
    EXPECT_EQ(validate_generated_script(std::string(524289, 'x')).text,
              "Generated script exceeds the 512 KiB safety limit");
    auto good = validate_generated_script("layer Sky");
    EXPECT_TRUE(good.ok) << good.text;
    EXPECT_EQ(good.text, "layer Sky");
}

TEST(ScriptGenerator, ProviderIdsAreExact) {
    // Case and trailing blanks count. The answer is this message and not a connection error, so
    // the id is checked before anything is sent.
    EXPECT_EQ(generate_script("Ollama", {"http://127.0.0.1:1", "m"}, "sky").text, "Unsupported AI provider: Ollama");
    EXPECT_EQ(generate_script("ollama ", {"http://127.0.0.1:1", "m"}, "sky").text, "Unsupported AI provider: ollama ");
}

TEST(ScriptGenerator, OllamaRoundTripOverLoopback) {
    FakeServer server({200, "OK", {ollama_reply("```dsl\nlayer Sky\n```")}});
    // The extra slashes after the address are dropped; the path still arrives as /api/chat.
    auto r = generate_script("ollama", {server.base_url() + "///", "llama"}, "a sky", quick());
    EXPECT_TRUE(r.ok) << r.text;
    EXPECT_EQ(r.text, "layer Sky");
    auto req = server.requests().at(0);
    EXPECT_EQ(req.path, "/api/chat");
    EXPECT_EQ(req.body, request_body("ollama", "llama", "a sky"));
}

TEST(ScriptGenerator, ErrorsByDialect) {
    {
        FakeServer server({404, "Not Found", {"model not found"}});
        // For Ollama the message leaves out the response body, while Claude's below appends it.
        EXPECT_EQ(generate_script("ollama", {server.base_url(), "m"}, "x", quick()).text, "API error: 404 Not Found");
    }
    setenv("ANTHROPIC_API_KEY", "", 1);
    {
        FakeServer server({401, "Unauthorized", {"{\"error\":\"key\"}"}});
        EXPECT_EQ(generate_script("claude", {server.base_url(), "m"}, "x", quick()).text,
                  "API error 401 Unauthorized: {\"error\":\"key\"}");
        EXPECT_EQ(server.requests().at(0).header("x-api-key"), "");
        EXPECT_TRUE(server.requests().at(0).has_header("x-api-key"));
    }
    {
        FakeServer server({200, "OK", {R"({"content":[{"type":"tool_use"},{"text":"layer A"}]})"}});
        // The text in the second entry is not used when the first has none.
        EXPECT_EQ(generate_script("claude", {server.base_url(), "m"}, "x", quick()).text, "No content in response");
    }
    unsetenv("ANTHROPIC_API_KEY");
    // The missing variable is reported in place of a connection error, so it is checked before the
    // request.
    EXPECT_EQ(generate_script("claude", {"http://127.0.0.1:1", "m"}, "x", quick()).text,
              "ANTHROPIC_API_KEY is not set");
    setenv("OPENAI_API_KEY", "k", 1);
    {
        // A null content is reported like a missing one and not as a parse error.
        FakeServer server({200, "OK", {R"({"choices":[{"message":{"content":null}}]})"}});
        EXPECT_EQ(generate_script("openai", {server.base_url(), "m"}, "x", quick()).text, "No content in response");
    }
    {
        // The body begins with a complete reply, but the words after it make the whole unreadable
        // as JSON.
        FakeServer server({200, "OK", {R"({"choices":[{"message":{"content":"layer A"}}]} trailing)"}});
        EXPECT_TRUE(generate_script("openai", {server.base_url(), "m"}, "x", quick()).text.starts_with("Parse error: "));
    }
    unsetenv("OPENAI_API_KEY");
    EXPECT_TRUE(generate_script("ollama", {"", "m"}, "x", quick()).text.starts_with("Request failed: "));
}
