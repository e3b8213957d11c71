/*
 * Sends a chat to a provider and turns the streamed answer into content and reasoning events plus
 * one final result. The reply arrives in pieces of any size, which the reader cuts into lines and
 * parses either as event-stream data or as bare JSON. Pending bytes, size counters and the
 * gathered reply live in the reader, so each response needs a fresh one: pieces go through `feed`
 * in order, then `finish` takes what is left. From `feed`, nullopt means carry on, a text is an
 * error to show, and an empty text means the event sink asked to stop.
 */
#include "mesk/assistant/chat_protocol.hpp"

#include "mesk/assistant/ai_client.hpp"
#include "mesk/assistant/http_client.hpp"
#include "mesk/support/text.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace mesk::assistant::ai_chat {

using nlohmann::json;

namespace {

// Claude's request carries the system prompt in a field of its own, so its list leaves out
// messages with the system role; the other providers keep them in the list.
json messages_json(std::span<const RequestMessage> messages, bool drop_system) {
    json arr = json::array();
    for (const auto& m : messages) {
        if (drop_system && m.role == "system") continue;
        arr.push_back(json{{"role", m.role}, {"content", m.content}});
    }
    return arr;
}

// Returns a pointer into `v`, usable only while that value lives unchanged. Null stands for both a
// non-object and an absent name, so a reply of unexpected shape leads to a null check and not to
// an exception.
const json* member(const json& v, const char* name) {
    if (!v.is_object()) return nullptr;
    auto it = v.find(name);
    return it == v.end() ? nullptr : &*it;
}

const json* string_member(const json& v, const char* name) {
    const json* m = member(v, name);
    return (m && m->is_string()) ? m : nullptr;
}

// First `count` Unicode characters of lossily decoded text.
std::string first_chars(std::string_view bytes, std::size_t count) {
    std::u32string cps = mesk::text::to_utf32(bytes);
    if (cps.size() > count) cps.resize(count);
    return mesk::text::from_utf32(cps);
}

std::string limit_error() { return "AI response exceeded the 4 MiB safety limit"; }

// The text of a failure reported inside a reply: {"error": "..."} or
// {"error": {"message": "..."}}, shown like an error status's body.
std::optional<std::string> reported_error(const json& value) {
    const json* error = member(value, "error");
    // Null and false under `error` count as no error; other values, even an empty object, are a
    // failure.
    if (!error || error->is_null() || (error->is_boolean() && !error->get<bool>())) return std::nullopt;
    const json* text = error->is_string() ? error : string_member(*error, "message");
    if (!text) return std::string("The server reported an error");
    return "The server reported an error: " + first_chars(text->get_ref<const std::string&>(), 1000);
}

}  // namespace

std::string request_body(AiProvider provider, std::string_view model, std::span<const RequestMessage> messages) {
    json body = json::object();
    body["model"] = std::string(model);
    switch (provider) {
        case AiProvider::Ollama:
            body["messages"] = messages_json(messages, false);
            body["stream"] = true;
            break;
        case AiProvider::Claude:
            body["system"] = std::string(SYSTEM_PROMPT);
            body["messages"] = messages_json(messages, true);
            body["max_tokens"] = 4096;
            body["stream"] = true;
            break;
        case AiProvider::OpenAI:
            body["messages"] = messages_json(messages, false);
            body["stream"] = true;
            body["temperature"] = 0.7;
            break;
    }
    return body.dump();
}

// Expects one trimmed, decoded line. A `data: ` line is tried in the choices form first, and its
// top-level delta is read only if that gave no `content` string; other lines should be whole JSON
// objects with a `message`.
std::optional<std::string> ReplyReader::handle_line(std::string_view line, const EventSink& emit) {
    if (line.empty()) return std::nullopt;
    // A piece is weighed before it is handed on: one that would take the
    // reply past its limit ends it unseen.
    bool over = false;
    auto send = [&](ChatStreamEvent e) {
        const bool reasoning = std::holds_alternative<ChatReasoning>(e);
        const std::string& text = reasoning ? std::get<ChatReasoning>(e).text : std::get<ChatContent>(e).text;
        // Content and reasoning share one limit. With `max_` at 10 and 8 bytes held, 2 more fit
        // and 3 do not. The `min` keeps the unsigned subtraction from wrapping.
        if (over || text.size() > max_ - std::min(max_, reply_.size() + reasoning_bytes_)) {
            over = true;
            return;
        }
        if (reasoning) reasoning_bytes_ += text.size();
        else reply_ += text;
        // Once the sink has declined an event it is not called again; `feed` sees the flag after
        // the line and stops.
        if (!sink_closed_ && !emit(std::move(e))) sink_closed_ = true;
    };
    json value;
    if (line.starts_with("data: ")) {
        std::string_view payload = mesk::text::trim(line.substr(6));
        if (payload == "[DONE]") {
            // The end marker is not JSON, yet it shows that the server speaks this protocol, so it
            // sets the flag too.
            read_json_ = true;
            return std::nullopt;
        }
        value = json::parse(payload, nullptr, false);
        if (value.is_discarded()) return std::nullopt;
        read_json_ = true;
        if (auto error = reported_error(value)) return error;
        const json* delta = nullptr;
        if (const json* choices = member(value, "choices"); choices && choices->is_array() && !choices->empty())
            delta = member((*choices)[0], "delta");
        if (delta) {
            if (const json* r = string_member(*delta, "reasoning_content")) send(ChatReasoning{r->get<std::string>()});
            else if (const json* r2 = string_member(*delta, "reasoning")) send(ChatReasoning{r2->get<std::string>()});
        }
        if (const json* c = delta ? string_member(*delta, "content") : nullptr) {
            const auto& text = c->get_ref<const std::string&>();
            if (!text.empty()) send(ChatContent{text});
        } else if (const json* top_delta = member(value, "delta")) {
            if (const json* t = string_member(*top_delta, "text"); t && !t->get_ref<const std::string&>().empty())
                send(ChatContent{t->get<std::string>()});
        }
    } else {
        value = json::parse(line, nullptr, false);
        if (value.is_discarded()) {
            // Event names, ids and comments of an event stream are no sign of
            // a foreign answer.
            if (!line.starts_with("event:") && !line.starts_with("id:") && !line.starts_with("retry:") &&
                !line.starts_with(":") && !line.starts_with("data:"))
                foreign_lines_ = true;
            return std::nullopt;
        }
        read_json_ = true;
        if (auto error = reported_error(value)) return error;
        if (const json* message = member(value, "message")) {
            if (const json* th = string_member(*message, "thinking")) send(ChatReasoning{th->get<std::string>()});
            if (const json* c = string_member(*message, "content"); c && !c->get_ref<const std::string&>().empty())
                send(ChatContent{c->get<std::string>()});
        }
    }
    if (over) return limit_error();
    return std::nullopt;
}

// Counts separators outside strings, a cheap measure of how many values a line holds that is taken
// before the line is parsed. `{"a":[1,2]}` gives 4: brace, colon, bracket and comma. The state
// must survive between pieces, since a line may be cut anywhere, even right after a backslash.
bool ReplyReader::LineShape::add(char c) {
    if (in_string) {
        if (escaped) escaped = false;
        else if (c == '\\') escaped = true;
        else if (c == '"') in_string = false;
        return false;
    }
    if (c == '"') in_string = true;
    else if (c == ',' || c == ':' || c == '[' || c == '{') ++values;
    return values > kMaxLineValues;
}

// Between calls that succeed, `pending_` holds just the unfinished line, with no newline in it. If
// it holds `ab` and `c\nd` arrives, scanning starts at index 2, `abc` is handled and `d` stays.
std::optional<std::string> ReplyReader::feed(std::string_view piece, const EventSink& emit) {
    // The bytes already pending were looked at: only the new ones are scanned.
    const std::size_t scanned = pending_.size();
    pending_.append(piece);
    std::size_t start = 0;
    for (std::size_t i = scanned; i < pending_.size(); ++i) {
        if (pending_[i] != '\n') {
            if (shape_.add(pending_[i])) return limit_error();
            continue;
        }
        shape_ = {};
        // Every line counts, whatever it carries: a server that sends
        // nothing but keep-alives, metadata or blank lines is cut off too.
        read_bytes_ += i + 1 - start;
        if (read_bytes_ > max_read_bytes()) return limit_error();
        // Decoding waits for the whole line, so a multi-byte character split between two pieces
        // comes out intact.
        const std::string decoded = mesk::text::from_utf8_lossy(std::string_view(pending_).substr(start, i - start));
        start = i + 1;
        if (auto err = handle_line(mesk::text::trim(decoded), emit)) {
            pending_.erase(0, start);
            return err;
        }
        if (sink_closed_) {
            pending_.erase(0, start);
            return std::string();
        }
    }
    pending_.erase(0, start);
    // The unfinished tail needs its own bound: without a newline `read_bytes_` does not grow, and
    // the buffer could swell from piece to piece.
    if (pending_.size() > max_line_bytes()) return limit_error();
    return std::nullopt;
}

// The last line may come without a newline, and its bytes are not yet in `read_bytes_`. Call this
// only when the body is complete, or half a line would be parsed.
std::optional<std::string> ReplyReader::finish(const EventSink& emit) {
    if (pending_.empty() || sink_closed_) return std::nullopt;
    read_bytes_ += pending_.size();
    if (read_bytes_ > max_read_bytes()) return limit_error();
    const std::string decoded = mesk::text::from_utf8_lossy(pending_);
    pending_.clear();
    shape_ = {};
    return handle_line(mesk::text::trim(decoded), emit);
}

ChatResult stream_chat_response(AiProvider provider, std::string_view base, std::string_view model,
                                std::span<const RequestMessage> messages, const EventSink& events,
                                const ChatLimits& limits, const std::atomic<bool>* abort) {
    http::Request req;
    req.url = request_url(base, provider);
    req.connect_timeout = limits.connect_timeout;
    req.total_timeout = limits.total_timeout;
    req.body = request_body(provider, model, messages);
    req.headers.push_back({"content-type", "application/json", false});

    // Needs `req.url` to be set, because the address decides whether a key may be sent; a failure
    // here returns before the request is posted.
    if (auto keyed = ai_client::insert_dialect_key(req, provider); !keyed) return {false, keyed.error()};

    ReplyReader reader(limits.max_reply_bytes);
    int status = 0;
    std::string error_body;
    std::optional<std::string> stop_error;
    http::StreamHandlers handlers;
    handlers.on_status = [&](int s) {
        status = s;
        return true;
    };
    handlers.on_data = [&](std::string_view piece) {
        if (status < 200 || status > 299) {
            // Only the first 1000 characters are shown; 4 bytes each at most.
            const std::size_t room = error_body.size() < 4000 ? 4000 - error_body.size() : 0;
            error_body.append(piece.substr(0, std::min(room, piece.size())));
            return true;
        }
        if (auto err = reader.feed(piece, events)) {
            stop_error = std::move(*err);
            return false;
        }
        return true;
    };
    const http::Result r = http::post_streaming(req, handlers, abort);
    // Checked before the transfer's outcome, so that a stop asked for by the data handler is
    // reported with its own reason.
    if (stop_error) {
        if (stop_error->empty()) return {false, "aborted"};
        return {false, *stop_error};
    }
    switch (r.outcome) {
        case http::Outcome::Aborted: return {false, "aborted"};
        case http::Outcome::NoStatus: return {false, "Network failure: " + r.error};
        // Under an error status, a broken body falls through to the HTTP message below, which
        // keeps the status and says the body is unavailable.
        case http::Outcome::BodyFailed:
            if (status >= 200 && status <= 299) return {false, "Stream read error: " + r.error};
            break;
        case http::Outcome::Completed: break;
    }
    if (status < 200 || status > 299) {
        std::string body = r.outcome == http::Outcome::Completed ? first_chars(error_body, 1000)
                                                                 : std::string("response body unavailable");
        return {false, "HTTP " + http::status_text(status) + ": " + body};
    }
    if (auto err = reader.finish(events)) return {false, *err};
    // An empty reply is not a failure by itself; it becomes one when nothing in the stream was
    // understood either.
    if (reader.reply().empty() && reader.understood_nothing()) return {false, std::string(kNotAChatReply)};
    return {true, reader.reply()};
}

}  // namespace mesk::assistant::ai_chat
