#pragma once
// A running chat stream: a producer thread runs the request and passes its
// events through a bounded queue of 32; the consumer takes them in order. The
// producer waits while the queue is full. Aborting stops the request at once
// and nothing more is delivered.

#include "mesk/assistant/chat_protocol.hpp"

#include <atomic>
#include <memory>
#include <optional>

namespace mesk::assistant {

class ChatStream {
public:
    static constexpr std::size_t kQueueCapacity = 32;

    // Nothing runs until start() (or the first next()).
    ChatStream(AiProvider provider, std::string base, std::string model, std::vector<RequestMessage> messages,
               ChatLimits limits = {});
    ~ChatStream();  // aborts; the request ends in the background
    ChatStream(const ChatStream&) = delete;
    ChatStream& operator=(const ChatStream&) = delete;

    void start();
    // Blocks for the next event; nothing after the Done event or an abort.
    std::optional<ChatStreamEvent> next();
    // Stops the request; wakes a consumer waiting in next().
    void abort();
    // Another owner's stop flag (a window task's): once it is set, the stream
    // aborts itself at the consumer's next wait.
    void abort_when(std::shared_ptr<std::atomic<bool>> flag);
    bool aborted() const;

    // A handle that can abort the stream from elsewhere; dropping it does
    // not abort.
    class AbortHandle {
    public:
        void abort() const;

    private:
        friend class ChatStream;
        struct Shared;
        std::shared_ptr<Shared> shared_;
    };
    AbortHandle abort_handle() const;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

namespace ai_chat {
inline std::unique_ptr<ChatStream> start_chat_stream(AiProvider provider, std::string base, std::string model,
                                                     std::vector<RequestMessage> messages, ChatLimits limits = {}) {
    return std::make_unique<ChatStream>(provider, std::move(base), std::move(model), std::move(messages), limits);
}
}  // namespace ai_chat

}  // namespace mesk::assistant
