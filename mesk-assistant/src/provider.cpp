/*
 * Holds the fixed facts about each AI provider and joins a base address with the provider's path.
 * Base and path are split differently: OpenAI's default base already contains "/v1", while for
 * Claude it is part of the path.
 */
#include "mesk/assistant/provider.hpp"

namespace mesk::assistant {

std::string_view provider_label(AiProvider p) {
    switch (p) {
        case AiProvider::Ollama: return "Ollama";
        case AiProvider::Claude: return "Claude";
        case AiProvider::OpenAI: return "OpenAI";
    }
    // Reached only if p holds a value outside the enum; Ollama is the fallback here and below.
    return "Ollama";
}

std::optional<AiProvider> provider_from_label(std::string_view label) {
    if (label == "Ollama") return AiProvider::Ollama;
    if (label == "Claude") return AiProvider::Claude;
    if (label == "OpenAI") return AiProvider::OpenAI;
    return std::nullopt;
}

std::string_view provider_default_base(AiProvider p) {
    switch (p) {
        case AiProvider::Ollama: return "http://127.0.0.1:11434";
        case AiProvider::Claude: return "https://api.anthropic.com";
        case AiProvider::OpenAI: return "https://api.openai.com/v1";
    }
    return "http://127.0.0.1:11434";
}

std::string_view provider_path(AiProvider p) {
    switch (p) {
        case AiProvider::Ollama: return "/api/chat";
        case AiProvider::Claude: return "/v1/messages";
        case AiProvider::OpenAI: return "/chat/completions";
    }
    return "/api/chat";
}

// Trailing slashes are dropped because the path brings its own, so a base with or without them
// gives the same URL.
std::string request_url(std::string_view base, AiProvider p) {
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    std::string url(base);
    url += provider_path(p);
    return url;
}

}  // namespace mesk::assistant
