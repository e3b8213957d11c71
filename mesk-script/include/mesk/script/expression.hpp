#pragma once
// Arithmetic expressions of script arguments and "x,y" coordinate pairs.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "mesk/script/script_command.hpp"
#include "mesk/script/script_state.hpp"

namespace mesk::script::parser {

// The reference canvas every script is written for.
inline constexpr float kReferenceWidth = 800.0f;
inline constexpr float kReferenceHeight = 600.0f;

// Evaluates numbers, $variables, + - * / and parentheses in f32.
std::expected<float, std::string> eval_expression(std::string_view text, const Variables& vars);

// The value of `text` divided by `extent`, clamped to 0..1 (NaN stays NaN).
std::expected<float, std::string> normalize_coordinate(std::string_view text, float extent,
                                                       const Variables& vars);

// Reads "x,y" into a normalised point. `point_message` holds one "{}" that
// receives the token when it does not have exactly two parts.
std::expected<Point, std::string> parse_point_token(std::string_view token, const Variables& vars,
                                                    std::string_view point_message);

// f32 to an unsigned count: truncation toward zero, negatives and NaN give 0,
// values beyond the 64-bit range give the largest value.
std::uint64_t to_count(float value);

}  // namespace mesk::script::parser
