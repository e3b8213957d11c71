/*
 * Prepares outgoing requests for the AI providers: a JSON body, the headers that carry a key, and
 * the version header. Keys are read from environment variables on each call and are not stored
 * here. The step that picks the key for a provider tests the request's address before adding it,
 * so the url must be filled in first.
 */
#include "mesk/assistant/ai_client.hpp"

#include "mesk/support/text.hpp"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace mesk::assistant::ai_client {

// Replaces a body that was already set, but keeps a content-type header the caller chose.
void insert_json_content_type(http::Request& request, const nlohmann::json& body) {
    request.body = body.dump();
    if (!request.has_header("content-type")) request.headers.push_back({"content-type", "application/json", false});
}

// Both key headers are secrets: the client never shows them.
void insert_api_key_header(http::Request& request, std::string_view key) {
    request.headers.push_back({"x-api-key", std::string(key), true});
}

void insert_api_version_header(http::Request& request) {
    request.headers.push_back({"anthropic-version", "2023-06-01", false});
}

void insert_bearer_auth(http::Request& request, std::string_view key) {
    request.headers.push_back({"authorization", "Bearer " + std::string(key), true});
}

// A value that is not valid UTF-8 gives nullopt, just like an unset variable.
std::optional<std::string> read_key(const char* variable) {
    const char* v = std::getenv(variable);
    if (v == nullptr) return std::nullopt;
    std::string_view s(v);
    if (!text::is_valid_utf8(s)) return std::nullopt;
    return std::string(s);
}

std::expected<void, std::string> check_key_transport(std::string_view url, std::string_view variable) {
    if (http::is_https_url(url) || http::is_loopback_url(url)) return {};
    return std::unexpected(std::string(variable) +
                           " is only sent over https or to this machine; refusing the address " + std::string(url));
}

// Both checks come before the first header is added, so a failure leaves the request unchanged.
// Ollama takes no key and skips them, the address check included.
std::expected<void, std::string> insert_dialect_key(http::Request& request, AiProvider provider) {
    if (provider == AiProvider::Ollama) return {};
    const char* var = provider == AiProvider::Claude ? "ANTHROPIC_API_KEY" : "OPENAI_API_KEY";
    auto key = read_key(var);
    if (!key) return std::unexpected(std::string(var) + " is not set");
    if (auto ok = check_key_transport(request.url, var); !ok) return ok;
    if (provider == AiProvider::Claude) {
        insert_api_key_header(request, *key);
        insert_api_version_header(request);
    } else {
        insert_bearer_auth(request, *key);
    }
    return {};
}

}  // namespace mesk::assistant::ai_client
