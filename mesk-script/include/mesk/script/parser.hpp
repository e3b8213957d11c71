#pragma once
// The drawing-script parser: script text in, command list or one error text out.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mesk/script/limits.hpp"
#include "mesk/script/script_command.hpp"
#include "mesk/script/script_state.hpp"

namespace mesk::script::parser {

// Parses a whole script. The list always ends with one Message. Errors are
// "Line {}: {}" texts, except the few bare coordinate and colour messages.
std::expected<std::vector<ScriptCommand>, std::string> parse_script(
    std::string_view text, const ScriptLimits& limits = kDefaultScriptLimits);

// Parses one trimmed, non-comment line, updating `state`.
std::expected<std::vector<ScriptCommand>, std::string> parse_line(
    ScriptState& state, std::string_view line, std::uint64_t line_number,
    const ScriptLimits& limits = kDefaultScriptLimits);

// The number after "Line " in an error text, if any.
std::optional<std::uint64_t> error_line_number(std::string_view error);

// A help line for an error text, if one applies.
std::optional<std::string> error_hint(std::string_view error);

}  // namespace mesk::script::parser
