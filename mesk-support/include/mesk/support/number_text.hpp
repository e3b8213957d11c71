#pragma once
// Numbers as text, in the strict forms the file formats and scripts use.

#include <optional>
#include <string>
#include <string_view>

namespace mesk::number_text {

// A decimal floating-point number and nothing else: an optional sign, digits
// with an optional fraction (either side of the point may be empty, not
// both), an optional exponent; or inf, infinity, nan in any letter case. No
// white space, no hexadecimal form.
std::optional<double> parse_f64(std::string_view text);
std::optional<float> parse_f32(std::string_view text);

// The shortest decimal that reads back as the same f32, in plain notation
// (never an exponent), without a fraction for whole values: 10, -12.5, 0.1, -0.
std::string format_f32_plain(float value);

}  // namespace mesk::number_text
