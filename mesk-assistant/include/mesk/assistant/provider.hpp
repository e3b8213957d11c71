#pragma once
// The language-model server dialects the assistant speaks.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mesk::assistant {

enum class AiProvider : std::uint8_t { Ollama = 0, Claude = 1, OpenAI = 2 };

// Button label of a provider ("Ollama", "Claude", "OpenAI").
std::string_view provider_label(AiProvider p);
std::optional<AiProvider> provider_from_label(std::string_view label);
// The base address its button sets.
std::string_view provider_default_base(AiProvider p);
// The request path template's tail: "/api/chat", "/v1/messages", "/chat/completions".
std::string_view provider_path(AiProvider p);

// base with every trailing "/" removed, followed by the dialect's path.
std::string request_url(std::string_view base, AiProvider p);

}  // namespace mesk::assistant
