// The assistant's stream reader over arbitrary server bytes, cut into pieces
// at places the input chooses: it must emit only pieces whose text adds up to
// the reply, stay within its limit, stop only at the limit or at an error the
// server reports, and never crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "mesk/assistant/chat_protocol.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mesk::assistant;
    if (size == 0) return 0;
    // The first byte sets the piece length; a small limit reaches its checks.
    const std::size_t piece = 1 + data[0] % 64;
    const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
    constexpr std::size_t kLimit = 4096;
    ai_chat::ReplyReader reader(kLimit);
    std::string content;
    std::size_t reasoning = 0;
    const EventSink sink = [&](ChatStreamEvent e) {
        if (const auto* c = std::get_if<ChatContent>(&e)) {
            if (c->text.empty()) __builtin_trap();
            content += c->text;
        } else if (const auto* r = std::get_if<ChatReasoning>(&e)) {
            reasoning += r->text.size();
        }
        return true;
    };
    for (std::size_t at = 0; at < body.size(); at += piece) {
        // It stops at its limit, or at an error the server reports in a line.
        if (auto stop = reader.feed(body.substr(at, piece), sink)) {
            if (*stop != "AI response exceeded the 4 MiB safety limit" &&
                !stop->starts_with("The server reported an error"))
                __builtin_trap();
            return 0;
        }
    }
    if (content != reader.reply() || content.size() + reasoning > kLimit) __builtin_trap();
    return 0;
}
