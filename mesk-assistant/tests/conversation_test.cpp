/*
 * Checks the plain text side of the assistant: start values, the instruction text, the messages
 * sent to a model, the canvas description, the transcript, and the parsers for colours, points and
 * numbers. These are direct calls on values, with no server, document or shared state, so the
 * tests can run in any order.
 */
#include "mesk/assistant/conversation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace mesk::assistant;
using namespace mesk::assistant::ai_chat;

TEST(Conversation, DefaultsMatchTheStartValues) {
    AiChatState s = ai_assistant_defaults();
    EXPECT_TRUE(s.messages.empty());
    EXPECT_EQ(s.server_url, "http://127.0.0.1:11434");
    EXPECT_EQ(s.model, "qwen2.5:latest");
    EXPECT_FALSE(s.show_reasoning);
    EXPECT_TRUE(s.canvas_context);
    EXPECT_EQ(s.provider, AiProvider::Ollama);
    EXPECT_FALSE(s.is_streaming);
}

TEST(Conversation, InstructionTextHas58LinesEachEndingInLineFeed) {
    EXPECT_EQ(std::count(SYSTEM_PROMPT.begin(), SYSTEM_PROMPT.end(), '\n'), 58);
    EXPECT_EQ(SYSTEM_PROMPT.back(), '\n');
    EXPECT_TRUE(SYSTEM_PROMPT.starts_with("You are an expert digital artist AI assistant integrated inside Meskara"));
    EXPECT_NE(SYSTEM_PROMPT.find("\n- text \"content\" font size x y [hex] Draw text (quotes required).\n"),
              std::string_view::npos);
    EXPECT_TRUE(SYSTEM_PROMPT.ends_with("Keep responses conversational and creative!\n"));
}

TEST(Conversation, RequestMessagesDropToolEntriesAndCarryTheTextToSendOnTheNewestUserEntry) {
    const std::vector<ChatMessage> conv = {
        {"user", "draw a cat", false},
        {"assistant", "here is a cat", false},
        {"tool", "🔧 draw_rect: Drew rectangle [0, 0, 0, 0]", false},
        {"assistant", "thinking about cats", true},
        {"user", "now a dog", false},
    };
    // Five entries go in and five come out: the system text is put in front and the tool entry
    // falls away. Reasoning is sent as an ordinary assistant entry, and only the newest user entry
    // takes the text to send.
    auto msgs = build_request_messages(conv, "now a dog\n\n[ctx]", "SYS");
    const std::vector<RequestMessage> want = {
        {"system", "SYS"},
        {"user", "draw a cat"},
        {"assistant", "here is a cat"},
        {"assistant", "thinking about cats"},
        {"user", "now a dog\n\n[ctx]"},
    };
    EXPECT_EQ(msgs, want);
}

TEST(Conversation, CanvasContextDescribesEveryLayer) {
    const std::vector<CanvasLayer> layers = {
        {"Background", "Raster", 1, true, 1.0f},
        {"Ghost \"x\"", "Group", 7, false, 0.5f},
        {"Tie", "Text", 9, true, 0.125f},  // 12.5 rounds to even: 12
    };
    // Quotes inside a layer name are not escaped, so this text is for reading and cannot be split
    // reliably at its quotes. The value 0.125 is exact in binary, so 12.5 is a true tie.
    EXPECT_EQ(canvas_context(800, 600, layers),
              "\n\n[Active Canvas State: Size 800x600 px. Layers:"
              "\n- \"Background\" (Type: Raster, ID: 1, Visible: true, Opacity: 100%)"
              "\n- \"Ghost \"x\"\" (Type: Group, ID: 7, Visible: false, Opacity: 50%)"
              "\n- \"Tie\" (Type: Text, ID: 9, Visible: true, Opacity: 12%)]");
    EXPECT_EQ(canvas_context(1, 2, {}), "\n\n[Active Canvas State: Size 1x2 px. Layers:]");
}

TEST(Conversation, TranscriptLabelsReasoningEntries) {
    EXPECT_EQ(transcript_text({}), "");
    const std::vector<ChatMessage> conv = {{"user", "hi", false}, {"assistant", "hm", true}, {"tool", "t", false}};
    // The label "Reasoning" replaces the role, and blank lines stand between entries but not after
    // the last.
    EXPECT_EQ(transcript_text(conv), "user:\nhi\n\nReasoning:\nhm\n\ntool:\nt");
}

TEST(Conversation, HexColours) {
    using C = std::array<std::uint8_t, 4>;
    struct Case { const char* in; std::optional<C> out; };
    // Leading '#' signs and outer blanks are dropped, then six or eight hex digits must remain.
    // Six give alpha 255; in "ff550080" the last pair, 80, gives 128. Three-digit forms are not
    // expanded, and "+f5500" has the right length but fails on its sign.
    const Case cases[] = {
        {"#FF5500", C{255, 85, 0, 255}}, {"##ff550080", C{255, 85, 0, 128}}, {"FF5500", C{255, 85, 0, 255}},
        {"  #ff8800 ", C{255, 136, 0, 255}}, {"#F50", std::nullopt}, {"#12345", std::nullopt},
        {"#GG0000", std::nullopt}, {"", std::nullopt}, {"#+f5500", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_hex_color(c.in), c.out) << c.in;
}

TEST(Conversation, PointsAndNumbers) {
    using P = std::pair<float, float>;
    struct Case { const char* in; std::optional<P> out; };
    // Commas and blanks both separate, empty parts are skipped and numbers after the second are
    // ignored, so ",10,,20" gives 10 and 20. Exponents are read but hexadecimal is not, and a lone
    // dot is no number.
    const Case cases[] = {
        {"100,200", P{100, 200}}, {"100, 200", P{100, 200}}, {"100 200", P{100, 200}},
        {"12.5,7,9", P{12.5f, 7}}, {",10,,20", P{10, 20}}, {"100", std::nullopt}, {"x,y", std::nullopt},
        {"1e2,-.5", P{100, -0.5f}}, {"0x10,1", std::nullopt}, {"1.,2", P{1, 2}}, {".,2", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_point(c.in), c.out) << c.in;
    // Infinity and NaN parse as values, so a caller that needs a finite number has to check for
    // it.
    EXPECT_TRUE(std::isinf(*parse_f32("-Infinity")));
    EXPECT_TRUE(std::isnan(*parse_f32("NaN")));
    // The whole text must be a number; a valid start such as the 5 in "5px" is not enough.
    EXPECT_FALSE(parse_f32("1e").has_value());
    EXPECT_FALSE(parse_f32("5px").has_value());
}
