/*
 * Sends single HTTP requests through libcurl and reports how each one ended. post_streaming(),
 * post() and get() all go through exchange(), which sets up a fresh handle, blocks until the
 * transfer is over and sorts the ending into an Outcome. While it blocks, libcurl calls on_write()
 * and on_progress(), which reach the caller's handlers and abort flag through a Transfer. The
 * status handler runs before the first data handler. The remaining functions word a status code or
 * examine a URL without any network access.
 */
#include "mesk/assistant/http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <mutex>

namespace mesk::assistant::http {

// libcurl wants its global setup done before other use, and call_once makes concurrent first
// requests wait for it.
void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

namespace {

bool iequals(std::string_view a, std::string_view b) {
    // The size test comes first because this form of std::equal reads as many characters from b as
    // a has. The casts matter too: tolower() is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// State shared between exchange() and the libcurl callbacks. It can live on the stack of
// exchange() because curl_easy_perform() does not return before the last callback.
struct Transfer {
    const StreamHandlers* handlers = nullptr;
    const std::atomic<bool>* abort = nullptr;
    CURL* curl = nullptr;
    bool status_seen = false;
    // Tells a stop asked for by a handler from a network failure, since libcurl reports an error
    // code for both.
    bool stopped_by_handler = false;
    int status = 0;
};

size_t on_write(char* ptr, size_t size, size_t nmemb, void* userdata) {
    auto* t = static_cast<Transfer*>(userdata);
    const size_t n = size * nmemb;
    if (t->abort && t->abort->load()) return CURL_WRITEFUNC_ERROR;
    // The status is fetched at the first piece of body, when the response headers are complete. A
    // handler can thus refuse a reply before it sees any of the body.
    if (!t->status_seen) {
        long code = 0;
        curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &code);
        t->status = static_cast<int>(code);
        t->status_seen = true;
        if (t->handlers->on_status && !t->handlers->on_status(t->status)) {
            t->stopped_by_handler = true;
            return CURL_WRITEFUNC_ERROR;
        }
    }
    if (n > 0 && t->handlers->on_data && !t->handlers->on_data(std::string_view(ptr, n))) {
        t->stopped_by_handler = true;
        return CURL_WRITEFUNC_ERROR;
    }
    // Anything other than the full count would make libcurl fail the transfer.
    return n;
}

int on_progress(void* userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(userdata);
    // Nonzero cancels the transfer. on_write() runs only when data arrives, so this is what lets
    // an abort through while connecting or waiting for a silent server.
    return (t->abort && t->abort->load()) ? 1 : 0;
}

// A header value must not smuggle in another header line.
bool valid_header_value(std::string_view v) {
    // Refuses control characters, carriage return and line feed among them, but lets tab through.
    // The parameter is unsigned so that bytes from 0x80 up are not taken for negative values and
    // refused.
    return std::none_of(v.begin(), v.end(), [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; });
}

}  // namespace

bool Request::has_header(std::string_view name) const {
    // HTTP header names are case-insensitive.
    return std::any_of(headers.begin(), headers.end(), [&](const Header& h) { return iequals(h.name, name); });
}

namespace {

// One exchange: a POST of the request's body, or a GET without one.
Result exchange(const Request& request, bool get, const StreamHandlers& handlers, const std::atomic<bool>* abort) {
    global_init();
    Result result;
    for (const auto& h : request.headers) {
        // Checked before any libcurl object exists, so returning here leaves nothing to free.
        if (!valid_header_value(h.value) || !valid_header_value(h.name)) {
            result.outcome = Outcome::NoStatus;
            // The value itself may be a secret: never quote it.
            result.error = "invalid header value for \"" + h.name + "\"";
            return result;
        }
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.outcome = Outcome::NoStatus;
        result.error = "could not create the HTTP client";
        return result;
    }
    Transfer t;
    t.handlers = &handlers;
    t.abort = abort;
    t.curl = curl;
    curl_slist* list = nullptr;
    for (const auto& h : request.headers) {
        // "Name:" alone would make libcurl drop the header; "Name;" sends it empty.
        const std::string line = h.value.empty() ? h.name + ";" : h.name + ": " + h.value;
        // libcurl copies the line, so the temporary may go, but the list itself has to last until
        // the transfer is over.
        list = curl_slist_append(list, line.c_str());
    }
    // libcurl would otherwise add "Expect: 100-continue" to larger bodies.
    list = curl_slist_append(list, "Expect:");
    char errbuf[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    if (get) {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl keeps this pointer without copying, so the request's body must stay unchanged
        // until curl_easy_perform() returns. The explicit size lets the body contain zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    // A redirect comes back to the caller as its 3xx status, so the request's headers are not sent
    // on to another address.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for timeouts, which would not work in a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    // The progress callback is off by default; without this line on_progress() would not run.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    // Offers HTTP/2 over TLS only; plain http stays on HTTP/1.1.
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_2TLS);
    // A timeout of zero or less leaves libcurl's default in place, which for the whole transfer
    // means no limit.
    if (request.connect_timeout.count() > 0)
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_timeout.count()));
    if (request.total_timeout.count() > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.total_timeout.count()));

    const CURLcode rc = curl_easy_perform(curl);
    // on_write() did not get as far as the status, as with a 204 reply. The handler hears of the
    // status only if the transfer succeeded, and its answer is ignored because nothing is left to
    // stop.
    if (!t.status_seen) {
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        if (code != 0 && rc == CURLE_OK) {
            // A reply without a body: still report its status.
            t.status = static_cast<int>(code);
            t.status_seen = true;
            if (handlers.on_status) handlers.on_status(t.status);
        } else if (code != 0) {
            t.status = static_cast<int>(code);
            t.status_seen = true;
        }
    }
    result.status = t.status;
    // The order matters: an abort or a handler's stop also makes rc an error, and would be
    // reported as a network failure if rc were tested first. On success no branch runs and the
    // outcome keeps its default.
    if (abort && abort->load()) {
        result.outcome = Outcome::Aborted;
    } else if (t.stopped_by_handler) {
        result.outcome = Outcome::Aborted;
    } else if (rc != CURLE_OK) {
        // Whether a status arrived separates a reply that broke off from a request that got no
        // answer. The buffer holds libcurl's detailed message, if it wrote one.
        result.outcome = t.status_seen ? Outcome::BodyFailed : Outcome::NoStatus;
        result.error = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(rc));
    }
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return result;
}

// Gathers the body in memory up to max_body bytes. The excess is discarded but the transfer still
// runs to its end, so a long reply is cut, not failed. There is no abort flag, which leaves the
// request's timeouts as the means to end it early.
Result collected(const Request& request, bool get, std::string& body, std::size_t max_body) {
    StreamHandlers h;
    h.on_data = [&](std::string_view piece) {
        // The comparison keeps the unsigned subtraction from wrapping. With a limit of 10 and 8
        // bytes held, a piece of 5 finds room for 2.
        const std::size_t room = max_body > body.size() ? max_body - body.size() : 0;
        body.append(piece.substr(0, std::min(room, piece.size())));
        return true;
    };
    return exchange(request, get, h, nullptr);
}

}  // namespace

Result post_streaming(const Request& request, const StreamHandlers& handlers, const std::atomic<bool>* abort) {
    return exchange(request, false, handlers, abort);
}

Result post(const Request& request, std::string& body, std::size_t max_body) {
    return collected(request, false, body, max_body);
}

Result get(const Request& request, std::string& body, std::size_t max_body) {
    return collected(request, true, body, max_body);
}

// The views refer to string literals, so they stay valid for the whole run.
std::string_view reason_phrase(int status) {
    switch (status) {
        case 100: return "Continue";
        case 101: return "Switching Protocols";
        case 102: return "Processing";
        case 200: return "OK";
        case 201: return "Created";
        case 202: return "Accepted";
        case 203: return "Non Authoritative Information";
        case 204: return "No Content";
        case 205: return "Reset Content";
        case 206: return "Partial Content";
        case 207: return "Multi-Status";
        case 208: return "Already Reported";
        case 226: return "IM Used";
        case 300: return "Multiple Choices";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 305: return "Use Proxy";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 402: return "Payment Required";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 406: return "Not Acceptable";
        case 407: return "Proxy Authentication Required";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 410: return "Gone";
        case 411: return "Length Required";
        case 412: return "Precondition Failed";
        case 413: return "Payload Too Large";
        case 414: return "URI Too Long";
        case 415: return "Unsupported Media Type";
        case 416: return "Range Not Satisfiable";
        case 417: return "Expectation Failed";
        case 418: return "I'm a teapot";
        case 421: return "Misdirected Request";
        case 422: return "Unprocessable Entity";
        case 423: return "Locked";
        case 424: return "Failed Dependency";
        case 426: return "Upgrade Required";
        case 428: return "Precondition Required";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 451: return "Unavailable For Legal Reasons";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        case 505: return "HTTP Version Not Supported";
        case 506: return "Variant Also Negotiates";
        case 507: return "Insufficient Storage";
        case 508: return "Loop Detected";
        case 510: return "Not Extended";
        case 511: return "Network Authentication Required";
        default: return "<unknown status code>";
    }
}

// Gives, for example, "404 Not Found"; a code outside the table is followed by the placeholder
// text.
std::string status_text(int status) {
    std::string s = std::to_string(status);
    s += ' ';
    s += reason_phrase(status);
    return s;
}

namespace {
// Lets libcurl split the URL, so these checks read it with the same parser as a transfer. With
// flags of 0 no scheme is guessed, and a URL without one gives no result.
std::optional<std::string> url_part(std::string_view url, CURLUPart part) {
    CURLU* u = curl_url();
    if (!u) return std::nullopt;
    std::string s(url);
    std::optional<std::string> out;
    if (curl_url_set(u, CURLUPART_URL, s.c_str(), 0) == CURLUE_OK) {
        char* value = nullptr;
        if (curl_url_get(u, part, &value, 0) == CURLUE_OK && value) {
            // The string belongs to libcurl: it is copied first, then released with curl_free().
            out = value;
            curl_free(value);
        }
    }
    curl_url_cleanup(u);
    return out;
}
}  // namespace

bool is_https_url(std::string_view url) {
    auto scheme = url_part(url, CURLUPART_SCHEME);
    return scheme && iequals(*scheme, "https");
}

// Judges the host as written and looks up no names: a name other than "localhost" is not loopback,
// whatever it resolves to. A URL that cannot be parsed is not loopback either.
bool is_loopback_url(std::string_view url) {
    auto host = url_part(url, CURLUPART_HOST);
    if (!host) return false;
    std::string h = *host;
    // libcurl returns an IPv6 host in brackets, which inet_pton() does not accept.
    if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
    if (iequals(h, "localhost")) return true;
    in_addr v4{};
    // The address is in network byte order; after ntohl() the top byte is the first number, so
    // everything beginning with 127 counts.
    if (inet_pton(AF_INET, h.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, h.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

}  // namespace mesk::assistant::http
