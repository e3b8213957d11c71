#pragma once
// The script generator: asks a language-model server once for a drawing
// script and hands back only a script that the script parser accepts.

#include <chrono>
#include <string>
#include <string_view>

namespace mesk::assistant::ai_script {

extern const std::string_view SYSTEM_PROMPT;

struct ScriptGenTarget {
    std::string base_url;
    std::string model;
};

// The script text, or an error text.
struct ScriptResult {
    bool ok = false;
    std::string text;
};

struct GenerateOptions {
    std::chrono::milliseconds total_timeout{120000};
    // The reply body is held whole; beyond this many bytes it is refused.
    std::size_t max_reply_bytes = 16 * 1024 * 1024;
};

// Blocking: run it on a worker thread. `provider` is "ollama", "claude" or "openai".
ScriptResult generate_script(std::string_view provider, const ScriptGenTarget& target, std::string_view description,
                             const GenerateOptions& options = {});

ScriptResult generate_with_ollama(const ScriptGenTarget& target, std::string_view description,
                                  const GenerateOptions& options = {});
ScriptResult generate_with_claude(const ScriptGenTarget& target, std::string_view description,
                                  const GenerateOptions& options = {});
ScriptResult generate_with_openai(const ScriptGenTarget& target, std::string_view description,
                                  const GenerateOptions& options = {});

std::string strip_code_fences(std::string_view text);
ScriptResult validate_generated_script(std::string_view text);

// The compact request body of a dialect (exposed for tests).
std::string request_body(std::string_view provider, std::string_view model, std::string_view description);

}  // namespace mesk::assistant::ai_script
