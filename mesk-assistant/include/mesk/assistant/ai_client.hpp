#pragma once
// Request decoration shared by the assistant chat and the script generator.

#include "mesk/assistant/http_client.hpp"
#include "mesk/assistant/provider.hpp"

#include <nlohmann/json_fwd.hpp>

#include <expected>
#include <string>
#include <string_view>

namespace mesk::assistant::ai_client {

// Writes the body compactly and adds "content-type: application/json" unless a
// content type is already present.
void insert_json_content_type(http::Request& request, const nlohmann::json& body);
void insert_api_key_header(http::Request& request, std::string_view key);
void insert_api_version_header(http::Request& request);
void insert_bearer_auth(http::Request& request, std::string_view key);

// Reads a key variable at request time: nothing when absent or not valid UTF-8.
std::optional<std::string> read_key(const char* variable);

// A key may only travel encrypted, or to this machine. Returns the error text
// when the address would send it in the clear to another host.
std::expected<void, std::string> check_key_transport(std::string_view url, std::string_view variable);

// Reads the dialect's key variable (Claude and OpenAI) and adds its headers.
// The error text when the key is not set, or when the request's address would
// carry it in the clear to another machine. Ollama needs nothing.
std::expected<void, std::string> insert_dialect_key(http::Request& request, AiProvider provider);

}  // namespace mesk::assistant::ai_client
