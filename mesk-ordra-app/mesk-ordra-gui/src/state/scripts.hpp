#pragma once
// The Script panel's script and editor, and the AI Script Generator's
// request, result and notes. Nothing of them is saved: every start begins
// with the example script and the generator's Ollama defaults.

#include <mesk/script/default_script.hpp>
#include <mesk/ui/text_editor_content.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace mesk::ordra_gui::state {

struct Scripts {
    // What the editor shows and edits, and the script Run Script parses (a
    // copy of the editor's text, renewed after every edit; Clear empties it
    // alone).
    ui::TextEditorContent script_editor{std::string(script::kDefaultScript)};
    std::string script_text{script::kDefaultScript};
    // The last parse error as the parser wrote it, and its line number.
    std::optional<std::string> script_error;
    std::optional<std::uint64_t> script_error_line;
    bool script_running = false;

    // The generator: description, last script, provider id ("ollama",
    // "claude", "openai" or whatever was selected), server and model.
    std::string ai_script_prompt;
    std::string ai_script_output;
    std::string ai_script_provider{"ollama"};
    std::string ai_script_model{"qwen2.5:7b"};
    std::string ai_script_base_url{"http://127.0.0.1:11434"};
    bool ai_script_generating = false;
    // The generation whose result is awaited: each Generate and each Clear
    // moves it on, so a result of an earlier one is dropped.
    std::uint64_t ai_script_request = 0;
    std::optional<std::string> ai_script_error;
    std::optional<std::string> ai_script_status;
};

}  // namespace mesk::ordra_gui::state
