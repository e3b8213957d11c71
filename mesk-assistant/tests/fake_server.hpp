#pragma once
// A scripted HTTP server on the loopback interface for the assistant tests.
// It serves at most `max_requests` requests, answers each with the scripted
// reply (status, then body pieces written one by one, connection closed at
// the end), records what it received, and stops by itself after `lifetime`
// whatever happens. A test that must see the reply half-way holds it back
// with a gate and lets it go piece by piece with release(), so nothing
// depends on how fast the machine schedules the two sides.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace mesk::assistant::testing {

struct ScriptedReply {
    int status = 200;
    std::string reason = "OK";
    std::vector<std::string> pieces;
    // When set, only this many pieces go out at once; each later one waits
    // for a release() (or for the server to stop).
    std::optional<std::size_t> free_pieces;
    // The status line too waits for a release() (time-outs, late replies).
    bool hold_status = false;
    bool close_without_reply = false;
};

struct ReceivedRequest {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;  // names lower-cased
    std::string body;
    std::string header(const std::string& name) const;
    bool has_header(const std::string& name) const;
};

class FakeServer {
public:
    explicit FakeServer(ScriptedReply reply, int max_requests = 1,
                        std::chrono::milliseconds lifetime = std::chrono::seconds(20));
    ~FakeServer();
    std::string base_url() const;  // "http://127.0.0.1:PORT"
    std::vector<ReceivedRequest> requests() const;
    int connections() const;
    // Lets `steps` more held-back steps (the status line or a piece) go out.
    void release(int steps = 1);
    // Waits until every piece of every reply has been written or the client
    // has gone; false when `timeout` passes first.
    bool wait_finished(std::chrono::milliseconds timeout) const;

private:
    void run();
    bool wait_for_release();
    bool stopped() const;
    ScriptedReply reply_;
    int max_requests_;
    std::chrono::steady_clock::time_point deadline_;
    bool stopping_ = false;
    int released_ = 0;
    int finished_ = 0;
    mutable std::condition_variable changed_;
    int listen_fd_ = -1;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<ReceivedRequest> received_;
    int connections_ = 0;
    std::thread thread_;
};

}  // namespace mesk::assistant::testing
