#pragma once
// What a finished assistant reply does to the document: its JSON tool calls
// and its action script, run on the engine of the active document.

#include <chrono>
#include <cstdint>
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

// What the work of one reply may take: a reply comes from a remote model,
// which may ask for far more than a window can wait for or a machine hold.
struct ReplyLimits {
    std::chrono::milliseconds max_time{30'000};  // CPU time of the thread doing it
    std::uint64_t max_layers = 5'000;            // in the document, with the reply's new ones
    std::uint64_t picture_budget = 0;            // bytes for the new layers; 0: the room there is now
};

// Looks at the work of one reply before each of its steps.
class ReplyGuard {
public:
    explicit ReplyGuard(const ReplyLimits& limits = {});
    // Nothing when the next step may run, else why the work stops there (and
    // from then on). `adds_layer`: the step makes a new layer. A stop asked
    // for through mesk::progress stops it too.
    std::optional<std::string> before_step(const engine_api::Engine& engine, bool adds_layer);
    const std::optional<std::string>& stopped() const { return stopped_; }
    void stop(std::string why) { stopped_ = std::move(why); }

private:
    ReplyLimits limits_;
    std::chrono::milliseconds started_;
    std::uint64_t layers_added_ = 0;
    std::optional<std::string> stopped_;
};

// Runs every tool call of the reply's ```json blocks and returns one line per
// call. With a guard, the calls end where it stops them.
std::vector<std::string> run_tool_calls(std::string_view reply, engine_api::Engine& engine,
                                        ReplyGuard* guard = nullptr);
ToolResult execute_tool_call(engine_api::Engine& engine, std::string_view tool, const nlohmann::json& parameters);

// The first complete ```dsl block, else the first complete ```mesk block.
std::optional<std::string> extract_dsl_block(std::string_view reply);
// Parses the whole script before anything runs; reports nothing.
std::vector<engine_api::EngineCommand> parse_action_script(std::string_view script, const engine_api::Engine& engine);
void execute_action(engine_api::Engine& engine, const engine_api::EngineCommand& command);
// Parses the script and runs its commands in order; with a guard, they end
// where it stops them.
void run_action_script(engine_api::Engine& engine, std::string_view script, ReplyGuard* guard = nullptr);

// The one line of a reply too large to look for tool calls in.
inline constexpr std::string_view kToolPayloadRejected = "Tool payload rejected: response exceeds 4 MiB";
inline constexpr std::string_view kDocumentClosedNotice =
    "The document this reply was for has been closed; its tool calls and drawing script did not run.";
inline constexpr std::string_view kActionScriptNotice = "\xE2\x96\xB6 Automatically executed AI procedural drawing script.";

}  // namespace mesk::assistant::ai_chat
