#pragma once
// Number reading and the float rules the parser follows.

#include <cmath>
#include <string_view>
#include <vector>

namespace mesk::script::detail {

// An optional sign, then digits with an optional fraction and exponent, or
// inf / infinity / nan in any letter case. No hexadecimal forms.
bool is_f32_literal(std::string_view s);
// The correctly rounded f32 value of a checked literal, independent of locale.
float parse_f32(std::string_view s);

// Clamps like the editor's float clamp: a NaN stays NaN.
inline float clamp_keep_nan(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}
// max(v, lo) where a NaN gives lo.
inline float max_or(float v, float lo) { return std::fmax(v, lo); }

// Splits at every comma, keeping empty pieces.
std::vector<std::string_view> split_commas(std::string_view s);

}  // namespace mesk::script::detail
