#pragma once
// The few Unicode facts the parser needs, on UTF-8 text.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mesk::script::detail {

struct Decoded {
    char32_t cp = 0;
    std::size_t len = 1;
};

// The code point at s[i]; an invalid sequence decodes as U+FFFD of length 1.
Decoded decode_at(std::string_view s, std::size_t i);

bool is_white_space(char32_t c);
// Letters and digits in the Unicode sense, and "_".
bool is_name_char(char32_t c);

// Cuts at runs of white space; no empty pieces.
std::vector<std::string_view> split_white_space(std::string_view s);
// Drops every white-space character.
std::string remove_white_space(std::string_view s);

}  // namespace mesk::script::detail
