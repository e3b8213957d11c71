#pragma once
// A small HTTP client for the assistant: one POST (or GET) per call, a connection
// time-out and a total time-out, the reply status, and the body either whole
// or streamed piece by piece. Redirects are never followed, only http and
// https are spoken, and headers marked sensitive never appear in any log.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mesk::assistant::http {

struct Header {
    std::string name;
    std::string value;
    bool sensitive = false;
};

struct Request {
    std::string url;
    std::vector<Header> headers;
    std::string body;
    // Zero means no separate limit.
    std::chrono::milliseconds connect_timeout{0};
    std::chrono::milliseconds total_timeout{0};
    bool has_header(std::string_view name) const;
};

// How an exchange ended.
enum class Outcome {
    Completed,   // the whole reply was received
    NoStatus,    // failed before a reply status arrived
    BodyFailed,  // a status arrived, then reading the body failed
    Aborted,     // the caller's abort flag or callback stopped it
};

struct Result {
    Outcome outcome = Outcome::Completed;
    int status = 0;
    std::string error;  // the client's description of a failure
};

// Called once the status is known (before any body piece); return false to
// stop receiving. Then called with each body piece; return false to stop.
struct StreamHandlers {
    std::function<bool(int status)> on_status;
    std::function<bool(std::string_view piece)> on_data;
};

// Sets up libcurl for the whole process. Its set-up is not thread-safe, and
// made on a worker thread it leaves per-thread state behind at exit: call this
// once at start, on the main thread, before any request. A request made
// without it sets libcurl up on first use.
void global_init();

// Sends the POST and streams the reply body. `abort` (may be null) is polled
// while waiting, so another thread can stop the exchange.
Result post_streaming(const Request& request, const StreamHandlers& handlers,
                      const std::atomic<bool>* abort = nullptr);

// Sends the POST and collects the body (at most max_body bytes are kept).
Result post(const Request& request, std::string& body, std::size_t max_body);
// The same as a GET: the request's body is not sent.
Result get(const Request& request, std::string& body, std::size_t max_body);

// The standard reason phrase of a status, or "<unknown status code>".
std::string_view reason_phrase(int status);
// "404 Not Found".
std::string status_text(int status);

// True when the URL's host is a loopback address (localhost, 127.0.0.0/8, ::1).
bool is_loopback_url(std::string_view url);
// True when the URL uses https.
bool is_https_url(std::string_view url);

}  // namespace mesk::assistant::http
