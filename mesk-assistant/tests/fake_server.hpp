#pragma once
// A scripted HTTP server on the loopback interface for the assistant tests.
// It serves at most `max_requests` requests, answers each with the scripted
// reply (status, then body pieces written one by one with optional pauses,
// connection closed at the end), records what it received, and stops by
// itself after `lifetime` whatever happens.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mesk::assistant::testing {

struct ScriptedReply {
    int status = 200;
    std::string reason = "OK";
    std::vector<std::string> pieces;
    std::chrono::milliseconds pause{0};   // between pieces
    std::chrono::milliseconds hold{0};    // before the status line (to test time-outs)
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

private:
    void run();
    ScriptedReply reply_;
    int max_requests_;
    std::chrono::steady_clock::time_point deadline_;
    int listen_fd_ = -1;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<ReceivedRequest> received_;
    int connections_ = 0;
    std::thread thread_;
};

}  // namespace mesk::assistant::testing
