#pragma once
// One streamed chat request in any of the three dialects.

#include "mesk/assistant/conversation.hpp"
#include "mesk/assistant/provider.hpp"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace mesk::assistant {

struct ChatContent {
    std::string text;
};
struct ChatReasoning {
    std::string text;
};
// The last event of a stream: the whole reply text, or an error text.
struct ChatDone {
    bool ok = true;
    std::string text;
};
using ChatStreamEvent = std::variant<ChatContent, ChatReasoning, ChatDone>;

// The result of one request: the reply text or an error text.
struct ChatResult {
    bool ok = true;
    std::string text;
};

// Receives each piece as it is read; returns false once the receiver is gone
// (the request then stops).
using EventSink = std::function<bool(ChatStreamEvent)>;

struct ChatLimits {
    std::chrono::milliseconds connect_timeout{15000};
    std::chrono::milliseconds total_timeout{120000};
    std::size_t max_reply_bytes = 4 * 1024 * 1024;
};

namespace ai_chat {

// The compact JSON body of a request (members ordered by name).
std::string request_body(AiProvider provider, std::string_view model, std::span<const RequestMessage> messages);

// Reads the reply's lines and turns them into events (the line rules shared by
// all three dialects). Exposed for the tests of awkward splits and the fuzzer.
//
// Everything a server sends is bounded by the reply limit: the reply text and
// the reasoning text count together, and a line still open may hold no more
// than a line carrying that much text could need (six bytes a byte, the
// longest JSON escape, plus framing), and all the lines read, whatever they
// carry, no more than kReadFactor times the limit (room for the framing of
// a reply sent a word a line). A piece that would pass the limit ends the
// reply before it is handed on. A line is one small object whose text
// lies in strings: one of more than kMaxLineValues values outside strings is
// refused as it arrives, before millions of them are parsed. Each piece is
// scanned once. A line whose object names an "error" (as servers report a
// failure after a success status) ends the reply with that error.
class ReplyReader {
public:
    static constexpr std::size_t kMaxLineValues = 65536;
    static constexpr std::size_t kReadFactor = 16;

    explicit ReplyReader(std::size_t max_reply_bytes = 4 * 1024 * 1024) : max_(max_reply_bytes) {}
    // Feeds one received piece; calls `emit` for each event. Returns an error
    // text when the reply outgrows the limit, or "" when the sink refused.
    std::optional<std::string> feed(std::string_view piece, const EventSink& emit);
    // Reads the last line when the body ends without a line feed after it.
    std::optional<std::string> finish(const EventSink& emit);
    const std::string& reply() const { return reply_; }
    bool sink_closed() const { return sink_closed_; }
    // Lines came and none of them was JSON or an event-stream field: the
    // server speaks something else (a web page, plain text).
    bool understood_nothing() const { return foreign_lines_ && !read_json_; }

private:
    std::optional<std::string> handle_line(std::string_view line, const EventSink& emit);
    std::size_t max_line_bytes() const { return max_ * 6 + 65536; }
    std::size_t max_read_bytes() const { return max_ * kReadFactor; }
    // The values of the open line so far: each comma, colon or opening
    // bracket outside a string starts one.
    struct LineShape {
        std::size_t values = 0;
        bool in_string = false;
        bool escaped = false;
        bool add(char c);  // true once there are too many
    };
    LineShape shape_;
    std::string pending_;
    std::string reply_;
    std::size_t reasoning_bytes_ = 0;
    std::size_t read_bytes_ = 0;
    std::size_t max_;
    bool sink_closed_ = false;
    bool read_json_ = false;
    bool foreign_lines_ = false;
};

// The error of a reply whose lines were none of the three dialects'.
inline constexpr std::string_view kNotAChatReply =
    "The server's answer is not a chat reply; check the server address and the provider";

// Sends one request and streams its reply into `events`; returns the result.
// `abort` (may be null) stops the exchange from another thread.
ChatResult stream_chat_response(AiProvider provider, std::string_view base, std::string_view model,
                                std::span<const RequestMessage> messages, const EventSink& events,
                                const ChatLimits& limits = {}, const std::atomic<bool>* abort = nullptr);

}  // namespace ai_chat
}  // namespace mesk::assistant
