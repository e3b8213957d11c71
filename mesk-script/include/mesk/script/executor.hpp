#pragma once
// Runs a parsed drawing script on the engine of the active document.

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "mesk/brush_engine/brush_style.hpp"
#include "mesk/script/script_command.hpp"
#include "mesk/support/memory.hpp"

namespace mesk::engine_api {
class Engine;
}

namespace mesk::script::executor {

// What one run may cost, besides the parser's counts: the work of its
// commands, counted in plain pixel visits of about a nanosecond (a new layer or
// a stroke's undo copy passes over the whole canvas; a brush dab's pixel costs
// tens of those, and a command on the layer list costs in proportion to the
// layers there), the layers the document may reach, and their memory.
// A new layer costs its memory twice: the layer, and the copy its undo step
// keeps. The run also has a time budget besides its work: work counted in
// pixel visits is an estimate. The time is the processor time of the thread
// that runs the script, so other programs on a busy machine do not cut a run
// short; it is generous, and a run off the window's thread can be cancelled.
struct RunLimits {
    std::uint64_t max_work = std::uint64_t{1} << 32;  // some seconds, never hours
    std::uint64_t max_layers = 5'000;
    std::uint64_t picture_budget = memory::picture_budget_bytes();
    std::chrono::milliseconds max_time{30'000};
};

// A stroke whose spacing is this or more is a set of separate dots (scatter):
// each point is painted once and nothing is laid between them.
inline constexpr float kDotSpacing = 999.0f;

// Every command once, in order. A command that would pass a limit is not run:
// the run stops there with "the script stopped: {}" naming the limit, and what
// the commands before it did stays. Running out of memory stops it the same
// way, and so does a stop asked for through mesk::progress (with its text),
// to which the run reports how many of its commands have run. Selecting a
// layer that is not there stops it too, with "Line {}: no layer named '{}'"
// for the line that asked.
std::expected<void, std::string> execute_script(engine_api::Engine& engine, std::span<const ScriptCommand> commands,
                                                const RunLimits& limits = {});

// A position in the layer list ("0" is the bottom layer), or else the first
// layer of exactly that name; the empty reference is the active layer.
std::optional<std::uint64_t> resolve_layer(const engine_api::Engine& engine, std::string_view reference);

// Round for every name outside the table.
brush_engine::BrushStyle brush_style_from_name(std::string_view name);

// Whether a script may name this brush (letter case aside).
bool is_script_brush_name(std::string_view name);

}  // namespace mesk::script::executor
