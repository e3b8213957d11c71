#pragma once
// The assistant's conversation: records, the fixed instruction text, the
// request message list, the transcript and the small reply-text parsers.

#include "mesk/assistant/provider.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mesk::assistant {

struct ChatMessage {
    std::string role;  // "user", "assistant" or "tool"
    std::string content;
    bool reasoning = false;
    bool operator==(const ChatMessage&) const = default;
};

// One entry of a request: {"content": ..., "role": ...}.
struct RequestMessage {
    std::string role;
    std::string content;
    bool operator==(const RequestMessage&) const = default;
};

struct AiChatState {
    std::vector<ChatMessage> messages;
    std::string input;
    std::string server_url;
    std::string model;
    bool show_reasoning = false;
    bool canvas_context = true;
    AiProvider provider = AiProvider::Ollama;
    std::string streaming_content;
    std::string streaming_reasoning;
    bool is_streaming = false;
};

AiChatState ai_assistant_defaults();

namespace ai_chat {

extern const std::string_view SYSTEM_PROMPT;

std::vector<RequestMessage> build_request_messages(std::span<const ChatMessage> conversation,
                                                   std::string_view text_to_send,
                                                   std::string_view instruction);

// What the canvas context says about one layer.
struct CanvasLayer {
    std::string name;
    std::string_view type_name;  // "Raster", "Vector", "Text", "Mask" or "Group"
    std::uint64_t id = 0;
    bool visible = true;
    float opacity = 1.0f;
};

std::string canvas_context(std::uint32_t width, std::uint32_t height, std::span<const CanvasLayer> layers);

std::string transcript_text(std::span<const ChatMessage> entries);

// "#RRGGBB" / "#RRGGBBAA" (any number of leading '#', blanks around ignored).
std::optional<std::array<std::uint8_t, 4>> parse_hex_color(std::string_view text);
// "x,y", "x, y" or "x y": the first two numbers.
std::optional<std::pair<float, float>> parse_point(std::string_view text);

// A 32-bit float in decimal (sign, digits with optional point, exponent; inf,
// infinity and nan in any case), with nothing else around it.
std::optional<float> parse_f32(std::string_view text);

}  // namespace ai_chat
}  // namespace mesk::assistant
