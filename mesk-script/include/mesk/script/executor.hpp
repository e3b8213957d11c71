#pragma once
// Runs a parsed drawing script on the engine of the active document.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "mesk/brush_engine/brush_style.hpp"
#include "mesk/script/script_command.hpp"

namespace mesk::engine_api {
class Engine;
}

namespace mesk::script::executor {

// Every command once, in order; nothing is reported and nothing stops the run.
void execute_script(engine_api::Engine& engine, std::span<const ScriptCommand> commands);

// A position in the layer list ("0" is the bottom layer), or else the first
// layer of exactly that name.
std::optional<std::uint64_t> resolve_layer(const engine_api::Engine& engine, std::string_view reference);

// Round for every name outside the table.
brush_engine::BrushStyle brush_style_from_name(std::string_view name);

}  // namespace mesk::script::executor
