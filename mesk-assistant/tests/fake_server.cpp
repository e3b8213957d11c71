/*
 * A single worker thread accepts connections one after another, reads each request to its declared
 * length, records it and sends the scripted reply, pausing where the script holds it back. The
 * test's thread steers and watches it through counters guarded by mutex_, with changed_ signalling
 * releases, finished connections and the stop. The port is bound before the thread starts, so
 * base_url() is valid as soon as the constructor returns.
 */
#include "fake_server.hpp"

#include "mesk/assistant/http_client.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace mesk::assistant::testing {

namespace {
// As the application does: libcurl is set up on the main thread before any
// request runs on a worker (static objects are made before main).
const bool curl_ready = (http::global_init(), true);
}  // namespace


// Names are stored in lower case and compared exactly, so ask in lower case. A missing header
// gives the same result as one with an empty value; has_header() tells them apart.
std::string ReceivedRequest::header(const std::string& name) const {
    for (const auto& [k, v] : headers)
        if (k == name) return v;
    return {};
}

bool ReceivedRequest::has_header(const std::string& name) const {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return h.first == name; });
}

FakeServer::FakeServer(ScriptedReply reply, int max_requests, std::chrono::milliseconds lifetime)
    : reply_(std::move(reply)), max_requests_(max_requests), deadline_(std::chrono::steady_clock::now() + lifetime) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so servers do not collide; getsockname below reads
    // back which one it was.
    addr.sin_port = 0;
    ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listen_fd_, 4);
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, because run() uses the listening socket at once.
    thread_ = std::thread([this] { run(); });
}

FakeServer::~FakeServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // The thread must end before the socket is closed, since it may still be polling it. It
    // notices the stop at the latest after one poll slice of 50 ms.
    if (thread_.joinable()) thread_.join();
    ::close(listen_fd_);
}

void FakeServer::release(int steps) {
    {
        std::lock_guard lock(mutex_);
        // Steps add up, so a release made before the worker starts waiting is not lost.
        released_ += steps;
    }
    changed_.notify_all();
}

bool FakeServer::wait_finished(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // Without the first condition a call made before any connection would succeed at once, as 0
    // equals 0. It covers the connections accepted so far, not all that max_requests_ allows.
    return changed_.wait_for(lock, timeout, [&] { return connections_ > 0 && finished_ == connections_; });
}

bool FakeServer::stopped() const {
    // This takes mutex_, which is not recursive, so a caller must not hold it already.
    std::lock_guard lock(mutex_);
    return stopping_ || std::chrono::steady_clock::now() >= deadline_;
}

// Takes one released step; false when the server stops first.
bool FakeServer::wait_for_release() {
    std::unique_lock lock(mutex_);
    const bool got = changed_.wait_until(lock, deadline_, [&] { return stopping_ || released_ > 0; });
    // A stop wins over a step that is ready, and reaching the deadline counts as a stop.
    if (!got || stopping_) return false;
    --released_;
    return true;
}

std::string FakeServer::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<ReceivedRequest> FakeServer::requests() const {
    std::lock_guard lock(mutex_);
    return received_;
}

int FakeServer::connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

namespace {

template <class Stopped>
bool wait_readable(int fd, const Stopped& stopped) {
    for (;;) {
        if (stopped()) return false;
        pollfd p{fd, POLLIN, 0};
        // Waiting in short slices lets the stop condition be checked even when no data ever
        // arrives.
        int r = ::poll(&p, 1, 50);
        if (r > 0) return true;
        if (r < 0) return false;
    }
}

bool send_all(int fd, std::string_view data) {
    while (!data.empty()) {
        // One send may take only part of the data, so the loop continues with the rest.
        // MSG_NOSIGNAL turns a client that has gone into an error return instead of a signal that
        // would end the test process.
        ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

void FakeServer::run() {
    const auto stop = [this] { return stopped(); };
    int served = 0;
    while (served < max_requests_) {
        if (!wait_readable(listen_fd_, stop)) return;
        int fd = ::accept(listen_fd_, nullptr, nullptr);
        if (fd < 0) return;
        {
            std::lock_guard lock(mutex_);
            ++connections_;
        }
        ++served;
        std::string data;
        ReceivedRequest req;
        std::size_t header_end = std::string::npos;
        std::size_t content_length = 0;
        char buf[4096];
        while (wait_readable(fd, stop)) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            data.append(buf, static_cast<std::size_t>(n));
            if (header_end == std::string::npos) {
                // The search runs over everything received so far, because the blank line may be
                // split between two reads.
                header_end = data.find("\r\n\r\n");
                if (header_end != std::string::npos) {
                    std::string head = data.substr(0, header_end);
                    std::size_t line_end = head.find("\r\n");
                    std::string first = head.substr(0, line_end);
                    auto sp1 = first.find(' ');
                    auto sp2 = first.find(' ', sp1 + 1);
                    req.method = first.substr(0, sp1);
                    // For "POST /api/chat HTTP/1.1" the spaces are at 4 and 14, so the path is the
                    // 9 characters from 5.
                    req.path = first.substr(sp1 + 1, sp2 - sp1 - 1);
                    std::size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
                    while (pos < head.size()) {
                        auto e = head.find("\r\n", pos);
                        // The last header has no line end of its own, as the head was cut just
                        // before it.
                        if (e == std::string::npos) e = head.size();
                        std::string line = head.substr(pos, e - pos);
                        pos = e + 2;
                        auto colon = line.find(':');
                        if (colon == std::string::npos) continue;
                        std::string name = line.substr(0, colon);
                        std::transform(name.begin(), name.end(), name.begin(),
                                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                        std::string value = line.substr(colon + 1);
                        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
                        if (name == "content-length") content_length = std::stoul(value);
                        req.headers.emplace_back(name, value);
                    }
                }
            }
            // The 4 skips the blank line's "\r\n\r\n". Without a content-length header the length
            // stays 0 and the request is complete once its head is.
            if (header_end != std::string::npos && data.size() >= header_end + 4 + content_length) break;
        }
        if (header_end != std::string::npos) req.body = data.substr(header_end + 4, content_length);
        {
            std::lock_guard lock(mutex_);
            // Recorded before any reply goes out, so a test that has its answer also finds the
            // request here.
            received_.push_back(req);
        }
        if (!reply_.close_without_reply && (!reply_.hold_status || wait_for_release())) {
            // No length is sent, so the client knows the body's end by the closing of the
            // connection.
            std::string head = "HTTP/1.1 " + std::to_string(reply_.status) + " " + reply_.reason +
                               "\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n";
            bool ok = send_all(fd, head);
            for (std::size_t i = 0; ok && i < reply_.pieces.size(); ++i) {
                // With free_pieces at 1, piece 0 goes out at once and each later piece uses up one
                // release. A held status line takes a release of its own first.
                if (reply_.free_pieces && i >= *reply_.free_pieces && !wait_for_release()) break;
                ok = send_all(fd, reply_.pieces[i]);
            }
        }
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
        {
            std::lock_guard lock(mutex_);
            // Counted even when the reply was cut short, so wait_finished() also returns once the
            // client has gone.
            ++finished_;
        }
        changed_.notify_all();
    }
}

}  // namespace mesk::assistant::testing
