#pragma once
// What a finished assistant reply does to the document: its JSON tool calls
// and its action script, run on the engine of the active document.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace mesk::engine_api {
class Engine;
struct EngineCommand;
}  // namespace mesk::engine_api

namespace mesk::assistant::ai_chat {

struct ToolResult {
    bool ok = true;
    std::string text;
};

// Runs every tool call of the reply's ```json blocks and returns one line per call.
std::vector<std::string> run_tool_calls(std::string_view reply, engine_api::Engine& engine);
ToolResult execute_tool_call(engine_api::Engine& engine, std::string_view tool, const nlohmann::json& parameters);

// The first complete ```dsl block, else the first complete ```mesk block.
std::optional<std::string> extract_dsl_block(std::string_view reply);
// Parses the whole script before anything runs; reports nothing.
std::vector<engine_api::EngineCommand> parse_action_script(std::string_view script, const engine_api::Engine& engine);
void execute_action(engine_api::Engine& engine, const engine_api::EngineCommand& command);

// The one line of a reply too large to look for tool calls in.
inline constexpr std::string_view kToolPayloadRejected = "Tool payload rejected: response exceeds 4 MiB";
inline constexpr std::string_view kDocumentClosedNotice =
    "The document this reply was for has been closed; its tool calls and drawing script did not run.";
inline constexpr std::string_view kActionScriptNotice = "\xE2\x96\xB6 Automatically executed AI procedural drawing script.";

}  // namespace mesk::assistant::ai_chat
