/*
 * Runs one AI chat request on a background thread and hands its events to the caller through a
 * bounded queue. start() or the first next() launches the producer, which pushes events while the
 * consumer takes them off; one mutex and one condition variable serve both directions. A ChatDone
 * event closes the reply, after which next() returns nothing. An abort wakes both sides, makes
 * push() refuse events and makes next() return nothing even if events are still queued.
 */
#include "mesk/assistant/chat_stream.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>

namespace mesk::assistant {

// Held by shared_ptr so that an AbortHandle stays usable after its stream is gone. The mutex also
// guards Impl's queue and its two progress flags.
struct ChatStream::AbortHandle::Shared {
    std::atomic<bool> aborted{false};
    std::mutex mutex;
    std::condition_variable cv;
};

struct ChatStream::Impl {
    AiProvider provider;
    std::string base;
    std::string model;
    std::vector<RequestMessage> messages;
    ChatLimits limits;

    std::shared_ptr<AbortHandle::Shared> shared = std::make_shared<AbortHandle::Shared>();
    std::deque<ChatStreamEvent> queue;
    bool producer_done = false;
    bool finished = false;  // Done event delivered
    std::thread producer;
    std::shared_ptr<std::atomic<bool>> external;

    // Waits for room; false when the stream was aborted meanwhile.
    bool push(ChatStreamEvent e) {
        std::unique_lock lock(shared->mutex);
        shared->cv.wait(lock, [&] { return shared->aborted.load() || queue.size() < kQueueCapacity; });
        if (shared->aborted.load()) return false;
        queue.push_back(std::move(e));
        shared->cv.notify_all();
        return true;
    }
};

ChatStream::ChatStream(AiProvider provider, std::string base, std::string model,
                       std::vector<RequestMessage> messages, ChatLimits limits)
    : impl_(std::make_shared<Impl>()) {
    impl_->provider = provider;
    impl_->base = std::move(base);
    impl_->model = std::move(model);
    impl_->messages = std::move(messages);
    impl_->limits = limits;
}

ChatStream::~ChatStream() {
    // The producer notices the abort within its next poll of the transfer; it
    // owns what it touches, so the caller need not wait for it.
    abort();
    // Destroying a std::thread that is still joinable would end the program.
    if (impl_->producer.joinable()) impl_->producer.detach();
}

void ChatStream::start() {
    if (impl_->producer.joinable() || impl_->producer_done) return;
    // The thread's own reference keeps Impl alive after the ChatStream is destroyed.
    auto impl = impl_;
    impl_->producer = std::thread([impl] {
        auto sink = [&](ChatStreamEvent e) { return impl->push(std::move(e)); };
        // An exception out of this thread would end the program: running out
        // of memory ends the reply instead.
        ChatResult r;
        try {
            r = ai_chat::stream_chat_response(impl->provider, impl->base, impl->model, impl->messages, sink,
                                              impl->limits, &impl->shared->aborted);
        } catch (const std::bad_alloc&) {
            r = ChatResult{false, "Not enough memory for the reply"};
        } catch (const std::length_error&) {
            r = ChatResult{false, "Not enough memory for the reply"};
        }
        // push() locks the same non-recursive mutex, so this has to come before the lock below.
        if (!impl->shared->aborted.load()) impl->push(ChatDone{r.ok, std::move(r.text)});
        std::lock_guard lock(impl->shared->mutex);
        impl->producer_done = true;
        impl->shared->cv.notify_all();
    });
}

std::optional<ChatStreamEvent> ChatStream::next() {
    start();
    auto& s = *impl_->shared;
    std::unique_lock lock(s.mutex);
    auto ready = [&] { return s.aborted.load() || !impl_->queue.empty() || impl_->producer_done; };
    if (impl_->external) {
        // Setting the external flag does not signal the condition variable, so the wait is cut
        // into 20 ms slices that poll it.
        while (!ready()) {
            if (impl_->external->load()) {
                s.aborted.store(true);
                s.cv.notify_all();
                break;
            }
            s.cv.wait_for(lock, std::chrono::milliseconds(20));
        }
    } else {
        s.cv.wait(lock, ready);
    }
    if (s.aborted.load() || impl_->finished || impl_->queue.empty()) return std::nullopt;
    ChatStreamEvent e = std::move(impl_->queue.front());
    impl_->queue.pop_front();
    if (std::holds_alternative<ChatDone>(e)) impl_->finished = true;
    // Wakes a producer that is blocked on a full queue.
    s.cv.notify_all();
    return e;
}

void ChatStream::abort() { abort_handle().abort(); }

void ChatStream::abort_when(std::shared_ptr<std::atomic<bool>> flag) {
    std::lock_guard lock(impl_->shared->mutex);
    impl_->external = std::move(flag);
}

bool ChatStream::aborted() const { return impl_->shared->aborted.load(); }

ChatStream::AbortHandle ChatStream::abort_handle() const {
    AbortHandle h;
    h.shared_ = impl_->shared;
    return h;
}

void ChatStream::AbortHandle::abort() const {
    if (!shared_) return;
    std::lock_guard lock(shared_->mutex);
    // Set under the mutex, so a waiter cannot test the flag, miss the notification and then go to
    // sleep.
    shared_->aborted.store(true);
    shared_->cv.notify_all();
}

}  // namespace mesk::assistant
